// Paints of SVG shapes: colours in every form (currentColor through color),
// linear and radial gradients with their href inheritance, units, transform,
// spread and stops, and strokes with every property.
//
// Every gradient goes to the document in document units: its own transform,
// then the bounding box's unit square where its units are the bounding box,
// then the element's transform to the document. So a bounding-box gradient
// under a rotation or a skew is placed as SVG says, and the document's
// gradient never needs the art's bounds.
#include "SvgPaint.h"

#include "Colour.h"
#include "SvgBlending.h"
#include "SvgCascade.h"
#include "SvgPattern.h"
#include "SvgTransform.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>

namespace sorvel::svg {

namespace {

// The attributes a gradient takes from the ones its href names.
constexpr const char* kShared[] = {"gradientUnits", "gradientTransform", "spreadMethod"};
constexpr const char* kLinear[] = {"x1", "y1", "x2", "y2"};
constexpr const char* kRadial[] = {"cx", "cy", "r", "fx", "fy"};

// The cascade has checked the text, so what is no colour is none.
std::optional<Colour> colour(const Properties& own, const std::string& raw) {
    std::string text = trimmed(raw);
    if (equalsLower(text, "currentcolor")) {
        text = trimmed(property(own, "color"));
        if (equalsLower(text, "currentcolor")) text = "black";
    }
    return parseColourWithAlpha(text);
}

// A gradient's paint, its href inheritance followed.
harness::Paint gradient(Walk& walk, const pugi::xml_node& element, const Context& inner, const Box& ownBox);

harness::Paint paint(Walk& walk, const Properties& own, const std::string& name, const Context& inner,
                     const Box& ownBox) {
    std::string text = trimmed(property(own, name));
    harness::Paint result;
    if (text.rfind("url(", 0) == 0) {
        const pugi::xml_node target = walk.target(text);
        const std::string kind = target ? localName(target) : "";
        const std::size_t close = text.find(')');
        const std::string fallback = close == std::string::npos ? "" : trimmed(text.substr(close + 1));
        if (kind == "linearGradient" || kind == "radialGradient") {
            result = gradient(walk, target, inner, ownBox);
            text.clear();
        } else if (kind == "pattern") {
            result = patternPaint(walk, target, inner, ownBox);
            text.clear();
        } else {
            walk.warn("paint references",
                      "a fill or stroke that refers to no gradient or pattern takes its "
                      "fallback colour, or none");
            text = fallback.empty() ? "none" : fallback;
        }
    }
    if (!text.empty()) {
        const std::optional<Colour> c = colour(own, text);
        if (!c) return {};
        result = harness::Paint::solidColour(c->rgb, c->alpha);
    }
    result.opacity *= number(own, name + "-opacity");
    return result;
}

harness::Paint gradient(Walk& walk, const pugi::xml_node& element, const Context& inner, const Box& ownBox) {
    const std::string kind = localName(element);
    std::map<std::string, std::string> attributes;
    pugi::xml_node stopsFrom;
    std::set<const void*> seen;
    for (pugi::xml_node n = element; n && seen.insert(n.internal_object()).second;
         n = walk.referenced(n, "href")) {
        const std::string nKind = localName(n);
        if (nKind != "linearGradient" && nKind != "radialGradient") break;
        auto take = [&](const char* name) {
            if (!attributes.count(name) && n.attribute(name)) attributes[name] = n.attribute(name).value();
        };
        for (const char* name : kShared) take(name);
        if (nKind == kind) {
            if (kind == "linearGradient") {
                for (const char* name : kLinear) take(name);
            } else {
                for (const char* name : kRadial) take(name);
            }
        }
        if (!stopsFrom) {
            for (const pugi::xml_node& c : n.children()) {
                if (localName(c) == "stop") {
                    stopsFrom = n;
                    break;
                }
            }
        }
    }
    auto attribute = [&](const char* name, const std::string& otherwise) {
        const auto found = attributes.find(name);
        return found == attributes.end() ? otherwise : found->second;
    };

    harness::Gradient g;
    g.kind = kind == "linearGradient" ? harness::GradientKind::linear : harness::GradientKind::radial;
    const bool boundingBox = trimmed(attribute("gradientUnits", "")) != "userSpaceOnUse";
    // A bounding box of no width or height leaves the gradient nothing to span.
    if (boundingBox && (ownBox.empty || !(ownBox.width() > 0) || !(ownBox.height() > 0))) return {};
    // A coordinate, `otherwise` (in the gradient's units) where it is missing or malformed.
    auto coordinate = [&](const char* name, double otherwise, Axis axis) {
        const auto found = attributes.find(name);
        if (found == attributes.end()) return otherwise;
        try {
            if (boundingBox) {
                bool fraction = false;
                return parseLengthOrFraction(found->second, fraction);
            }
            return parseLength(found->second, inner.viewport, axis);
        } catch (const SyntaxError& e) {
            walk.recover(element, name, e.what(), "ignored");
        }
        return otherwise;
    };
    auto percent = [&](double p, Axis axis) { return boundingBox ? p : p * inner.viewport.along(axis); };
    if (g.kind == harness::GradientKind::linear) {
        g.x1 = coordinate("x1", 0, Axis::x), g.y1 = coordinate("y1", 0, Axis::y);
        g.x2 = coordinate("x2", percent(1, Axis::x), Axis::x), g.y2 = coordinate("y2", 0, Axis::y);
    } else {
        g.cx = coordinate("cx", percent(0.5, Axis::x), Axis::x);
        g.cy = coordinate("cy", percent(0.5, Axis::y), Axis::y);
        g.r = coordinate("r", percent(0.5, Axis::diagonal), Axis::diagonal);
        g.fx = coordinate("fx", g.cx, Axis::x);  // the focus defaults to the centre
        g.fy = coordinate("fy", g.cy, Axis::y);
        if (!(g.r > 0)) return {};  // SVG: a radius of zero paints the last stop's colour
    }
    const std::string spread = trimmed(attribute("spreadMethod", "pad"));
    g.spread = spread == "reflect"  ? harness::GradientSpread::reflect
               : spread == "repeat" ? harness::GradientSpread::repeat
                                    : harness::GradientSpread::pad;
    Affine own;
    try {
        own = parseTransform(attribute("gradientTransform", ""));
    } catch (const SyntaxError& e) {
        walk.recover(element, "gradientTransform", e.what(), "ignored");
    }
    Affine toUser = own;
    if (boundingBox) {
        toUser = own.then({ownBox.width(), 0, 0, ownBox.height(), ownBox.left, ownBox.top});
    }
    g.units = harness::GradientUnits::userSpace;
    g.transform = toUser.then(inner.ctm);

    // Stops: offsets clamped to 0 … 1 and never below the one before.
    double last = 0;
    if (stopsFrom) {
        for (const pugi::xml_node& stop : stopsFrom.children()) {
            if (stop.type() != pugi::node_element || localName(stop) != "stop") continue;
            const Properties props = cascade(walk, stop, {});
            harness::GradientStop s;
            bool fraction = false;
            double offset = 0;
            try {
                offset = parseLengthOrFraction(stop.attribute("offset").as_string("0"), fraction);
            } catch (const SyntaxError& e) {
                walk.recover(stop, "offset", e.what(), "taken as 0");
            }
            s.offset = last = std::max(last, std::clamp(offset, 0.0, 1.0));
            const std::optional<Colour> c = colour(props, property(props, "stop-color"));
            const Colour stopColour = c ? *c : Colour{{0, 0, 0}, 0};
            s.colour = stopColour.rgb;
            s.opacity = stopColour.alpha * number(props, "stop-opacity");
            g.stops.push_back(s);
        }
    }
    if (g.stops.empty()) return {};
    if (g.stops.size() == 1) return harness::Paint::solidColour(g.stops[0].colour, g.stops[0].opacity);
    harness::Paint p;
    p.kind = harness::PaintKind::gradient;
    p.gradient = std::move(g);
    return p;
}

// Whether `m` turns a circle into an ellipse: its columns differ in length
// or are not at right angles (to a millionth).
bool stretches(const Affine& m) {
    const double across = m.a * m.c + m.b * m.d;
    const double first = m.a * m.a + m.b * m.b;
    const double second = m.c * m.c + m.d * m.d;
    const double tolerance = 1e-6 * std::max(first, second);
    return std::fabs(first - second) > tolerance || std::fabs(across) > tolerance;
}

harness::StrokeStyle strokeStyle(const Properties& own, const Context& inner) {
    // Under a rotation or a uniform scale, widths and dashes scale with the
    // transform's mean scale, √|det|. A transform that stretches one way more
    // than another keeps them in user units and gives the stroke its pen.
    const Affine& ctm = inner.ctm;
    const double det = ctm.a * ctm.d - ctm.b * ctm.c;
    const bool pen = std::isfinite(det) && det != 0 && stretches(ctm);
    const double scale = pen ? 1.0 : meanScale(ctm);
    // The cascade has checked these lengths.
    auto lengthOf = [&](const std::string&, const std::string& text) {
        try {
            return parseLength(text, inner.viewport, Axis::diagonal);
        } catch (const SyntaxError&) {
            return 0.0;
        }
    };
    harness::StrokeStyle s;
    s.width = lengthOf("stroke-width", property(own, "stroke-width")) * scale;
    const std::string join = trimmed(property(own, "stroke-linejoin"));
    s.join = join == "round"   ? harness::LineJoin::round
             : join == "bevel" ? harness::LineJoin::bevel
                               : harness::LineJoin::miter;
    const std::string cap = trimmed(property(own, "stroke-linecap"));
    s.cap = cap == "round"    ? harness::LineCap::round
            : cap == "square" ? harness::LineCap::square
                              : harness::LineCap::butt;
    const double limit = std::strtod(property(own, "stroke-miterlimit").c_str(), nullptr);
    s.miterLimit = limit >= 1 && std::isfinite(limit) ? limit : 4;
    const std::string dashes = trimmed(property(own, "stroke-dasharray"));
    if (!dashes.empty() && dashes != "none") {
        std::string item;
        std::vector<double> list;
        bool valid = true;
        double sum = 0;
        for (std::size_t k = 0; k <= dashes.size(); ++k) {
            const char c = k < dashes.size() ? dashes[k] : ',';
            if (c == ',' || std::isspace(static_cast<unsigned char>(c))) {
                if (!item.empty()) {
                    const double v = lengthOf("stroke-dasharray", item) * scale;
                    valid = valid && v >= 0;
                    sum += v;
                    list.push_back(v);
                }
                item.clear();
            } else {
                item += c;
            }
        }
        // A negative length or a sum of zero draws the stroke solid; an odd
        // list is repeated to make it even.
        if (valid && sum > 0) {
            if (list.size() % 2 == 1) list.insert(list.end(), list.begin(), list.end());
            s.dashes = std::move(list);
            s.dashOffset = lengthOf("stroke-dashoffset", property(own, "stroke-dashoffset")) * scale;
        }
    }
    if (pen) s.pen = {{ctm.a, ctm.b, ctm.c, ctm.d}};
    return s;
}

}  // namespace

harness::ArtStyle artStyle(Walk& walk, const Properties& own, const Context& inner, const Box& ownBox) {
    harness::ArtStyle style;
    style.fill = paint(walk, own, "fill", inner, ownBox);
    style.fillRule = trimmed(property(own, "fill-rule")) == "evenodd" ? harness::FillRule::evenOdd
                                                                      : harness::FillRule::nonZero;
    style.stroke = paint(walk, own, "stroke", inner, ownBox);
    if (style.stroke.kind != harness::PaintKind::none) {
        style.strokeStyle = strokeStyle(own, inner);
        if (!(style.strokeStyle.width > 0)) style.stroke = {};
    }
    const std::array<int, 3> order = paintOrder(own);
    const auto place = [&](int part) { return std::find(order.begin(), order.end(), part) - order.begin(); };
    if (place(1) < place(0)) style.order = harness::PaintOrder::strokeFirst;
    // Both ask for speed over smooth edges, and renderers draw both unsmoothed.
    const std::string rendering = trimmed(property(own, "shape-rendering"));
    style.crispEdges = rendering == "crispEdges" || rendering == "optimizeSpeed";
    // Hidden shapes, and paints of no opacity, paint nothing.
    const std::string visibility = trimmed(property(own, "visibility"));
    for (harness::Paint* p : {&style.fill, &style.stroke}) {
        if (visibility == "hidden" || visibility == "collapse" || !(p->opacity > 0)) *p = {};
    }
    return style;
}

}  // namespace sorvel::svg
