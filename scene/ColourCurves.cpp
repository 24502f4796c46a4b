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

// The path as a polyline, points that repeat the one before left out.
std::vector<Point> polylineOf(const harness::PathArt& art) {
    std::vector<Point> points;
    const std::vector<PathSegment>& s = art.segments;
    const std::size_t n = s.size();
    auto add = [&](Point p) {
        if (points.empty() || points.back().x != p.x || points.back().y != p.y) points.push_back(p);
    };
    if (n > 0) add({s[0].anchor.x, s[0].anchor.y});
    const std::size_t segments = art.closed ? n : n - 1;
    for (std::size_t k = 0; n > 0 && k < segments; ++k) {
        const PathSegment& a = s[k];
        const PathSegment& b = s[(k + 1) % n];
        for (int j = 1; j <= kChordsPerSegment; ++j) {
            add(cubicAt(a.anchor, a.outHandle, b.inHandle, b.anchor, double(j) / kChordsPerSegment));
        }
    }
    if (art.closed && points.size() > 1 && points.front().x == points.back().x &&
        points.front().y == points.back().y) {
        points.pop_back();
    }
    return points;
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

}  // namespace

void addColourStrokes(harness::Document& document, ArtHandle path, std::optional<harness::Rgb> sideA,
                      std::optional<harness::Rgb> sideB, double width, std::vector<ArtHandle>& artwork) {
    const harness::PathArt* art = document.pathArt(path);
    if (!art || !(width > 0)) return;
    const bool closed = art->closed;
    const std::vector<Point> points = polylineOf(*art);
    if (points.size() < 2) return;
    // Side A's stroke reaches a quarter of its width over the path, under
    // side B's: the two meet without a gap for the background to show in.
    if (sideA) {
        artwork.push_back(
            addStroke(document, offsetOf(points, closed, 0.375 * width), closed, *sideA, 1.25 * width));
    }
    if (sideB)
        artwork.push_back(addStroke(document, offsetOf(points, closed, -0.5 * width), closed, *sideB, width));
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
