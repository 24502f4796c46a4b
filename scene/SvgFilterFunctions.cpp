/*
 * Turns the text of a filter property that lists functions into a filter the document can hold.
 * The text is first split into named calls, then each call is parsed and becomes one primitive
 * that reads the result of the one before it. Lengths pass through the linear part of the
 * element's matrix, and blurs and shadows add to a running spread. That spread is complete only
 * after the last call, so the region is worked out at the end and copied into each primitive. One
 * bad call drops the whole list with a warning.
 */
#include "SvgFilterFunctions.h"

#include "Colour.h"
#include "SvgCascade.h"
#include "SvgFilter.h"

#include "document/ArtBounds.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace sorvel::svg {

namespace {

using harness::FilterKind;
using harness::FilterPrimitive;

struct Call {
    std::string name;       // lowered
    std::string arguments;  // trimmed
};

// name(arguments) name(arguments) …, parentheses inside arguments matched;
// nullopt where the text is no such list.
std::optional<std::vector<Call>> calls(const std::string& text) {
    std::vector<Call> out;
    std::size_t k = 0;
    auto skipSpaces = [&] {
        while (k < text.size() && std::isspace(static_cast<unsigned char>(text[k]))) ++k;
    };
    for (skipSpaces(); k < text.size(); skipSpaces()) {
        Call call;
        while (k < text.size() && (std::isalpha(static_cast<unsigned char>(text[k])) || text[k] == '-')) {
            call.name += static_cast<char>(std::tolower(static_cast<unsigned char>(text[k++])));
        }
        // The parenthesis must follow the name at once, so "blur (2)" is refused. So is a comma
        // between two calls, which leaves the next name empty.
        if (call.name.empty() || k >= text.size() || text[k] != '(') return std::nullopt;
        const std::size_t open = ++k;
        // Depth is counted so that the inner parentheses of a colour such as rgb(0,0,0) do not end
        // the call. For "blur(2)" open is 5 and k stops at 7, one past the closing parenthesis, so
        // the argument has 7 - 1 - 5 = 1 character.
        for (int depth = 1; depth > 0; ++k) {
            if (k >= text.size()) return std::nullopt;
            depth += text[k] == '(' ? 1 : text[k] == ')' ? -1 : 0;
        }
        call.arguments = trimmed(text.substr(open, k - 1 - open));
        out.push_back(std::move(call));
    }
    // Blank text is no list either, so a list that is returned holds at least one call.
    if (out.empty()) return std::nullopt;
    return out;
}

// A number or a percentage of 0 or more; `otherwise` for no argument.
std::optional<double> amount(const std::string& text, double otherwise) {
    if (text.empty()) return otherwise;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || !std::isfinite(v)) return std::nullopt;
    // "50%" becomes 0.5 and end moves past the sign; anything still left, as in "50%x", makes the
    // argument invalid. Values over 1 are passed on, because only some of the functions cap them.
    if (*end == '%') v /= 100, ++end;
    if (*end != '\0' || v < 0) return std::nullopt;
    return v;
}

// An angle in degrees: deg, rad, grad or turn (0 needs no unit).
std::optional<double> angle(const std::string& text) {
    if (text.empty()) return 0.0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || !std::isfinite(v)) return std::nullopt;
    // All that follows the number must be the unit, so trailing text fails. 100grad and 0.25turn
    // both give 90, while a bare 90 is refused.
    const std::string unit = end;
    constexpr double kPi = 3.14159265358979323846;
    if (unit == "deg") return v;
    if (unit == "rad") return v * 180 / kPi;
    if (unit == "grad") return v * 0.9;
    if (unit == "turn") return v * 360;
    if (unit.empty() && v == 0) return 0.0;
    return std::nullopt;
}

// A length in user units, no percentage.
std::optional<double> lengthOf(const std::string& text) {
    // A percentage is turned away before parsing. The SyntaxError of parseLength becomes nullopt,
    // so that drop-shadow can try the same word as a colour.
    if (text.empty() || text.find('%') != std::string::npos) return std::nullopt;
    try {
        return parseLength(text, {}, Axis::x);
    } catch (const SyntaxError&) {
        return std::nullopt;
    }
}

