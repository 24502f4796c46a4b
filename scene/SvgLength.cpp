// SVG lengths in every unit, view boxes mapped onto viewports, and line
// numbers of byte offsets.
#include "Svg.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace sorvel::svg {

namespace {

// User units (CSS pixels) per unit: 96 px to the inch, 72 pt to the inch.
struct Unit {
    const char* name;
    double pixels;
};
constexpr Unit kUnits[] = {
    {"", 1},           {"px", 1},         {"pt", 96.0 / 72}, {"pc", 16},
    {"mm", 96 / 25.4}, {"cm", 96 / 2.54}, {"in", 96},        {"em", 16},  // the default font size
    {"ex", 8},
};

// The number and what follows it; throws for no number or a non-finite one.
double leadingNumber(const std::string& text, std::string& unit) {
    const char* start = text.c_str();
    char* end = nullptr;
    const double v = std::strtod(start, &end);
    // strtod also reads "inf", "nan" and hexadecimal numbers, which SVG has not.
    const char first = text.empty() ? '\0' : text[0];
    if (end == start ||
        !(std::isdigit(static_cast<unsigned char>(first)) || first == '-' || first == '+' || first == '.')) {
        throw SyntaxError("expected a length, got '" + text + "'");
    }
    if (!std::isfinite(v)) throw SyntaxError("expected a length within a double's range");
    if (text.find_first_of("xX") < static_cast<std::size_t>(end - start)) {
        throw SyntaxError("expected a length, got '" + text + "'");
    }
    unit = end;
    std::transform(unit.begin(), unit.end(), unit.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return v;
}

double unitFactor(const std::string& unit, const std::string& text) {
    for (const Unit& u : kUnits) {
        if (unit == u.name) return u.pixels;
    }
    throw SyntaxError("expected a length (a number, px, pt, pc, mm, cm, in, em, ex or %), got '" + text +
                      "'");
}

}  // namespace

double Viewport::along(Axis axis) const {
    switch (axis) {
    case Axis::x: return width;
    case Axis::y: return height;
    case Axis::diagonal: break;
    }
    return std::sqrt((width * width + height * height) / 2);
}

double parseLengthOrFraction(const std::string& raw, bool& isFraction) {
    const std::string text = trimmed(raw);
    std::string unit;
    const double v = leadingNumber(text, unit);
    isFraction = unit == "%";
    if (isFraction) return v / 100;
    return v * unitFactor(unit, text);
}

double parseLength(const std::string& text, const Viewport& viewport, Axis axis) {
    bool fraction = false;
    const double v = parseLengthOrFraction(text, fraction);
    return fraction ? v * viewport.along(axis) : v;
}

ViewBox parseViewBox(const std::string& text) {
    const std::vector<double> v = parseNumberList(text);
    if (v.size() != 4) throw SyntaxError("expected four numbers: min-x min-y width height");
    return {v[0], v[1], v[2], v[3]};
}

bool hasArea(const ViewBox& box) { return box.width > 0 && box.height > 0; }

std::string noAreaError(const std::string& text) {
    return "expected a width and a height above 0, got " + trimmed(text);
}

Affine viewBoxTransform(const ViewBox& box, const std::string& aspect, double width, double height) {
    std::istringstream words(aspect);
    std::string align = "xMidYMid", fit = "meet", word;
    if (words >> word) {
        if (word == "defer" && !(words >> word)) word = "xMidYMid";
        align = word;
        if (words >> word) fit = word;
    }
    const double sx = width / box.width, sy = height / box.height;
    if (align == "none") return {sx, 0, 0, sy, -box.x * sx, -box.y * sy};
    // x<Min|Mid|Max>Y<Min|Mid|Max>: where the scaled box lies along each axis.
    static const char* const kPlaces[] = {"Min", "Mid", "Max"};
    int placeX = -1, placeY = -1;
    for (int k = 0; k < 3; ++k) {
        for (int j = 0; j < 3; ++j) {
            if (align == std::string("x") + kPlaces[k] + "Y" + kPlaces[j]) placeX = k, placeY = j;
        }
    }
    if (placeX < 0 || (fit != "meet" && fit != "slice")) {
        throw SyntaxError("expected an alignment (none, xMinYMin … xMaxYMax) and meet or slice, got '" +
                          trimmed(aspect) + "'");
    }
    const double s = fit == "meet" ? std::min(sx, sy) : std::max(sx, sy);
    const double tx = (width - box.width * s) * placeX / 2;
    const double ty = (height - box.height * s) * placeY / 2;
    return {s, 0, 0, s, tx - box.x * s, ty - box.y * s};
}

LineIndex::LineIndex(const std::string& text) {
    starts_.push_back(0);
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (text[k] == '\n') starts_.push_back(k + 1);
    }
}

std::size_t LineIndex::lineOf(std::size_t offset) const {
    return static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), offset) -
                                    starts_.begin());
}

}  // namespace sorvel::svg
