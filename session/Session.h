// A scene put into the harness's document and handed to one of the suite's
// two pipelines, the way a client plug-in calls them: the paths made as
// arts, PathProfiles or SorvelParams filled from the scene and the command
// line, the sizes checked, the call made.
#pragma once

#include "Flags.h"
#include "Scene.h"
#include "Settings.h"

#include "Host.h"
#include "client/SorvelClient.h"
#include "render/PngExport.h"
#include "render/Rasterizer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sorvel {

// How large the picture is: pixels per point, or a width or a height in
// pixels (both: the largest picture inside them that keeps the aspect).
struct PictureSize {
    std::optional<double> resolution;
    std::optional<int32_t> width, height;
};

// The path pipeline's request: the scene's quantities unless overridden.
struct PathRequest {
    PictureSize size;
    bool onCanvas = false;  // the size is the scene's canvas's, which the picture covers
    std::optional<float> falloffA, falloffB, value;
    std::optional<bool> spread;
    std::optional<int16_t> iterations, maxDepth;
    double maxPixels = kDefaultMaxPixels;
};

// The art pipeline's request: a default set, its arguments and overrides.
struct ArtRequest {
    std::string preset = "feather";
    float distance = 4.0f;
    float feather = 0.25f;
    PictureSize size;  // resolution 1 when nothing is given
    bool onCanvas = false;
    FlagEdit flags;  // nothing replaced, added or removed by default
    std::optional<int16_t> iterations, maxDepth;
    double maxPixels = kDefaultMaxPixels;
};

struct CallOutcome {
    ResultCode code = 0;
    ArtHandle raster = nullptr;
    int32_t width = 0, height = 0, planes = 0;
    double seconds = 0;
    double resolution = 1;    // pixels per point the call ran at
    std::string explanation;  // for a code: what in the scene caused it, when the tool can tell
    int32_t skipped = 0;      // paths that paint nothing, left out of the path pipeline
    // The raster the session expected the module to make, in pixels, by the
    // module's own sizing rules (0 where it could not tell).
    double predictedWidth = 0, predictedHeight = 0;
    // The canvas's pixels in the document the call ran in, when asked for.
    std::optional<harness::PixelFrame> canvas;
};

// The module's side of one run: the host, the module started, the suite held.
class Session {
public:
    // A host of its own with the module at `modulePath` started in it.
    explicit Session(const std::string& modulePath);
    // Over a host and a module already started, which outlive the session: a
    // process that runs many scenes (a fuzz target) starts the module once.
    Session(harness::Host& host, harness::SorvelClient& client);
    harness::Host& host() { return host_; }
    harness::SorvelClient& client() { return client_; }

    // The scene, read into this session's document (host().document()):
    // every path that paints, at the request's resolution (the geometry and
    // the falloff distances scaled together, in scaled copies of the paths).
    // Throws Refusal before calling the module for a path of more segments
    // than its 16-bit count holds or a raster of too few or too many pixels.
    CallOutcome diffusePaths(const Scene& scene, const PathRequest& request);
    // The scene's artwork through the request's default set.
    CallOutcome diffuseArt(const Scene& scene, const ArtRequest& request);

private:
    // Set only when the session started them itself; declared first, so
    // that they are made before the references below are bound to them.
    std::unique_ptr<harness::Host> ownHost_;
    std::unique_ptr<harness::SorvelClient> ownClient_;
    harness::Host& host_;
    harness::SorvelClient& client_;

    // The scene's paths that paint, each checked to fit the path suite's
    // 16-bit count; at a scale other than 1, scaled copies of them.
    std::vector<ArtHandle> pathsOf(const std::vector<const ScenePath*>& paths, double scale);
    CallOutcome finish(CallOutcome outcome);
};

// The parameters of the art pipeline: the default set, then the overrides.
SorvelParams artParams(const SorvelSuite& suite, const ArtRequest& request, float resolution);

// The pixels per point that make an extent of `width` x `height` points the
// size asked for; 1 when nothing is asked.
double resolutionFor(const PictureSize& size, double width, double height);

// The picture of a call that made a raster: on the scene's canvas when the
// call was asked for it, else the raster art as the module made it.
harness::Picture pictureOf(const harness::Document& document, const CallOutcome& outcome);

// The visible bounds of `arts` together (none when `arts` is empty).
GridBounds boundsOf(const harness::Document& document, const std::vector<ArtHandle>& arts);

// The canvas's pixels: the canvas scaled by `geometry` into the document the
// call ran in, at `resolution` pixels per unit of it. Throws Refusal for a
// picture of fewer than 1 or more than maxPixels pixels.
harness::PixelFrame canvasFrame(const GridBounds& canvas, double geometry, double resolution,
                                double maxPixels);

// The resolution, from `resolution` down, at which the host's raster of
// `bounds` meets a size asked for in pixels exactly (the rasterizer's own
// rounding decides; in single precision, as the module passes it);
// `resolution` itself when the size is a resolution.
float fittingResolution(const GridBounds& bounds, const PictureSize& size, float resolution);

// A result code as its four characters, and what it means ("'CANT': ...").
std::string describeCode(ResultCode code);

}  // namespace sorvel
