// SVG transforms and style declarations.
#include "Svg.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace sorvel::svg {

namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

Affine Affine::then(const Affine& o) const {
    return {o.a * a + o.c * b, o.b * a + o.d * b, o.a * c + o.c * d,
            o.b * c + o.d * d, o.a * e + o.c * f + o.e, o.b * e + o.d * f + o.f};
}

PathPoint Affine::apply(PathPoint p) const {
    return {static_cast<float>(a * p.x + c * p.y + e), static_cast<float>(b * p.x + d * p.y + f)};
}

double Affine::meanScale() const { return std::sqrt(std::fabs(a * d - b * c)); }

Affine parseTransform(const std::string& text) {
    Affine result;
    std::size_t at = 0;
    while (true) {
        while (at < text.size() && (std::isspace(static_cast<unsigned char>(text[at])) || text[at] == ',')) {
            ++at;
        }
        if (at >= text.size()) break;
        const std::size_t open = text.find('(', at);
        const std::size_t close = open == std::string::npos ? open : text.find(')', open);
        if (close == std::string::npos) {
            throw SyntaxError("expected name(numbers) at character " + std::to_string(at + 1));
        }
        const std::string name = trimmed(text.substr(at, open - at));
        const std::vector<double> v = parseNumberList(text.substr(open + 1, close - open - 1));
        auto need = [&](std::size_t low, std::size_t high) {
            if (v.size() < low || v.size() > high) {
                throw SyntaxError(name + "() with " + std::to_string(v.size()) +
                                  " numbers: expected " + std::to_string(low) +
                                  (low == high ? "" : " to " + std::to_string(high)));
            }
        };
        Affine step;
        if (name == "matrix") {
            need(6, 6);
            step = {v[0], v[1], v[2], v[3], v[4], v[5]};
        } else if (name == "translate") {
            need(1, 2);
            step.e = v[0], step.f = v.size() > 1 ? v[1] : 0;
        } else if (name == "scale") {
            need(1, 2);
            step.a = v[0], step.d = v.size() > 1 ? v[1] : v[0];
        } else if (name == "rotate") {
            need(1, 3);
            if (v.size() == 2) need(1, 1);
            const double r = v[0] * kPi / 180;
            const Affine turn{std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0};
            if (v.size() == 3) {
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

std::vector<Declaration> parseDeclarations(const std::string& text) {
    std::vector<Declaration> out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(';', at);
        if (end == std::string::npos) end = text.size();
        const std::string item = text.substr(at, end - at);
        at = end + 1;
        const std::size_t colon = item.find(':');
        if (colon == std::string::npos) continue;
        Declaration d;
        d.property = trimmed(item.substr(0, colon));
        std::transform(d.property.begin(), d.property.end(), d.property.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        d.value = trimmed(item.substr(colon + 1));
        const std::size_t bang = d.value.find('!');
        if (bang != std::string::npos && trimmed(d.value.substr(bang + 1)) == "important") {
            d.important = true;
            d.value = trimmed(d.value.substr(0, bang));
        }
        if (!d.property.empty()) out.push_back(std::move(d));
    }
    return out;
}

std::optional<std::string> styleProperty(const std::string& style, const std::string& property) {
    std::optional<std::string> found;
    for (const Declaration& d : parseDeclarations(style)) {
        if (d.property == property) found = d.value;
    }
    return found;
}

// Section - Text
// ==============

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool equalsLower(const std::string& text, const char* lower) {
    if (text.size() != std::strlen(lower)) return false;
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (std::tolower(static_cast<unsigned char>(text[k])) != lower[k]) return false;
    }
    return true;
}

}  // namespace sorvel::svg
