// A soak run of the session, as a front end that keeps one session for many
// scenes uses it: 10,000 calls, each reading its scene from its text (JSON or
// SVG, in turn), building its request from settings as typed, calling one of
// the two pipelines through sorvel::Session and making the picture and its
// PNG, rendering the scene as `sorvel render` does and encoding that too,
// then removing what the scene and the call added. The resident memory
// is read every thousand calls; it must stay flat: the last thousand calls
// may grow it by less than 1 %. At the end the harness must hold as many
// live blocks, arts, art sets and suites in use as after the warm-up.
// Prints the calls per second and the memory along the way. Exit code 0 when
// all of that holds, 1 otherwise.
#include "HarnessCounts.h"
#include "Rendering.h"
#include "Requests.h"
#include "ResidentMemory.h"
#include "Scene.h"
#include "Session.h"
#include "Settings.h"

#include "loader/ModuleLoader.h"
#include "render/PngExport.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kCalls = 10000;
constexpr int kWarmUpCalls = 200;
constexpr int kReadingEvery = 1000;
constexpr double kLastThousandGrowthBound = 0.01;

// Small scenes of each reader and pipeline: rasters of a few thousand pixels,
// curves, strokes, a gradient, a clip and a mask, so that every kind of
// document art and record is made and let go at every turn.
struct SoakScene {
    const char* file;
    const char* text;
    bool art;
};

const SoakScene kScenes[] = {
    {"curves.json",
     R"scene({"canvas": {"x": 0, "y": 0, "width": 80, "height": 50},
         "falloffA": 4, "falloffB": 6, "value": 1.0, "iterations": 5,
         "paths": [{"falloffB": [6, [3, 4, 5], 8],
                    "anchors": [[10, 10], {"at": [40, 30], "in": [30, 30], "out": [50, 30]}, [70, 12]]},
                   {"closed": true, "fill": "#3070c0", "anchors": [[20, 35], [35, 44], [25, 46]]}]})scene",
     false},
    {"shapes.svg",
     R"scene(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="48">
  <defs><linearGradient id="g"><stop offset="0" stop-color="#c00"/><stop offset="1" stop-color="#06c"/></linearGradient>
  <clipPath id="c"><circle cx="32" cy="24" r="20"/></clipPath>
  <mask id="m"><rect width="64" height="48" fill="#808080"/></mask></defs>
  <g clip-path="url(#c)"><rect x="8" y="8" width="48" height="32" fill="url(#g)"/></g>
  <path d="M4 40 C 20 10, 44 10, 60 40" fill="none" stroke="#222" stroke-width="3" stroke-dasharray="4 2"/>
  <ellipse cx="20" cy="20" rx="8" ry="5" fill="#0a0" mask="url(#m)" opacity="0.7"/></svg>)scene",
     true},
    {"outline.svg",
     R"scene(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 60 40" width="60" height="40">
  <polygon points="10,30 30,5 50,30" fill="none" stroke="#000" stroke-width="2" stroke-linejoin="round"/>
  <polyline points="5,35 55,35" stroke="#000"/></svg>)scene",
     false},
    {"colour.json",
     R"scene({"paths": [{"closed": true, "fill": [200, 60, 30], "anchors": [[0, 0], [30, 0], [30, 20], [0, 20]]},
                   {"closed": true, "fill": "#2050d0", "smooth": true, "anchors": [[40, 5], [55, 10], [45, 25]]}],
         "art": {"preset": "color", "distance": 3}})scene",
     true},
};

double megabytes(int64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

// Call k: scene k modulo their count, read, requested, diffused and pictured.
bool call(sorvel::Session& session, int k) {
    const SoakScene& s = kScenes[k % std::size(kScenes)];
    harness::Host& host = session.host();
    harness::Document& document = host.document();
    const std::vector<ArtHandle> artsBefore = document.arts();
    const std::set<ArtHandle> before(artsBefore.begin(), artsBefore.end());
    bool written = false;
    try {
        const std::string text = s.text;
        const sorvel::Scene scene = sorvel::readSceneText(s.file, text, document);
        sorvel::CommandLineSettings settings;
        settings.resolution = "1";
        if (s.art) settings.flags = "+padBounds,-featherLow";
        sorvel::CallOutcome outcome;
        if (s.art) {
            sorvel::ArtRequest request = sorvel::artRequest(settings, scene);
            request.onCanvas = scene.canvas.has_value();
            outcome = session.diffuseArt(scene, request);
        } else {
            sorvel::PathRequest request = sorvel::pathRequest(settings, scene);
            request.onCanvas = scene.canvas.has_value();
            outcome = session.diffusePaths(scene, request);
        }
        if (outcome.code != 0) {
            std::fprintf(stderr, "call %d (%s) answered %s\n", k, s.file,
                         sorvel::describeCode(outcome.code).c_str());
        } else {
            written = !harness::encodePng(sorvel::pictureOf(document, outcome)).empty();
            if (!written) std::fprintf(stderr, "call %d (%s): no picture\n", k, s.file);
        }
        const sorvel::Rendering rendering =
            sorvel::renderScene(document, scene, sorvel::renderRequest(settings, scene));
        if (harness::encodePng(rendering.picture).empty()) {
            std::fprintf(stderr, "call %d (%s): no rendering\n", k, s.file);
            written = false;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "call %d (%s): %s\n", k, s.file, e.what());
    }
    // What the scene and the call added; a member goes with its group or on
    // its own, whichever comes first.
    for (ArtHandle art : document.arts()) {
        if (!before.count(art)) document.removeArt(art);
    }
    // The harness records every host call, block label and progress report
    // by design; those records grow with the run and are let go as it goes.
    host.clearCallLog();
    host.clearSuiteLog();
    host.blocks().clearAllocationLabels();
    host.clearProgressReports();
    return written;
}

}  // namespace

int main() {
    sorvel::Session session(harness::executableFolder() + "Sorvel.ztp");
    for (int k = 0; k < kWarmUpCalls; ++k) {
        if (!call(session, k)) return 1;
    }
    const HarnessCounts before = harnessCountsOf(session.host());
    std::vector<int64_t> readings{residentBytes()};
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < kCalls; ++k) {
        if (!call(session, k)) return 1;
        if ((k + 1) % kReadingEvery == 0) readings.push_back(residentBytes());
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const HarnessCounts after = harnessCountsOf(session.host());

    std::printf(
        "session calls: %d (%zu scenes in turn, both pipelines, each scene rendered too) in %.2f s: "
        "%.0f calls per second\n",
        kCalls, std::size(kScenes), elapsed.count(), kCalls / elapsed.count());
    std::printf("resident memory every %d calls (MB):", kReadingEvery);
    for (int64_t r : readings) std::printf(" %.2f", megabytes(r));
    const int64_t last = readings.back(), beforeLast = readings[readings.size() - 2];
    const double growth = beforeLast > 0 ? static_cast<double>(last - beforeLast) / beforeLast : 1.0;
    std::printf("\nthe last %d calls: %+.3f %% (bound %.1f %%); all %d: %+.3f %%\n", kReadingEvery,
                100 * growth, 100 * kLastThousandGrowthBound, kCalls,
                readings[0] > 0 ? 100.0 * (last - readings[0]) / readings[0] : 100.0);
    bool held = countsHeld(before, after);
    if (beforeLast == 0 || growth >= kLastThousandGrowthBound) {
        std::printf("FAILED: the last %d calls grew the resident memory by 1 %% or more\n", kReadingEvery);
        held = false;
    }
    return held ? 0 : 1;
}
