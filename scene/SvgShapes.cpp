// The shapes of SVG as subpaths in their user space, and as the path arts of
// the document: one path per subpath, gathered into one compound path when
// the shape paints; and the per-path profiles of the scene's own attributes.
#include "SvgShapes.h"

#include "SvgBlending.h"
#include "SvgCascade.h"
#include "SvgMarker.h"
#include "SvgPaint.h"
#include "SvgTransform.h"

#include "document/PathGeometry.h"

#include <array>
#include <cmath>

namespace sorvel::svg {

namespace {

// The scene's own profile attributes of a path of `n` anchors.
void readProfiles(Walk& walk, const pugi::xml_node& node, ScenePath& path, std::size_t n) {
    auto named = [&](const char* name) { return node.attribute((walk.prefix + name).c_str()); };
    if (auto a = named("falloff-a")) path.falloffA = quantity(walk, node, a, n);
    if (auto a = named("falloff-b")) path.falloffB = quantity(walk, node, a, n);
    if (auto a = named("value")) path.pathValue = quantity(walk, node, a, n);
}

}  // namespace

// Section - Shapes
// ================

double length(Walk& walk, const pugi::xml_node& node, const char* name, const Viewport& viewport, Axis axis,
              double otherwise) {
    const pugi::xml_attribute a = node.attribute(name);
    if (!a || std::string(a.value()) == "auto") return otherwise;
    try {
        return parseLength(a.value(), viewport, axis);
    } catch (const SyntaxError& e) {
        // As if not given: a shape's missing size is 0, which leaves it undrawn.
        const std::string kind = localName(node), attribute = name;
        const bool size = (kind == "rect" && (attribute == "width" || attribute == "height")) ||
                          (kind == "circle" && attribute == "r");
        walk.recover(node, name, e.what(),
                     size             ? "the <" + kind + "> is not drawn"
                     : otherwise == 0 ? "taken as 0"
                                      : "ignored");
    }
    return otherwise;
}

std::vector<Subpath> geometry(Walk& walk, const pugi::xml_node& node, const std::string& kind,
                              const Viewport& v) {
    std::vector<Subpath> subpaths;
    auto point = [](double x, double y) {
        const PathPoint p{static_cast<float>(x), static_cast<float>(y)};
        return PathSegment{p, p, p, 0};
    };
    auto lengthOf = [&](const char* name, Axis axis, double otherwise = 0) {
        return length(walk, node, name, v, axis, otherwise);
    };
    try {
        if (kind == "path") {
            PathData data = parsePathData(node.attribute("d").as_string(), walk.anchorsLeft());
            subpaths = std::move(data.subpaths);
            if (!data.error.empty()) {
                walk.recover(node, "d", data.error, subpaths.empty() ? "not drawn" : "drawn up to there");
            }
        } else if (kind == "rect") {
            const double w = lengthOf("width", Axis::x), h = lengthOf("height", Axis::y);
            if (!(w > 0) || !(h > 0)) return {};
            const double rx = lengthOf("rx", Axis::x, -1), ry = lengthOf("ry", Axis::y, -1);
            subpaths.push_back(rectangle(lengthOf("x", Axis::x), lengthOf("y", Axis::y), w, h,
                                         rx < 0 ? std::fmax(ry, 0) : rx, ry < 0 ? std::fmax(rx, 0) : ry));
        } else if (kind == "circle") {
            const double r = lengthOf("r", Axis::diagonal);
            if (!(r > 0)) return {};
            subpaths.push_back(ellipse(lengthOf("cx", Axis::x), lengthOf("cy", Axis::y), r, r));
        } else if (kind == "ellipse") {
            double rx = lengthOf("rx", Axis::x, -1), ry = lengthOf("ry", Axis::y, -1);
            if (rx < 0) rx = ry;  // auto: the other radius
            if (ry < 0) ry = rx;
            if (!(rx > 0) || !(ry > 0)) return {};
            subpaths.push_back(ellipse(lengthOf("cx", Axis::x), lengthOf("cy", Axis::y), rx, ry));
        } else if (kind == "line") {
            Subpath s;
            s.anchors = {point(lengthOf("x1", Axis::x), lengthOf("y1", Axis::y)),
                         point(lengthOf("x2", Axis::x), lengthOf("y2", Axis::y))};
            subpaths.push_back(s);
        } else {
            // Drawn up to an error, as path data is; an odd count drops the last number.
            NumberList list = readNumberList(node.attribute("points").as_string());
            std::vector<double>& n = list.numbers;
            if (n.size() % 2 != 0) {
                n.pop_back();
                if (list.error.empty()) list.error = "expected pairs of numbers, got an odd count";
            }
            if (!list.error.empty()) {
                walk.recover(node, "points", list.error, n.empty() ? "not drawn" : "drawn up to there");
            }
            if (n.size() / 2 > kMaxAnchorsPerPath) {
                walk.fail(node, "points",
                          std::to_string(n.size() / 2) +
                              " points, more than a path's 16-bit segment count holds (32767)");
            }
            Subpath s;
            s.closed = kind == "polygon";
            for (std::size_t k = 0; k + 1 < n.size(); k += 2) s.anchors.push_back(point(n[k], n[k + 1]));
            subpaths.push_back(s);
        }
    } catch (const LimitError& e) {
        walk.fail(node, "d", e.what());
    }
    std::size_t count = 0;
    for (const Subpath& s : subpaths) count += s.anchors.size();
    walk.countAnchors(node, count);
    return subpaths;
}

bool addShape(Walk& walk, const pugi::xml_node& node, const std::string& kind, const Properties& own,
              const Context& inner, std::vector<ArtHandle>& out, Box& box) {
    std::vector<Subpath> subpaths = geometry(walk, node, kind, inner.viewport);
    std::vector<ArtHandle> markers;
    if (!subpaths.empty() && !inner.hidden && hasMarkers(kind, own)) {
        addMarkers(walk, kind, own, inner, subpaths, markers);
    }
    return addOutline(walk, node, std::move(subpaths), own, inner, out, box, markers);
}

bool addOutline(Walk& walk, const pugi::xml_node& node, std::vector<Subpath> subpaths, const Properties& own,
                const Context& inner, std::vector<ArtHandle>& out, Box& box,
                const std::vector<ArtHandle>& markers) {
    for (const Subpath& s : subpaths) {
        GridBounds b{};
        if (harness::tightPathBounds(s.anchors, s.closed, b)) {
            box.add(b.left, b.bottom);
            box.add(b.right, b.top);
        }
    }
    if (subpaths.empty()) return false;
    harness::ArtStyle style = artStyle(walk, own, inner, box);
    const bool fills = style.fill.kind != harness::PaintKind::none;
    const bool strokes = style.stroke.kind != harness::PaintKind::none;
    const bool paints = !inner.hidden && (fills || strokes);
    // Markers go on after the shape, or under it when paint-order puts
    // them before both its paints.
    const bool markersFirst = paintOrder(own)[0] == 2;
    auto finish = [&](ArtHandle shape) {
        if (markersFirst) out.insert(out.end(), markers.begin(), markers.end());
        if (shape) out.push_back(shape);
        if (!markersFirst) out.insert(out.end(), markers.begin(), markers.end());
    };
    // A shape of only a fill or only a stroke takes its opacity in that
    // paint; one of both needs a group, or the stroke would show the fill
    // through it, and so do markers.
    bool folded = false;
    const double opacity = number(own, "opacity");
    if (opacity < 1 && !(fills && strokes) && markers.empty()) {
        style.fill.opacity *= opacity;
        style.stroke.opacity *= opacity;
        folded = true;
    }
    for (Subpath& s : subpaths) transform(s, inner.ctm);
    if (!inner.listed) {
        finish(paints ? pathArts(walk, std::move(subpaths), style) : nullptr);
        return folded;
    }
    // Every subpath is a path of the scene; those of a painting shape are
    // also filled and stroked together as one compound path.
    std::vector<ArtHandle> parts;
    const bool single = subpaths.size() == 1;
    for (Subpath& s : subpaths) {
        ScenePath path;
        path.origin = walk.where(node);
        path.paints = paints;
        readProfiles(walk, node, path, s.anchors.size());
        path.art = walk.document.addPath(std::move(s.anchors), s.closed,
                                         single && paints ? style : harness::ArtStyle{});
        parts.push_back(path.art);
        walk.scene.paths.push_back(std::move(path));
    }
    finish(!paints ? nullptr : single ? parts[0] : walk.document.addCompoundPath(std::move(parts), style));
    return folded;
}

ArtHandle pathArts(Walk& walk, std::vector<Subpath> subpaths, const harness::ArtStyle& style) {
    if (subpaths.size() == 1) {
        return walk.document.addPath(std::move(subpaths[0].anchors), subpaths[0].closed, style);
    }
    std::vector<ArtHandle> parts;
    for (Subpath& s : subpaths) {
        parts.push_back(walk.document.addPath(std::move(s.anchors), s.closed, harness::ArtStyle{}));
    }
    return walk.document.addCompoundPath(std::move(parts), style);
}

ArtHandle rectangleArt(Walk& walk, double x, double y, double width, double height, const Affine& ctm) {
    Subpath s = rectangle(x, y, width, height, 0, 0);
    transform(s, ctm);
    harness::ArtStyle style = harness::ArtStyle::filled({});
    return walk.document.addPath(std::move(s.anchors), true, style);
}

// Section - Profiles
// ==================

Quantity quantity(Walk& walk, const pugi::xml_node& node, const pugi::xml_attribute& a, std::size_t anchors) {
    const std::string text = a.value();
    std::vector<AnchorValues> entries;
    try {
        std::size_t at = 0;
        while (at <= text.size()) {
            std::size_t end = text.find(';', at);
            if (end == std::string::npos) end = text.size();
            const std::vector<double> v = parseNumberList(text.substr(at, end - at));
            if (v.size() == 1) {
                entries.push_back({float(v[0]), float(v[0]), float(v[0])});
            } else if (v.size() == 3) {
                entries.push_back({float(v[0]), float(v[1]), float(v[2])});
            } else {
                throw SyntaxError("expected v or first,second,third in entry " +
                                  std::to_string(entries.size() + 1));
            }
            at = end + 1;
        }
    } catch (const SyntaxError& e) {
        walk.fail(node, a.name(), e.what());
    }
    if (entries.size() == 1 && text.find(';') == std::string::npos) return Quantity{entries[0].second, {}};
    if (anchors == 0 || entries.size() != anchors) {
        walk.fail(node, a.name(),
                  "expected one entry per anchor (" + std::to_string(anchors) + "), got " +
                      std::to_string(entries.size()));
    }
    return Quantity{0, std::move(entries)};
}

}  // namespace sorvel::svg
