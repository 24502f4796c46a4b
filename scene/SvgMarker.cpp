/*
 * Draws a marker's content once for each vertex it applies to. addMarkers turns the subpaths into
 * one flat vertex list with verticesOf, then for start, mid and end in turn resolves the
 * reference, settles the angle and calls drawMarker. That function builds the transform from
 * marker content to document, walks the marker's children through it and appends their arts,
 * clipped unless overflow lets them show. A marker found in walk.drawing is skipped, which keeps a
 * marker from recursing into itself.
 */
#include "SvgMarker.h"

#include "SvgCascade.h"
#include "SvgShapes.h"
#include "SvgUse.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace sorvel::svg {

namespace {

constexpr double kPi = 3.14159265358979323846;
// The order matters: addMarkers uses the index (0 start, 1 mid, 2 end) to pick the vertices and to
// reverse the start alone.
constexpr const char* kPlaces[] = {"marker-start", "marker-mid", "marker-end"};

bool takesMarkers(const std::string& kind) {
    return kind == "path" || kind == "line" || kind == "polyline" || kind == "polygon";
}

// A vertex of the path data: where it is, and the directions (angles, or
// none for a segment of no length) the path comes in and goes out.
struct Vertex {
    double x = 0, y = 0;
    std::optional<double> in, out;
};

std::optional<double> direction(PathPoint from, PathPoint to) {
    const double dx = double{to.x} - from.x, dy = double{to.y} - from.y;
    // atan2(0, 0) would give 0, a false direction to the right, so coinciding points yield none
    // and firstOf can try the next pair.
    if (dx == 0 && dy == 0) return std::nullopt;
    return std::atan2(dy, dx);
}

// The first of the directions that has a length.
std::optional<double> firstOf(std::initializer_list<std::optional<double>> directions) {
    for (const std::optional<double>& d : directions) {
        if (d) return d;
    }
    return std::nullopt;
}

// One list serves all subpaths, so start and end markers fall on the whole path's first and last
// vertices, and the ends of subpaths in between get mid markers. An open subpath of n anchors
// gives n vertices, a closed one of two or more gives n + 1, less the anchors listed in arcCuts.
std::vector<Vertex> verticesOf(const std::vector<Subpath>& subpaths) {
    std::vector<Vertex> vertices;
    for (const Subpath& s : subpaths) {
        const std::vector<PathSegment>& a = s.anchors;
        const std::size_t n = a.size();
        // Into anchor k from the one before it, and out of k to the next.
        auto into = [&](std::size_t k, std::size_t from) {
            // The anchor's own handle gives the tangent. Where it lies on the anchor, the other
            // end's handle and then the other anchor decide, so there is no direction just when
            // all of these coincide with the anchor.
            return firstOf({direction(a[k].inHandle, a[k].anchor), direction(a[from].outHandle, a[k].anchor),
                            direction(a[from].anchor, a[k].anchor)});
        };
        auto outOf = [&](std::size_t k, std::size_t to) {
            return firstOf({direction(a[k].anchor, a[k].outHandle), direction(a[k].anchor, a[to].inHandle),
                            direction(a[k].anchor, a[to].anchor)});
        };
        for (std::size_t k = 0; k < n; ++k) {
            // Anchors in arcCuts get no vertex but still count as neighbours when directions are
            // taken. The binary search needs the list in ascending order.
            if (std::binary_search(s.arcCuts.begin(), s.arcCuts.end(), k)) continue;
            Vertex v{a[k].anchor.x, a[k].anchor.y, std::nullopt, std::nullopt};
            if (k > 0)
                v.in = into(k, k - 1);
            else if (s.closed && n > 1)
                v.in = into(0, n - 1);
            if (k + 1 < n)
                v.out = outOf(k, k + 1);
            else if (s.closed && n > 1)
                v.out = outOf(k, 0);
            vertices.push_back(v);
        }
        // A closed subpath ends where it began, coming in by its closing segment.
        if (s.closed && n > 1) {
            Vertex end{a[0].anchor.x, a[0].anchor.y, into(0, n - 1), outOf(0, 1)};
            vertices.push_back(end);
        }
    }
    return vertices;
}

// The angle halfway between coming in and going out.
double bisected(const Vertex& v) {
    if (!v.in && !v.out) return 0;
    if (!v.in) return *v.out;
    if (!v.out) return *v.in;
    // Brings the turn into (-π, π] so that the bisector lies on the shorter side: in at 170° and
    // out at -170° differ by -340°, which becomes 20°, and the result is 180° rather than 0°.
    double turn = *v.out - *v.in;
    while (turn > kPi) turn -= 2 * kPi;
    while (turn <= -kPi) turn += 2 * kPi;
    return *v.in + turn / 2;
}

double numberAttribute(Walk& walk, const pugi::xml_node& marker, const char* name, double otherwise,
                       const Viewport& viewport, Axis axis) {
    const pugi::xml_attribute a = marker.attribute(name);
    if (!a) return otherwise;
    try {
        return parseLength(a.value(), viewport, axis);
    } catch (const SyntaxError& e) {
        walk.recover(marker, name, e.what(), "ignored");
    }
    return otherwise;
}

// One marker drawn at one vertex turned by `angle` (radians, y down).
void drawMarker(Walk& walk, const pugi::xml_node& marker, const Context& inner, double strokeWidth, double x,
                double y, double angle, std::vector<ArtHandle>& out) {
    const Viewport& v = inner.viewport;
    const double width = numberAttribute(walk, marker, "markerWidth", 3, v, Axis::x);
    const double height = numberAttribute(walk, marker, "markerHeight", 3, v, Axis::y);
    if (!(width > 0) || !(height > 0)) return;
    Affine content;  // the marker's content to its viewport
    Context drawn;
    drawn.viewport = {width, height};
    if (const pugi::xml_attribute a = marker.attribute("viewBox")) {
        std::optional<ViewBox> box;
        try {
            box = parseViewBox(a.value());
        } catch (const SyntaxError& e) {
            walk.recover(marker, "viewBox", e.what(), "ignored");
        }
        if (box && !hasArea(*box)) return;
        if (box) {
            content = viewBoxMapping(walk, marker, *box, width, height);
            // With a viewBox, percentages in refX, refY and the content refer to its size, so the
            // reference point is read after this.
            drawn.viewport = {box->width, box->height};
        }
    }
    const double refX = numberAttribute(walk, marker, "refX", 0, drawn.viewport, Axis::x);
    const double refY = numberAttribute(walk, marker, "refY", 0, drawn.viewport, Axis::y);
    // refX and refY are in content units while place starts from viewport units, so the point goes
    // through the viewBox mapping first.
    const PathPoint ref = content.apply(PathPoint{static_cast<float>(refX), static_cast<float>(refY)});
    const bool scaled = trimmed(marker.attribute("markerUnits").value()) != "userSpaceOnUse";
    const double s = scaled ? strokeWidth : 1;
    // The steps of place run in order: ref to the origin, scale, turn, then move to the vertex, so
    // scaling and turning leave ref on the vertex. With ref at (1.5, 1.5), s = 2 and no turn, the
    // viewport's corner lands at (x - 3, y - 3).
    const double c = std::cos(angle), sn = std::sin(angle);
    // The viewport (from 0, 0, ref on the vertex) into the shape's user space.
    const Affine place = Affine{1, 0, 0, 1, -double{ref.x}, -double{ref.y}}
                             .then(Affine{s, 0, 0, s, 0, 0})
                             .then(Affine{c, sn, -sn, c, x, y});
    drawn.ctm = content.then(place).then(inner.ctm);
    drawn.depth = inner.depth;
    drawn.listed = inner.listed;
    drawn.properties = cascade(walk, marker, {});
    std::vector<ArtHandle> arts;
    Box box;
    {
        const DrawnThrough through(walk, marker);
        walkChildren(walk, marker, drawn, arts, box);
    }
    if (arts.empty()) return;
    const std::string overflow = trimmed(property(drawn.properties, "overflow"));
    if (overflow == "visible" || overflow == "auto") {
        out.insert(out.end(), arts.begin(), arts.end());
        return;
    }
    harness::GroupArt group;
    group.children = std::move(arts);
    // The clip is the marker's viewport, so its rectangle goes through place but not through
    // content, which starts from viewBox units.
    group.clip = rectangleArt(walk, 0, 0, width, height, place.then(inner.ctm));
    out.push_back(walk.document.addGroup(std::move(group)));
}

}  // namespace

