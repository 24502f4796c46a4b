// The session over any scene file: the scene read (JSON or
// SVG) into the host's document through the scene library, the request
// built from the command line's settings and checked, the profiles
// assembled and the paths added (or the artwork rasterized) by the tool's
// Session, and the picture made on the canvas or cropped and encoded as PNG
// in memory. Every input ends in a picture, a SceneError or a Refusal, with
// nothing left behind in the host and the module still answering.
#include "FuzzSession.h"

#include "Session.h"
#include "Requests.h"
#include "Scene.h"
#include "Settings.h"

#include "render/PngExport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// Raster pixels one input may ask for, the tool's own check: small, so that
// every input runs in milliseconds.
constexpr const char* kMaxPixels = "20000";
// The host's memory for one call, rasters and their layers included.
constexpr std::size_t kSessionBudget = 2u << 20;

const char* const kPresets[] = {"feather", "color", "falloff"};
// How large the picture is, as typed: mostly small enough for the pixel
// budget, and the tool's default (none), which a large scene overruns.
struct SizeOption {
    std::optional<std::string> sorvel::CommandLineSettings::*setting;
    const char* text;
};
const SizeOption kSizes[] = {
    {&sorvel::CommandLineSettings::width, "64"},
    {&sorvel::CommandLineSettings::height, "48"},
    {&sorvel::CommandLineSettings::resolution, "0.25"},
    {nullptr, nullptr},
};

// The options byte: which reader, which pipeline and art preset, cropped or
// on the canvas, the resolution, and a few small solver settings as typed.
struct Options {
    bool svg, art, crop;
    sorvel::CommandLineSettings settings;
};

Options optionsFrom(uint8_t first, uint8_t second) {
    Options o;
    o.svg = first & 1;
    o.art = first & 2;
    o.crop = first & 4;
    o.settings.maxPixels = kMaxPixels;
    // Always set: a scene's own count of sweeps may be up to 32,767.
    o.settings.iterations = std::to_string(1 + (second & 7));
    const SizeOption& size = kSizes[(first >> 3) & 3];
    if (size.setting) o.settings.*size.setting = size.text;
    if (o.art) {
        o.settings.preset = kPresets[std::min((first >> 5) & 3, 2)];
        if (second & 8) o.settings.flags = (second & 16) ? "+padBounds" : "-featherLow";
    } else if (second & 8) {
        o.settings.spread = (second & 16) != 0;
    }
    if (second & 32) o.settings.maxDepth = std::to_string((second >> 6) & 3);
    return o;
}

// A picture of the call's raster: sizes that agree and a PNG that encodes.
void checkPicture(const harness::Document& document, const sorvel::CallOutcome& outcome) {
    const harness::Picture picture = sorvel::pictureOf(document, outcome);
    fuzz::require(picture.width > 0 && picture.height > 0, "a picture without pixels");
    fuzz::require(picture.bytes.size() == std::size_t(picture.width) * picture.height * picture.channels,
                  "a picture whose bytes are not its pixels");
    if (!outcome.canvas) {
        fuzz::require(picture.width == outcome.width && picture.height == outcome.height,
                      "a cropped picture of another size than its raster");
    }
    fuzz::require(!harness::encodePng(picture).empty(), "a picture that does not encode");
}

// Every art the input added, groups and their children alike; a child is
// removed with its group or on its own, whichever comes first.
void removeAddedArts(harness::Document& document, const std::set<ArtHandle>& before) {
    for (ArtHandle art : document.arts()) {
        if (!before.count(art)) document.removeArt(art);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    if (size < 2) return 0;
    const Options options = optionsFrom(bytes[0], bytes[1]);
    const std::string text(reinterpret_cast<const char*>(bytes) + 2, size - 2);
    harness::SorvelClient& client = fuzz::client();  // started before anything is counted
    harness::Host& host = fuzz::host();
    harness::Document& document = host.document();
    const std::vector<ArtHandle> artsBefore = document.arts();
    const std::set<ArtHandle> before(artsBefore.begin(), artsBefore.end());
    const int basicBefore = fuzz::basicBlocks();

    sorvel::Session session(host, client);
    try {
        const sorvel::Scene scene = options.svg ? sorvel::readSvgScene("fuzz.svg", text, document)
                                                : sorvel::readJsonScene("fuzz.json", text, document);
        sorvel::CallOutcome outcome;
        host.setAllocationBudget(kSessionBudget, kNoMemory);
        if (options.art) {
            sorvel::ArtRequest request = sorvel::artRequest(options.settings, scene);
            request.onCanvas = !options.crop;
            outcome = session.diffuseArt(scene, request);
        } else {
            sorvel::PathRequest request = sorvel::pathRequest(options.settings, scene);
            request.onCanvas = !options.crop;
            outcome = session.diffusePaths(scene, request);
        }
        host.clearAllocationBudget();
        if (outcome.code == 0) {
            fuzz::require(document.rasterArt(outcome.raster) != nullptr,
                          "success whose result is not a raster art");
            checkPicture(document, outcome);
        } else {
            fuzz::require(outcome.raster == nullptr, "a failure code with a result");
        }
    } catch (const sorvel::SceneError&) {
        // A scene that cannot be read: the command line's exit 1.
    } catch (const sorvel::Refusal&) {
        // A request refused before the call: exit 2.
    }
    host.clearAllocationBudget();

    removeAddedArts(document, before);
    fuzz::checkNothingLeft(artsBefore.size(), basicBefore);
    fuzz::checkNextCall();
    fuzz::forgetRecords();
    return 0;
}
