#include "ColourCurves.h"

#include <cmath>

namespace sorvel {

namespace {

// Chords a cubic segment is cut into: finer than a pixel at the sizes the
// colour set draws, and the same on every platform (fixed, not adaptive).
constexpr int kChordsPerSegment = 32;

struct Point {
    double x, y;
};

Point cubicAt(const PathPoint& p0, const PathPoint& p1, const PathPoint& p2, const PathPoint& p3, double t) {
    const double u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

// The path as a polyline, points that repeat the one before left out, and
// where each anchor lies on it: anchor k at points[anchorAt[k]] (for a closed
// path, index points.size() is the first point again, reached by the closing chord).
struct Polyline {
    std::vector<Point> points;
    std::vector<std::size_t> anchorAt;
};

Polyline polylineOf(const harness::PathArt& art) {
    Polyline line;
    std::vector<Point>& points = line.points;
    const std::vector<PathSegment>& s = art.segments;
    const std::size_t n = s.size();
    auto add = [&](Point p) {
        if (points.empty() || points.back().x != p.x || points.back().y != p.y) points.push_back(p);
    };
    if (n > 0) add({s[0].anchor.x, s[0].anchor.y});
    if (n > 0) line.anchorAt.push_back(0);
    const std::size_t segments = art.closed ? n : n - 1;
    for (std::size_t k = 0; n > 0 && k < segments; ++k) {
        const PathSegment& a = s[k];
        const PathSegment& b = s[(k + 1) % n];
        for (int j = 1; j <= kChordsPerSegment; ++j) {
            add(cubicAt(a.anchor, a.outHandle, b.inHandle, b.anchor, double(j) / kChordsPerSegment));
        }
        if (k + 1 < n) line.anchorAt.push_back(points.size() - 1);
    }
    if (art.closed && points.size() > 1 && points.front().x == points.back().x &&
        points.front().y == points.back().y) {
        points.pop_back();
    }
    return line;
}

// The polyline moved `offset` along its normals (−dy, dx): each point along
// the direction from the point before it to the point after it.
std::vector<PathSegment> offsetOf(const std::vector<Point>& points, bool closed, double offset) {
    const std::size_t n = points.size();
    std::vector<PathSegment> out;
    out.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
        const Point& before = k > 0 ? points[k - 1] : closed ? points[n - 1] : points[k];
        const Point& after = k + 1 < n ? points[k + 1] : closed ? points[0] : points[k];
        const double dx = after.x - before.x, dy = after.y - before.y;
        const double length = std::hypot(dx, dy);
        const double nx = length > 0 ? -dy / length : 0, ny = length > 0 ? dx / length : 0;
        const PathPoint p{static_cast<float>(points[k].x + offset * nx),
                          static_cast<float>(points[k].y + offset * ny)};
        out.push_back({p, p, p, 0});
    }
    return out;
}

ArtHandle addStroke(harness::Document& document, std::vector<PathSegment> line, bool closed,
                    harness::Rgb colour, double width) {
    harness::ArtStyle style;
    style.stroke = harness::Paint::solidColour(colour);
    style.strokeStyle.width = width;
    style.strokeStyle.join = harness::LineJoin::round;
    style.strokeStyle.cap = harness::LineCap::butt;
    // Unsmoothed, so that every pixel the colour set keeps is the side's own
    // colour, none mixed with the background at an edge.
    style.crispEdges = true;
    return document.addPath(std::move(line), closed, style);
}

// Section - Colours along a side
// ===============================

harness::Rgb blend(harness::Rgb a, harness::Rgb b, double t) {
    auto channel = [t](uint8_t from, uint8_t to) {
        return static_cast<uint8_t>(std::lround(from + (double(to) - double(from)) * t));
    };
    return {channel(a.red, b.red), channel(a.green, b.green), channel(a.blue, b.blue)};
}

// A side's colour at a length along the path, from the anchors that have
// one: blended between the two around it, held past the last at an open
// path's ends, blended across the closing point of a closed one.
class ColourAlong {
public:
    ColourAlong(const std::vector<std::optional<harness::Rgb>>& colours, const std::vector<double>& anchorLength,
                bool closed, double length)
        : closed_(closed), length_(length) {
        for (std::size_t k = 0; k < colours.size() && k < anchorLength.size(); ++k) {
            if (colours[k]) stops_.push_back({anchorLength[k], *colours[k]});
        }
    }

    bool empty() const { return stops_.empty(); }

