#include "Calls.h"

#include "Rendering.h"
#include "Requests.h"
#include "Scene.h"

#include "client/PathBuilders.h"
#include "render/Rasterizer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>

namespace sorvel::python {

namespace {

// Section - One call at a time
// ============================

std::atomic<bool> callRunning{false};

// Held for the length of a call of the module; a second one meanwhile is refused.
class CallGuard {
public:
    CallGuard() {
        if (callRunning.exchange(true)) {
            throw Busy(
                "another thread of this process is calling the module: the harness keeps "
                "one host per process, so calls cannot overlap; run them one after the "
                "other, or in processes of their own (sorvel.map, a Dask cluster)");
        }
    }
    ~CallGuard() { callRunning = false; }
    CallGuard(const CallGuard&) = delete;
    CallGuard& operator=(const CallGuard&) = delete;
};

std::unique_ptr<Session> startSession(const std::string& module) {
    try {
        return std::make_unique<Session>(module);
    } catch (const std::exception& e) {
        throw StartFailure(module + ": " + e.what());
    }
}

// Section - Scenes
// ================

Scene readSource(const SceneSource& source, harness::Document& document) {
    if (source.kind == SceneSource::Kind::text) return readSceneText(source.name, source.text, document);
    return readScene(source.name, document);
}

std::string refusalOf(const CallOutcome& outcome) {
    std::string message = "the module answered " + describeCode(outcome.code);
    if (!outcome.explanation.empty()) message += ": " + outcome.explanation;
    return message;
}

// The picture of a call that made a raster, placed in the scene's points:
// the document the path pipeline ran in is the scene scaled by its resolution.
Result resultOf(const harness::Document& document, const CallOutcome& outcome, double geometryScale) {
    if (outcome.code != 0) throw ModuleFailure(outcome.code, refusalOf(outcome));
    Result result;
    result.picture = pictureOf(document, outcome);
    if (result.picture.width == 0) {
        throw ModuleFailure(0, "the module's raster art cannot be shown as a picture");
    }
    result.planes = outcome.planes;
    result.onCanvas = outcome.canvas.has_value();
    result.pixelsPerPoint = outcome.resolution;
    result.skipped = outcome.skipped;
    result.seconds = outcome.seconds;
    if (outcome.canvas) {
        const harness::PixelFrame& frame = *outcome.canvas;
        result.left = frame.left;
        result.top = frame.top;
        result.right = frame.left + frame.width / frame.scale;
        result.bottom = frame.top - frame.height / frame.scale;
    } else {
        GridBounds bounds{};
        document.readArtBounds(outcome.raster, &bounds);
        result.left = bounds.left;
        result.bottom = bounds.bottom;
        result.right = bounds.right;
        result.top = bounds.top;
    }
    result.left /= geometryScale;
    result.bottom /= geometryScale;
    result.right /= geometryScale;
    result.top /= geometryScale;
    return result;
}

// Section - Caller's grids
// ========================

PathSegment corner(float x, float y) { return harness::cornerAnchor(PathPoint{x, y}); }

// Each colour's fixed pixels as one path, filled with it, over an unpainted
// frame of the grid's size that gives the art set its bounds: rendered at
// one pixel a unit (y up, the grid's top row at y = height), every fixed
// pixel is covered whole by an opaque paint of its own colour and no other
// pixel is touched.
//
// A colour's path is its row runs, each a rectangle on pixel edges, linked
// by lines along edges that cover nothing: along the run's lower edge from
// the grid's left edge, and down the left edge (x = 0) from one run's row
// to the next, which the path closes by going straight back up. A line
// along a row edge crosses no row, and the left edge's lines go both ways
// over the same whole pixels, so their coverage cancels exactly. One path a
// colour keeps the document small: a path for every run made the document's
// own bookkeeping cost more than the solve.
std::vector<ArtHandle> maskArtwork(harness::Document& document, const std::vector<uint8_t>& values,
                                   const std::vector<uint8_t>& fixed, int32_t width, int32_t height,
                                   int32_t channels) {
    std::vector<ArtHandle> arts{
        document.addPath({corner(0, 0), corner(float(width), 0), corner(float(width), float(height)),
                          corner(0, float(height))},
                         true, harness::ArtStyle{})};
    auto colourAt = [&](std::size_t k) {
        const uint8_t* p = &values[k * channels];
        return channels == 3 ? std::make_tuple(p[0], p[1], p[2]) : std::make_tuple(p[0], p[0], p[0]);
    };
    std::map<std::tuple<uint8_t, uint8_t, uint8_t>, std::vector<PathSegment>> paths;
    for (int32_t row = 0; row < height; ++row) {
        const std::size_t first = static_cast<std::size_t>(row) * width;
        const float top = static_cast<float>(height - row), bottom = top - 1;
        for (int32_t x = 0; x < width;) {
            if (!fixed[first + x]) {
                ++x;
                continue;
            }
            const auto colour = colourAt(first + x);
            int32_t end = x + 1;
            while (end < width && fixed[first + end] && colourAt(first + end) == colour) ++end;
            std::vector<PathSegment>& path = paths[colour];
            const float left = float(x), right = float(end);
            path.push_back(corner(0, bottom));
            if (x > 0) path.push_back(corner(left, bottom));
            for (PathSegment s :
                 {corner(right, bottom), corner(right, top), corner(left, top), corner(left, bottom)}) {
                path.push_back(s);
            }
            if (x > 0) path.push_back(corner(0, bottom));
            x = end;
        }
    }
    for (auto& [colour, segments] : paths) {
        const auto [r, g, b] = colour;
        arts.push_back(document.addPath(std::move(segments), true, harness::ArtStyle::filled({r, g, b})));
    }
    return arts;
}

}  // namespace

// Section - Calls
// ===============

Result diffuse(Pipeline pipeline, const SceneSource& source, const CommandLineSettings& settings, bool crop,
               const std::string& module, const harness::UserHooks& hooks) {
    CallGuard guard;
    // The scene is read into the host's document, so the module comes first.
    const std::unique_ptr<Session> session = startSession(module);
    harness::Document& document = session->host().document();
    const Scene scene = readSource(source, document);
    CallOutcome outcome;
    if (pipeline == Pipeline::paths) {
        PathRequest request = pathRequest(settings, scene);
        request.onCanvas = !crop;
        const harness::ScopedUserHooks watched(hooks);
        outcome = session->diffusePaths(scene, request);
    } else {
        ArtRequest request = artRequest(settings, scene);
        request.onCanvas = !crop;
        const harness::ScopedUserHooks watched(hooks);
        outcome = session->diffuseArt(scene, request);
    }
    Result result = resultOf(document, outcome, pipeline == Pipeline::paths ? outcome.resolution : 1.0);
    result.warnings = scene.warnings;
    return result;
}

Result render(const SceneSource& source, const CommandLineSettings& settings) {
    harness::Document document;
    const Scene scene = readSource(source, document);
    const Rendering rendering = renderScene(document, scene, renderRequest(settings, scene));
    const harness::PixelFrame& frame = rendering.frame;
    Result result;
    result.picture = rendering.picture;
    result.planes = 3;
    result.onCanvas = rendering.onCanvas;
    result.pixelsPerPoint = frame.scale;
    result.left = frame.left;
    result.top = frame.top;
    result.right = frame.left + frame.width / frame.scale;
    result.bottom = frame.top - frame.height / frame.scale;
    result.warnings = scene.warnings;
    if (rendering.paintsNothing) {
        result.warnings.push_back(std::string("the scene has no artwork that paints; the picture shows ") +
                                  (settings.background ? "the background alone" : "nothing (transparent)"));
    }
    return result;
}

Result diffuseMask(const std::vector<uint8_t>& values, const std::vector<uint8_t>& fixed, int32_t width,
                   int32_t height, int32_t channels, const CommandLineSettings& settings,
                   const std::string& module, const harness::UserHooks& hooks) {
    if (channels != 1 && channels != 3)
        throw Refusal("the grid has " + std::to_string(channels) + " channels: expected 1 (gray) or 3 (RGB)");
    if (std::none_of(fixed.begin(), fixed.end(), [](uint8_t f) { return f != 0; })) {
        throw Refusal("no pixel of the mask is fixed: the solve has no values to spread");
    }
    CallGuard guard;
    const std::unique_ptr<Session> session = startSession(module);
    harness::Document& document = session->host().document();
    Scene scene;
    scene.artwork = maskArtwork(document, values, fixed, width, height, channels);
    ArtRequest request = artRequest(settings, scene);
    request.onCanvas = false;
    CallOutcome outcome;
    {
        const harness::ScopedUserHooks watched(hooks);
        outcome = session->diffuseArt(scene, request);
    }
    Result result = resultOf(document, outcome, 1.0);
    if (result.picture.width != width || result.picture.height != height ||
        result.picture.channels != channels) {
        throw ModuleFailure(0, "the module's raster is " + std::to_string(result.picture.width) + " x " +
                                   std::to_string(result.picture.height) + " pixels of " +
                                   std::to_string(result.picture.channels) + " planes, not the grid's " +
                                   std::to_string(width) + " x " + std::to_string(height) + " of " +
                                   std::to_string(channels));
    }
    return result;
}

About about(const std::string& module) {
    CallGuard guard;
    const std::unique_ptr<Session> session = startSession(module);
    About out;
    out.module = module;
    out.plugin = session->host().pluginName(session->client().module().handle());
    for (const harness::RegisteredSuite& suite : session->host().registeredSuites()) {
        out.suites.push_back({suite.name, suite.apiVersion, suite.internalVersion});
    }
    return out;
}

}  // namespace sorvel::python