// Arguments apart at spaces and commas outside parentheses.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out(1);
    int depth = 0;
    for (char c : text) {
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        if (depth == 0 && (std::isspace(static_cast<unsigned char>(c)) || c == ',')) {
            // A separator opens a new word only when the last one has text, so a run of them
            // counts once. "1 2, rgb(0, 0, 0)" gives three words, the colour kept whole.
            if (!out.back().empty()) out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    if (out.back().empty()) out.pop_back();
    return out;
}

FilterPrimitive matrixPrimitive(const std::array<double, 20>& matrix) {
    FilterPrimitive p;
    p.kind = FilterKind::colorMatrix;
    p.matrix = matrix;
    return p;
}

// The same transfer function on r, g and b, alpha left as it is.
FilterPrimitive colourTransfer(const harness::TransferFunction& f) {
    FilterPrimitive p;
    p.kind = FilterKind::componentTransfer;
    for (int c = 0; c < 3; ++c) p.transfer[static_cast<std::size_t>(c)] = f;
    return p;
}

harness::TransferFunction linear(double slope, double intercept) {
    harness::TransferFunction f;
    f.kind = harness::TransferKind::linear;
    f.slope = slope, f.intercept = intercept;
    return f;
}

harness::TransferFunction table(std::vector<double> values) {
    harness::TransferFunction f;
    f.kind = harness::TransferKind::table;
    f.table = std::move(values);
    return f;
}

// The matrices that grayscale() and sepia() give at `a` (0 … 1), a row a line.
std::array<double, 20> grayscaleMatrix(double a) {
    // At a = 0 this is the identity, at a = 1 each colour row holds the same three weights. Every
    // colour row sums to 1 for any a, so greys keep their value. The caller caps a at 1; beyond
    // that s would turn negative.
    const double s = 1 - a;
    // clang-format off
    return {0.2126 + 0.7874 * s, 0.7152 - 0.7152 * s, 0.0722 - 0.0722 * s, 0, 0,
            0.2126 - 0.2126 * s, 0.7152 + 0.2848 * s, 0.0722 - 0.0722 * s, 0, 0,
            0.2126 - 0.2126 * s, 0.7152 - 0.7152 * s, 0.0722 + 0.9278 * s, 0, 0,
            0,                   0,                   0,                   1, 0};
    // clang-format on
}

std::array<double, 20> sepiaMatrix(double a) {
    // Blends from the identity at a = 0 to the full sepia weights at a = 1. Unlike grayscale, the
    // rows do not sum to 1: the first reaches 0.393 + 0.769 + 0.189 = 1.351 at a = 1.
    const double s = 1 - a;
    // clang-format off
    return {0.393 + 0.607 * s, 0.769 - 0.769 * s, 0.189 - 0.189 * s, 0, 0,
            0.349 - 0.349 * s, 0.686 + 0.314 * s, 0.168 - 0.168 * s, 0, 0,
            0.272 - 0.272 * s, 0.534 - 0.534 * s, 0.131 + 0.869 * s, 0, 0,
            0,                 0,                 0,                 1, 0};
    // clang-format on
}

}  // namespace

bool isFilterFunctionList(const std::string& text) {
    const std::string t = trimmed(text);
    // A keyword without parentheses, such as none, is no list. Only the start is tested for url(,
    // in any case, so text that begins with a reference is left to the reader of references.
    return t.find('(') != std::string::npos &&
           !equalsLower(t.substr(0, std::min<std::size_t>(4, t.size())), "url(");
}

