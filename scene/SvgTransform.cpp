// SVG transforms.
#include "SvgTransform.h"

#include <cctype>
#include <cmath>

namespace sorvel::svg {

namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

// Walks the text once, building each item into a map of its own and folding it into the result.
// Text that is empty or holds just spaces and commas gives the default map. A malformed item
// throws, so no partial list is ever returned.
Affine parseTransform(const std::string& text) {
    Affine result;
    std::size_t at = 0;
    while (true) {
        while (at < text.size() && (std::isspace(static_cast<unsigned char>(text[at])) || text[at] == ',')) {
            ++at;
        }
        if (at >= text.size()) break;
        const std::size_t open = text.find('(', at);
        // With no opening bracket `close` takes npos too, so the one test below covers either
        // bracket missing.
        const std::size_t close = open == std::string::npos ? open : text.find(')', open);
        if (close == std::string::npos) {
            throw SyntaxError("expected name(numbers) at character " + std::to_string(at + 1));
        }
        const std::string name = trimmed(text.substr(at, open - at));
        const std::vector<double> v = parseNumberList(text.substr(open + 1, close - open - 1));
        // Has to run before the branches index `v`: the list may hold fewer numbers than they
        // read, or none.
        auto need = [&](std::size_t low, std::size_t high) {
            if (v.size() < low || v.size() > high) {
                throw SyntaxError(name + "() with " + std::to_string(v.size()) + " numbers: expected " +
                                  std::to_string(low) + (low == high ? "" : " to " + std::to_string(high)));
            }
        };
        // The translate, scale and skew branches set just one or two fields and rely on the rest
        // being those of the identity.
        Affine step;
        if (name == "matrix") {
            need(6, 6);
            step = {v[0], v[1], v[2], v[3], v[4], v[5]};
        } else if (name == "translate") {
            need(1, 2);
            step.e = v[0], step.f = v.size() > 1 ? v[1] : 0;
        } else if (name == "scale") {
            need(1, 2);
            // One number scales both axes: scale(2) is scale(2, 2), whereas translate(2) leaves y
            // alone.
            step.a = v[0], step.d = v.size() > 1 ? v[1] : v[0];
        } else if (name == "rotate") {
            need(1, 3);
            // The range 1 to 3 lets two numbers through, but a centre needs both coordinates. With
            // two numbers this call throws.
            if (v.size() == 2) need(1, 1);
            const double r = v[0] * kPi / 180;
            const Affine turn{std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0};
            if (v.size() == 3) {
                // Moves the centre to the origin, turns, and moves it back, the leftmost map
                // acting first. For rotate(90 10 0) the point (10, 0) goes to (0, 0), stays there
                // under the turn and returns to (10, 0).
                step = Affine{1, 0, 0, 1, -v[1], -v[2]}.then(turn).then({1, 0, 0, 1, v[1], v[2]});
            } else {
                step = turn;
            }
        } else if (name == "skewX") {
            need(1, 1);
            step.c = std::tan(v[0] * kPi / 180);
        } else if (name == "skewY") {
            need(1, 1);
            step.b = std::tan(v[0] * kPi / 180);
        } else {
            throw SyntaxError("unknown transform '" + name +
                              "': expected matrix, translate, scale, rotate, skewX or skewY");
        }
        // The list applies right to left: the last item acts on the points first.
        result = step.then(result);
        at = close + 1;
    }
    return result;
}

void transform(Subpath& subpath, const Affine& affine) {
    for (PathSegment& s : subpath.anchors) {
        s.anchor = affine.apply(s.anchor);
        s.inHandle = affine.apply(s.inHandle);
        s.outHandle = affine.apply(s.outHandle);
    }
}

// The determinant is the factor on areas, so its root is one on lengths: scale(2, 8) gives √16 =
// 4. The absolute value keeps a mirroring map, whose determinant is negative, from giving NaN.
double meanScale(const Affine& m) { return std::sqrt(std::fabs(m.a * m.d - m.b * m.c)); }

}  // namespace sorvel::svg
