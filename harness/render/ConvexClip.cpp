#include "render/ConvexClip.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace harness {

namespace {

constexpr double kPi = 3.14159265358979323846;

double cross(const OutlinePoint& o, const OutlinePoint& a, const OutlinePoint& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The ring's corners without repeats, the closing one left out.
std::vector<OutlinePoint> cornersOf(const std::vector<OutlinePoint>& points) {
    std::vector<OutlinePoint> corners;
    for (const OutlinePoint& p : points) {
        if (corners.empty() || p.x != corners.back().x || p.y != corners.back().y) corners.push_back(p);
    }
    while (corners.size() > 1 && corners.front().x == corners.back().x &&
           corners.front().y == corners.back().y) {
        corners.pop_back();
    }
    return corners;
}

}  // namespace

bool convexRegionOf(const std::vector<Polyline>& polylines, ConvexRegion& region) {
    if (polylines.size() != 1) return false;
    std::vector<OutlinePoint> corners = cornersOf(polylines[0].points);
    const std::size_t n = corners.size();
    if (n < 3) return false;
    double extent = 0;
    for (const OutlinePoint& p : corners) extent = std::max({extent, std::fabs(p.x), std::fabs(p.y)});
    // Turns smaller than this (a chord's rounding on a straight edge) turn neither way.
    const double straight = 1e-12 * std::max(1.0, extent * extent);
    int sign = 0;
    double turned = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const OutlinePoint& a = corners[k];
        const OutlinePoint& b = corners[(k + 1) % n];
        const OutlinePoint& c = corners[(k + 2) % n];
        const double turn = cross(a, b, c);
        const double along = (b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y);
        if (std::fabs(turn) <= straight) {
            if (along < 0) return false;  // doubling back on itself
            continue;
        }
        const int s = turn > 0 ? 1 : -1;
        if (sign != 0 && s != sign) return false;
        sign = s;
        turned += std::atan2(turn, along);
    }
    // Once round: a star's corners all turn one way too, but twice round.
    if (sign == 0 || std::fabs(std::fabs(turned) - 2 * kPi) > 1e-6) return false;
    if (sign < 0) std::reverse(corners.begin(), corners.end());
    region = std::move(corners);
    return true;
}

std::vector<OutlinePoint> clipRing(const std::vector<OutlinePoint>& ring, const ConvexRegion& region) {
    std::vector<OutlinePoint> kept = ring, next;
    const std::size_t edges = region.size();
    for (std::size_t e = 0; e < edges && !kept.empty(); ++e) {
        const OutlinePoint& from = region[e];
        const OutlinePoint& to = region[(e + 1) % edges];
        next.clear();
        for (std::size_t k = 0; k < kept.size(); ++k) {
            const OutlinePoint& p = kept[k];
            const OutlinePoint& q = kept[(k + 1) % kept.size()];
            const double sp = cross(from, to, p), sq = cross(from, to, q);
            if (sp >= 0) next.push_back(p);
            if ((sp >= 0) != (sq >= 0)) {
                const double t = sp / (sp - sq);
                next.push_back({p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)});
            }
        }
        std::swap(kept, next);
    }
    return kept.size() >= 3 ? kept : std::vector<OutlinePoint>{};
}

void clipPolylines(std::vector<Polyline>& polylines, const ConvexRegion& region) {
    std::vector<Polyline> cut;
    for (const Polyline& polyline : polylines) {
        Polyline ring{clipRing(cornersOf(polyline.points), region), true};
        if (ring.points.empty()) continue;
        ring.points.push_back(ring.points.front());
        cut.push_back(std::move(ring));
    }
    polylines = std::move(cut);
}

void clipOutline(agg::path_storage& outline, const ConvexRegion& region) {
    std::vector<std::vector<OutlinePoint>> rings;
    outline.rewind(0);
    double x = 0, y = 0;
    for (unsigned command = outline.vertex(&x, &y); !agg::is_stop(command);
         command = outline.vertex(&x, &y)) {
        if (agg::is_move_to(command)) rings.emplace_back();
        if (agg::is_vertex(command)) {
            if (rings.empty()) rings.emplace_back();
            rings.back().push_back({x, y});
        }
    }
    agg::path_storage cut;
    for (const std::vector<OutlinePoint>& ring : rings) {
        const std::vector<OutlinePoint> kept = clipRing(cornersOf(ring), region);
        if (kept.empty()) continue;
        cut.move_to(kept[0].x, kept[0].y);
        for (std::size_t k = 1; k < kept.size(); ++k) cut.line_to(kept[k].x, kept[k].y);
        cut.close_polygon();
    }
    outline = std::move(cut);
}

}  // namespace harness
