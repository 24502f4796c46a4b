// What one run asks of the module, from the scene and the command line, and
// the checks that refuse a meaningless request before the module is called:
// each message names the option or scene key, the value and the valid range.
#pragma once

#include "Flags.h"

#include "document/RasterPixels.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sorvel {

// A request the tool will not hand to the module (exit 2).
class Refusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The default limit on a raster's pixels (both pipelines); --max-pixels raises it.
constexpr double kDefaultMaxPixels = 40e6;

// The command line's overrides, as given (nullopt: not given). Numbers are
// kept as text until checked, so that a refusal quotes what was typed.
struct CommandLineSettings {
    std::optional<std::string> maxPixels;
    std::optional<std::string> resolution, width, height;
    std::optional<std::string> iterations, maxDepth;
    // paths
    std::optional<std::string> falloff, value;
    std::optional<bool> spread;
    // art
    std::optional<std::string> preset, distance, feather, flags;
    // render
    std::optional<std::string> background;
};

// A number read from `text` for `name` (an option or a scene key), inside
// [low, high] (or above low when lowOpen); throws Refusal saying what was
// expected. `what` reads like "a number of points".
double checkedNumber(const std::string& name, const std::string& text, double low, double high, bool lowOpen,
                     const std::string& what);
double checkedNumber(const std::string& name, double value, double low, double high, bool lowOpen,
                     const std::string& what);
int32_t checkedInteger(const std::string& name, const std::string& text, int64_t low, int64_t high,
                       const std::string& what);

// The ranges, shared by the options and the scene keys they override.
struct Limits {
    static constexpr double kLargestDistance = 1e6;     // points
    static constexpr double kLargestResolution = 1000;  // pixels per point
    static constexpr double kLargestFeather = 0.5;      // past it the two bands overlap
    static constexpr int kLargestIterations = 32767;
    static constexpr int kDeepestLevels = 30;     // a 32-bit grid halves no more often
    static constexpr int kLargestSide = 1000000;  // pixels, --width and --height
    // The largest raster plane the host makes: a larger raster would be
    // solved in full (seconds and gigabytes) only to be refused by the host
    // when the module hands it back.
    static constexpr double kLargestMaxPixels = double(harness::kLargestPlaneBytes);
};

// A raster of `width` x `height` pixels: refused when it is not finite, has
// fewer than 2 pixels on a side (the solver needs 2) or more than maxPixels.
void refuseRasterSize(double width, double height, double maxPixels);
// The picture on the scene's canvas: at least 1 x 1 pixels, at most maxPixels.
void refuseCanvasSize(double width, double height, double maxPixels);

// "12", or "1.2e+20" for a number too large to print whole, "nan", "inf".
std::string countText(double value);

}  // namespace sorvel
