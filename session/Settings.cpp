/*
 * Turns option and scene values into checked numbers and tests picture sizes, throwing a Refusal
 * whose text says what was wrong and usually what to do about it. Text must parse to its last
 * character before its range is checked, and the text form of checkedNumber hands its parsed value
 * to the double form, so both apply one range rule. The two size checks share pastLimit for their
 * closing advice. Nothing is stored between calls: a normal return means the value or size was
 * accepted.
 */
#include "Settings.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace sorvel {

namespace {

// Whole values print without an exponent, so 1e9 reads 1000000000 where %.9g would give 1e+09. The
// 1e15 bound keeps llround within long long and sends infinity to snprintf.
std::string numberText(double value) {
    if (value == std::floor(value) && std::fabs(value) < 1e15) return std::to_string(std::llround(value));
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

std::string rangeText(double low, double high, bool lowOpen) {
    return (lowOpen ? "above " : "from ") + numberText(low) + (lowOpen ? " and at most " : " to ") +
           numberText(high);
}

}  // namespace

// Rounds to the nearest whole number, so 1250.4 gives "1250"; the words for NaN and infinity are
// phrased to stand before a noun such as "pixels".
std::string countText(double value) {
    if (std::isnan(value)) return "not a number of";
    if (std::isinf(value)) return "infinitely many";
    if (std::fabs(value) < 1e15) return std::to_string(std::llround(value));
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", value);
    return text;
}

double checkedNumber(const std::string& name, double value, double low, double high, bool lowOpen,
                     const std::string& what) {
    // lowOpen excludes only the low end; high is always allowed.
    const bool inside = std::isfinite(value) && (lowOpen ? value > low : value >= low) && value <= high;
    if (!inside) {
        throw Refusal(name + " " + numberText(value) + ": expected " + what + " " +
                      rangeText(low, high, lowOpen));
    }
    return value;
}

double checkedNumber(const std::string& name, const std::string& text, double low, double high, bool lowOpen,
                     const std::string& what) {
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    // strtod stops at the first character it can't use, so "12px" leaves end at 'p'. Empty text
    // leaves end at the terminator and needs its own test.
    if (text.empty() || *end != '\0') {
        throw Refusal(name + " '" + text + "': expected " + what + " " + rangeText(low, high, lowOpen));
    }
    // strtod accepts "inf" and "nan", and turns "1e999" into infinity.
    if (!std::isfinite(value)) {
        throw Refusal(name + " " + text + ": expected a finite number, " + what + " " +
                      rangeText(low, high, lowOpen));
    }
    return checkedNumber(name, value, low, high, lowOpen, what);
}

int32_t checkedInteger(const std::string& name, const std::string& text, int64_t low, int64_t high,
                       const std::string& what) {
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    const std::string range = "from " + std::to_string(low) + " to " + std::to_string(high);
    if (text.empty() || *end != '\0' || errno == ERANGE || value < low || value > high) {
        throw Refusal(name + " " + text + ": expected " + what + " " + range);
    }
    // The cast keeps the value only because low and high lie within int32_t, which callers must
    // ensure.
    return static_cast<int32_t>(value);
}

namespace {

// What a size past the limit is told: to raise the limit only while raising
// it could help, since no raster is larger than the host's largest.
std::string pastLimit(double pixels, double maxPixels) {
    const std::string limit = ", more than the limit of " + countText(maxPixels) + " pixels";
    if (pixels > Limits::kLargestMaxPixels) {
        return limit + " and than any --max-pixels allows (" + countText(Limits::kLargestMaxPixels) +
               ", the largest raster the host makes); lower --resolution or --width/--height";
    }
    return limit + "; lower --resolution or raise the limit with --max-pixels N";
}

}  // namespace

void refuseRasterSize(double width, double height, double maxPixels) {
    const std::string size = countText(width) + " x " + countText(height) + " pixels";
    // Must come first: NaN compares false with everything and would pass both tests below.
    if (!std::isfinite(width) || !std::isfinite(height)) {
        throw Refusal("the raster would be " + size +
                      ": the scene's extent times the resolution is past any size; "
                      "lower --resolution or --width/--height");
    }
    if (width < 2 || height < 2) {
        throw Refusal("the raster would be " + size +
                      ", too few for the solver, which needs at least 2 x 2; raise --resolution "
                      "or give --width/--height");
    }
    const double pixels = width * height;
    if (pixels > maxPixels) throw Refusal("the raster would be about " + size + pastLimit(pixels, maxPixels));
}

void refuseCanvasSize(double width, double height, double maxPixels) {
    const std::string size = countText(width) + " x " + countText(height) + " pixels";
    // Written as a negation so that a NaN side is refused too.
    if (!(width >= 1 && height >= 1)) {
        throw Refusal("the picture of the scene's canvas would be " + size +
                      "; raise --resolution or give --width/--height");
    }
    if (!std::isfinite(width * height) || width * height > maxPixels) {
        throw Refusal("the picture of the scene's canvas would be about " + size +
                      pastLimit(width * height, maxPixels));
    }
}

}  // namespace sorvel