bool hasMarkers(const std::string& kind, const Properties& own) {
    if (!takesMarkers(kind)) return false;
    for (const char* place : kPlaces) {
        const std::string text = trimmed(property(own, place));
        // True means just that a property is set; addMarkers can still draw nothing, for instance
        // when the reference names no marker.
        if (!text.empty() && text != "none") return true;
    }
    return false;
}

void addMarkers(Walk& walk, const std::string& kind, const Properties& own, const Context& inner,
                const std::vector<Subpath>& subpaths, std::vector<ArtHandle>& out) {
    if (!takesMarkers(kind)) return;
    const std::vector<Vertex> vertices = verticesOf(subpaths);
    if (vertices.empty()) return;
    double strokeWidth = 1;
    try {
        strokeWidth = parseLength(property(own, "stroke-width"), inner.viewport, Axis::diagonal);
    } catch (const SyntaxError&) {
    }
    for (int place = 0; place < 3; ++place) {
        const std::string text = trimmed(property(own, kPlaces[place]));
        if (text.empty() || text == "none") continue;
        const pugi::xml_node marker = walk.target(text);
        if (!marker || localName(marker) != "marker") {
            walk.warn("marker references", "a marker property that names no <marker> draws none");
            continue;
        }
        // A marker drawn inside its own content draws nothing there.
        if (walk.drawing.count(marker.internal_object())) continue;
        const std::string orient = trimmed(marker.attribute("orient").value());
        std::optional<double> fixed;
        if (orient != "auto" && orient != "auto-start-reverse") {
            // A missing orient stays at 0. "90" and "90deg" both give about 1.571; "0.25turn" is
            // reported and taken as 0.
            fixed = 0;
            if (!orient.empty()) {
                char* end = nullptr;
                const double degrees = std::strtod(orient.c_str(), &end);
                const std::string unit = trimmed(end);
                if (end == orient.c_str() || !std::isfinite(degrees) || !(unit.empty() || unit == "deg")) {
                    walk.recover(marker, "orient",
                                 "expected auto, auto-start-reverse or an angle, got '" + orient + "'",
                                 "taken as 0");
                } else {
                    fixed = degrees * kPi / 180;
                }
            }
        }
        // Half-open ranges into the vertex list: with 5 vertices, start takes 0, mid 1 to 3 and
        // end 4. A single vertex gets both a start and an end marker, and mid's range from 1 to 0
        // is empty. The early return for no vertices keeps size() - 1 from wrapping.
        const std::size_t first = place == 0 ? 0 : place == 1 ? 1 : vertices.size() - 1;
        const std::size_t last = place == 0 ? 1 : place == 1 ? vertices.size() - 1 : vertices.size();
        for (std::size_t k = first; k < last && k < vertices.size(); ++k) {
            const Vertex& v = vertices[k];
            double angle = 0;
            if (fixed) {
                angle = *fixed;
            } else {
                // A vertex of a closed subpath has both directions, any
                // other end only one: bisected gives whichever it has.
                angle = bisected(v);
                if (place == 0 && orient == "auto-start-reverse") angle += kPi;
            }
            drawMarker(walk, marker, inner, strokeWidth, v.x, v.y, angle, out);
        }
    }
}

}  // namespace sorvel::svg
