// The package's calls, in plain C++: a scene read and run through a session
// of its own exactly as the command line runs it, the host's rendering of a
// scene's artwork, a caller's grid solved through the art pipeline, and the
// module's description. No Python here; the bindings convert and translate.
#pragma once

#include "Session.h"
#include "Settings.h"

#include "render/PngExport.h"
#include "suites/UserHooks.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace sorvel::python {

// The module answered a failure code (exit 3 on the command line).
class ModuleFailure : public std::runtime_error {
public:
    ModuleFailure(ResultCode code, const std::string& message) : std::runtime_error(message), code(code) {}
    ResultCode code;
};

// The module could not be loaded or started (exit 4).
class StartFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A second thread asked for a call while one runs: the harness keeps one
// host per process, reached through a global, so calls cannot overlap.
class Busy : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where a scene comes from: a file (by its extension), or text.
struct SceneSource {
    enum class Kind { file, text } kind = Kind::file;
    std::string name;  // the file, or what messages call the text
    std::string text;  // SVG or JSON, as the scene library tells them apart
};

enum class Pipeline { paths, art };

// A picture and where it lies in the scene.
struct Result {
    harness::Picture picture;  // top row first, channels together
    int32_t planes = 0;        // the raster's planes (1 or 3), without alpha
    bool onCanvas = false;
    double pixelsPerPoint = 1;
    // The picture's extent in the scene's points, y up.
    double left = 0, bottom = 0, right = 0, top = 0;
    std::vector<std::string> warnings;
    int32_t skipped = 0;
    double seconds = 0;
};

// One pipeline on one scene with the command line's settings; `crop` as
// --crop; `hooks` watch the call (the module's progress reports, its cancel
// polls) as the command line's progress bar and Ctrl-C do. Throws
// SceneError, Refusal, ModuleFailure, StartFailure, Busy.
Result diffuse(Pipeline pipeline, const SceneSource& source, const CommandLineSettings& settings, bool crop,
               const std::string& module, const harness::UserHooks& hooks = {});

// The scene's artwork as the host's rasterizer draws it, RGBA with straight
// colour: on the scene's canvas when it has one, else over the artwork's
// bounds; the size from --resolution, --width or --height (and the scene's
// art.resolution) as the art pipeline takes it. Needs no module.
Result render(const SceneSource& source, const CommandLineSettings& settings);

// A caller's grid through the art pipeline: `values` (height x width pixels
// of `channels` bytes, 1 or 3, row 0 at the top) with `fixed` (one byte a
// pixel, non-zero: fixed) becomes artwork whose rendering is those pixels
// exactly where fixed and empty elsewhere, solved with the colour set (one
// plane for gray). The result is the raster as made, the grid's size.
Result diffuseMask(const std::vector<uint8_t>& values, const std::vector<uint8_t>& fixed, int32_t width,
                   int32_t height, int32_t channels, const CommandLineSettings& settings,
                   const std::string& module, const harness::UserHooks& hooks = {});

struct About {
    std::string module, plugin;
    struct Suite {
        std::string name;
        int32_t version = 0, internalVersion = 0;
    };
    std::vector<Suite> suites;
};
About about(const std::string& module);

}  // namespace sorvel::python