std::optional<harness::Filter> filterOfFunctions(Walk& walk, const pugi::xml_node& node,
                                                 const std::string& text, const Properties& own,
                                                 const Context& inner, const std::vector<ArtHandle>& arts) {
    const std::optional<std::vector<Call>> list = calls(text);
    auto malformed = [&](const std::string& what) {
        walk.recover(node, "filter", what + ", got '" + text + "'", "no filter");
        return std::nullopt;
    };
    if (!list) return malformed("expected filter functions");

    // Lengths in the element's user space, as the document stretches them.
    const Affine& m = inner.ctm;
    // The lengths that the matrix gives to the unit vectors of x and y. With scale(2, 3), blur(4)
    // gets deviations of 8 and 12; a pure rotation leaves both at 4.
    const double scaleX = std::hypot(m.a, m.b), scaleY = std::hypot(m.c, m.d);
    harness::Filter out;
    double spread = 0;  // how far the blurs and shadows reach past the arts, in the document
    for (const Call& call : *list) {
        const std::string& n = call.name;
        FilterPrimitive p;
        if (n == "blur") {
            const std::optional<double> deviation = call.arguments.empty() ? 0.0 : lengthOf(call.arguments);
            if (!deviation || *deviation < 0) return malformed("expected blur(a length of 0 or more)");
            p.kind = FilterKind::gaussianBlur;
            p.deviationX = *deviation * scaleX, p.deviationY = *deviation * scaleY;
            // Each function works on the result of the one before, so their reaches add up. At
            // scale 1, blur of 2 and then a shadow offset by 3 and 4 with blur 1 give 6 + 3 + 5 =
            // 14.
            spread += 3 * std::fmax(p.deviationX, p.deviationY);
        } else if (n == "drop-shadow") {
            std::vector<double> lengths;
            std::optional<Colour> colour;
            bool wrong = false, colourLast = false;  // the colour comes first or last
            for (const std::string& word : words(call.arguments)) {
                if (const std::optional<double> l = lengthOf(word)) {
                    // A length after a colour that itself followed a length means the colour
                    // stands in the middle, as in "2 red 3". In "red 2 3" colourLast stays false
                    // and the lengths are taken.
                    wrong = wrong || colourLast;
                    lengths.push_back(*l);
                } else if (!colour && parseColourWithAlpha(word)) {
                    colour = parseColourWithAlpha(word);
                    colourLast = !lengths.empty();
                } else {
                    wrong = true;
                }
            }
            if (wrong || lengths.size() < 2 || lengths.size() > 3 ||
                (lengths.size() == 3 && lengths[2] < 0)) {
                return malformed("expected drop-shadow(a colour, two offsets and a blur of 0 or more)");
            }
            // Without a colour of its own the shadow takes the element's color property; if that
            // cannot be parsed either, the default Rgb at full opacity is used.
            if (!colour) colour = parseColourWithAlpha(trimmed(property(own, "color")));
            p.kind = FilterKind::dropShadow;
            p.colour = colour ? colour->rgb : harness::Rgb{};
            p.opacity = colour ? colour->alpha : 1;
            const double deviation = lengths.size() == 3 ? lengths[2] : 0;
            p.deviationX = deviation * scaleX, p.deviationY = deviation * scaleY;
            // The offset is a direction, so it goes through the matrix without its translation and
            // turns with the element.
            p.dx = m.a * lengths[0] + m.c * lengths[1], p.dy = m.b * lengths[0] + m.d * lengths[1];
            spread += 3 * std::fmax(p.deviationX, p.deviationY) + std::hypot(p.dx, p.dy);
        } else if (n == "hue-rotate") {
            const std::optional<double> degrees = angle(call.arguments);
            if (!degrees) return malformed("expected hue-rotate(an angle)");
            p = matrixPrimitive(hueRotateMatrix(*degrees));
        } else {
            const std::optional<double> a = amount(call.arguments, 1);
            if (!a) return malformed("expected " + n + "(a number or percentage of 0 or more)");
            // Used only where 1 is already the full effect; brightness, contrast and saturate take
            // the uncapped value.
            const double capped = std::fmin(*a, 1);
            if (n == "brightness") {
                p = colourTransfer(linear(*a, 0));
            } else if (n == "contrast") {
                // The intercept keeps middle grey fixed: contrast(2) has slope 2 and intercept
                // -0.5, so 0.5 stays 0.5.
                p = colourTransfer(linear(*a, 0.5 - 0.5 * *a));
            } else if (n == "invert") {
                // The table holds the outputs for inputs 0 and 1. invert(1) gives {1, 0}, a full
                // reversal, and invert(0.5) gives {0.5, 0.5}, a flat grey.
                p = colourTransfer(table({capped, 1 - capped}));
            } else if (n == "opacity") {
                p.kind = FilterKind::componentTransfer;
                // Entry 3 is alpha, after r, g and b; the line from 0 to the amount scales it.
                p.transfer[3] = table({0, capped});
            } else if (n == "grayscale") {
                p = matrixPrimitive(grayscaleMatrix(capped));
            } else if (n == "sepia") {
                p = matrixPrimitive(sepiaMatrix(capped));
            } else if (n == "saturate") {
                p = matrixPrimitive(saturateMatrix(*a));
            } else {
                return malformed("expected filter functions (" + n + "() is none)");
            }
        }
        // The first primitive reads the drawn element, each later one the index of its
        // predecessor, so the third reads 1. This must run before the push_back below, which
        // changes the size.
        p.inputs = {out.primitives.empty() ? harness::kSourceGraphic
                                           : static_cast<int32_t>(out.primitives.size() - 1)};
        out.primitives.push_back(std::move(p));
    }

    // The region: what the arts cover, and as far as the blurs and shadows spread.
    harness::PathBox covered{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (ArtHandle art : arts) {
        harness::PathBox box{};
        if (!harness::artBox(walk.document, art, harness::BoxReach::covered, box)) continue;
        covered.left = std::fmin(covered.left, box.left),
        covered.bottom = std::fmin(covered.bottom, box.bottom);
        covered.right = std::fmax(covered.right, box.right), covered.top = std::fmax(covered.top, box.top);
    }
    // With no art to cover, left is still plus and right minus infinity, so the test fails and
    // there is no filter.
    if (!(covered.left <= covered.right) || !(covered.bottom <= covered.top)) return std::nullopt;
    out.region = harness::DocumentBox{covered.left - spread, covered.bottom - spread, covered.right + spread,
                                      covered.top + spread};
    for (FilterPrimitive& p : out.primitives) p.region = out.region;
    return out;
}

}  // namespace sorvel::svg