    harness::Rgb at(double s) const {
        const Stop& first = stops_.front();
        const Stop& last = stops_.back();
        if (s >= first.length && s < last.length) {
            std::size_t k = 0;
            while (stops_[k + 1].length <= s) ++k;
            return between(stops_[k], stops_[k + 1], s - stops_[k].length, 0);
        }
        if (!closed_ || stops_.size() == 1) return s < first.length ? first.colour : last.colour;
        // Around the closing point: from the last stop on through the first.
        return between(last, first, s >= last.length ? s - last.length : s + length_ - last.length, length_);
    }

private:
    struct Stop {
        double length;
        harness::Rgb colour;
    };
    // The blend `along` past `from` toward `to`, `to` lying `wrap` further on.
    static harness::Rgb between(const Stop& from, const Stop& to, double along, double wrap) {
        const double span = to.length + wrap - from.length;
        return span > 0 ? blend(from.colour, to.colour, along / span) : from.colour;
    }
    bool closed_;
    double length_;
    std::vector<Stop> stops_;
};

// One side's strokes: the whole offset line in one colour, or pieces of it
// of one colour each, in order along the path. A piece reaches one chord
// into the next, which is drawn over it: the round join inside the piece
// fills the wedge a butt end would leave on the outside of a bend.
void addSide(harness::Document& document, const Polyline& line, bool closed, const SideColours& colours,
             double offset, double width, std::vector<ArtHandle>& artwork) {
    const std::vector<PathSegment> offsetLine = offsetOf(line.points, closed, offset);
    const std::size_t n = line.points.size();
    // Length along the path at each point, and once more at the closing point.
    std::vector<double> along(n + 1, 0.0);
    for (std::size_t k = 1; k <= n; ++k) {
        const Point& a = line.points[k - 1];
        const Point& b = line.points[k % n];
        along[k] = along[k - 1] + (k < n || closed ? std::hypot(b.x - a.x, b.y - a.y) : 0.0);
    }
    std::vector<double> anchorLength;
    for (const std::size_t at : line.anchorAt) anchorLength.push_back(along[at]);
    const ColourAlong colourAlong(colours.anchors, anchorLength, closed, along[n]);
    if (colourAlong.empty()) {
        if (colours.path) artwork.push_back(addStroke(document, offsetLine, closed, *colours.path, width));
        return;
    }
    // Each chord's colour, at its middle.
    const std::size_t chords = closed ? n : n - 1;
    std::vector<harness::Rgb> chordColour;
    for (std::size_t c = 0; c < chords; ++c) chordColour.push_back(colourAlong.at((along[c] + along[c + 1]) / 2));
    auto same = [](harness::Rgb a, harness::Rgb b) {
        return a.red == b.red && a.green == b.green && a.blue == b.blue;
    };
    bool one = true;
    for (const harness::Rgb& c : chordColour) one = one && same(c, chordColour.front());
    if (one) {
        artwork.push_back(addStroke(document, offsetLine, closed, chordColour.front(), width));
        return;
    }
    for (std::size_t first = 0; first < chords;) {
        std::size_t end = first + 1;
        while (end < chords && same(chordColour[end], chordColour[first])) ++end;
        // Points first .. end, and one more into the next piece where there is one.
        const std::size_t last = end + (closed || end + 1 < n ? 1 : 0);
        std::vector<PathSegment> piece;
        for (std::size_t k = first; k <= last; ++k) piece.push_back(offsetLine[k % n]);
        artwork.push_back(addStroke(document, std::move(piece), false, chordColour[first], width));
        first = end;
    }
}

}  // namespace

bool SideColours::any() const {
    if (path) return true;
    for (const auto& c : anchors) {
        if (c) return true;
    }
    return false;
}

void addColourStrokes(harness::Document& document, ArtHandle path, const SideColours& sideA,
                      const SideColours& sideB, double width, std::vector<ArtHandle>& artwork) {
    const harness::PathArt* art = document.pathArt(path);
    if (!art || !(width > 0)) return;
    const bool closed = art->closed;
    const Polyline line = polylineOf(*art);
    if (line.points.size() < 2) return;
    // Side A's stroke reaches a quarter of its width over the path, under
    // side B's: the two meet without a gap for the background to show in.
    addSide(document, line, closed, sideA, 0.375 * width, 1.25 * width, artwork);
    addSide(document, line, closed, sideB, -0.5 * width, width, artwork);
}

void addFrame(harness::Document& document, const GridBounds& b, std::vector<ArtHandle>& artwork) {
    std::vector<PathSegment> corners;
    for (const PathPoint p : {PathPoint{b.left, b.bottom}, PathPoint{b.right, b.bottom},
                              PathPoint{b.right, b.top}, PathPoint{b.left, b.top}}) {
        corners.push_back({p, p, p, 0});
    }
    harness::ArtStyle unpainted;
    unpainted.fill = harness::Paint{};
    artwork.push_back(document.addPath(std::move(corners), true, unpainted));
}

}  // namespace sorvel
