#include "render/PathOutline.h"

#include <agg_array.h>
#include <agg_math_stroke.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace harness {

namespace {

double held(double v) {
    if (!(v >= -kCoordinateLimit)) return -kCoordinateLimit;
    return v > kCoordinateLimit ? kCoordinateLimit : v;
}

class Flattener {
public:
    Flattener(Polyline& line, const PixelMapping& mapping) : line_(line), mapping_(mapping) {}

    OutlinePoint pixelOf(const PathPoint& p) const {
        const double x = (p.x - mapping_.left) * mapping_.scale;
        const double y = (mapping_.top - p.y) * mapping_.scale;
        return mapping_.held ? OutlinePoint{held(x), held(y)} : OutlinePoint{x, y};
    }

    void moveTo(const PathPoint& p) { line_.points.push_back(pixelOf(p)); }

    // The cubic from the last point through `out` and `in` to `to`.
    void cubicTo(const PathPoint& out, const PathPoint& in, const PathPoint& to) {
        const OutlinePoint p0 = line_.points.back();
        const OutlinePoint p1 = pixelOf(out);
        const OutlinePoint p2 = pixelOf(in);
        const OutlinePoint p3 = pixelOf(to);
        const int chords = chordCount(p0, p1, p2, p3, lengthScale());
        for (int k = 1; k < chords; ++k) {
            const double t = static_cast<double>(k) / chords;
            const double s = 1.0 - t;
            const double b0 = s * s * s;
            const double b1 = 3.0 * s * s * t;
            const double b2 = 3.0 * s * t * t;
            const double b3 = t * t * t;
            line_.points.push_back({b0 * p0.x + b1 * p1.x + b2 * p2.x + b3 * p3.x,
                                    b0 * p0.y + b1 * p1.y + b2 * p2.y + b3 * p3.y});
        }
        line_.points.push_back(p3);
    }

private:
    static double distance(const OutlinePoint& a, const OutlinePoint& b) {
        return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
    }

    // Pixels at the chord scale per pixel of the mapping; 0 for the same.
    double lengthScale() const {
        const double chordScale = mapping_.chordScale;
        return chordScale > 0.0 && chordScale != mapping_.scale ? chordScale / mapping_.scale : 0.0;
    }

    // ceil(3 √L) of the control polygon's length L, 1 … 256; one for a line.
    static int chordCount(const OutlinePoint& p0, const OutlinePoint& p1, const OutlinePoint& p2,
                          const OutlinePoint& p3, double lengthScale) {
        const bool straight = p1.x == p0.x && p1.y == p0.y && p2.x == p3.x && p2.y == p3.y;
        if (straight) return 1;
        double length = distance(p0, p1) + distance(p1, p2) + distance(p2, p3);
        if (lengthScale > 0.0) length *= lengthScale;
        const double chords = std::ceil(3.0 * std::sqrt(length));
        return chords >= 1.0 ? static_cast<int>(std::min(chords, 256.0)) : 1;
    }

    Polyline& line_;
    const PixelMapping& mapping_;
};

// AGG's dash generator holds this many lengths; ours keeps its limit.
constexpr std::size_t kLongestDashList = 32;
// A pattern that would cut a stroke into more dashes than this draws it
// solid: a fine pattern along a long path would otherwise make unbounded
// work. The count is the same at every resolution, and so is the choice.
constexpr double kMostDashes = double{1 << 18};
// Points closer than this (in pixels) are one point to the stroker, whose
// joins need a direction on each side.
constexpr double kSamePoint = 1e-9;

double lengthOf(const OutlinePoint& a, const OutlinePoint& b) {
    return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
}

// Whether b lies on the way from a to c, turning by less than a millionth
// of a radian. The stroker meets such a corner with the intersection of two
// offset lines that nearly coincide, which rounding can put anywhere along
// them: a spike far off the stroke. Left out, the corner moves by a
// millionth of its segments' length.
bool straightOn(const agg::vertex_dist& a, const agg::vertex_dist& b, const agg::vertex_dist& c) {
    const double ux = b.x - a.x;
    const double uy = b.y - a.y;
    const double vx = c.x - b.x;
    const double vy = c.y - b.y;
    const double cross = ux * vy - uy * vx;
    const double dot = ux * vx + uy * vy;
    return dot > 0 && std::fabs(cross) <= 1e-6 * dot;
}

// The polyline's dashes: open pieces along it where the pattern is on. On a
// closed polyline whose pattern is on both where it ends and where it starts,
// the last dash runs on into the first, one piece joined at the start as the
// rest of the path is (no caps there); a pattern on all the way round leaves
// the polyline whole and closed.
void dashInto(const Polyline& line, const std::vector<double>& dashes, double offset,
              std::vector<Polyline>& pieces) {
    const std::size_t firstPiece = pieces.size();
    std::vector<OutlinePoint> points = line.points;
    if (line.closed && !points.empty()) points.push_back(points.front());
    std::size_t dash = 0;
    double left = dashes[0];
    // Skips the offset into the pattern.
    while (offset > 0) {
        if (offset < left) {
            left -= offset;
            break;
        }
        offset -= left;
        dash = (dash + 1) % dashes.size();
        left = dashes[dash];
    }
    const bool startsOn = dash % 2 == 0;
    Polyline piece;
    if (startsOn && !points.empty()) piece.points.push_back(points.front());
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
        const OutlinePoint from = points[k];
        const OutlinePoint to = points[k + 1];
        const double length = lengthOf(from, to);
        double along = 0;
        while (length - along > left) {
            along += left;
            const double t = along / length;
            const OutlinePoint at{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
            if (dash % 2 == 0) {
                piece.points.push_back(at);
                pieces.push_back(std::move(piece));
                piece = Polyline{};
            } else {
                piece.points.push_back(at);
            }
            dash = (dash + 1) % dashes.size();
            left = dashes[dash];
        }
        left -= length - along;
        if (dash % 2 == 0) piece.points.push_back(to);
    }
    if (dash % 2 != 0 || piece.points.size() < 2) return;
    if (line.closed && startsOn) {
        if (pieces.size() == firstPiece) {
            piece.closed = true;
        } else {
            // The last dash ends on the start, where the first one begins.
            Polyline& first = pieces[firstPiece];
            piece.points.insert(piece.points.end(), first.points.begin() + 1, first.points.end());
            first = std::move(piece);
            return;
        }
    }
    pieces.push_back(std::move(piece));
}

using Stroker = agg::math_stroke<agg::pod_bvector<agg::point_d, 6>>;

void emit(const agg::pod_bvector<agg::point_d, 6>& points, agg::path_storage& outline, bool& first) {
    for (unsigned k = 0; k < points.size(); ++k) {
        if (first) {
            outline.move_to(points[k].x, points[k].y);
            first = false;
        } else {
            outline.line_to(points[k].x, points[k].y);
        }
    }
}

// One piece widened, as AGG's stroke generator walks it: a closed piece's
// two rings (joins forward, then backward), or an open piece's start cap,
// joins forward, end cap and joins backward in one polygon.
void widen(const Polyline& piece, Stroker& stroker, agg::path_storage& outline) {
    std::vector<agg::vertex_dist> v;
    for (const OutlinePoint& p : piece.points) {
        if (!v.empty() && lengthOf({v.back().x, v.back().y}, p) <= kSamePoint) continue;
        v.emplace_back(p.x, p.y);
    }
    bool closed = piece.closed;
    if (closed && v.size() > 1 && lengthOf({v.back().x, v.back().y}, {v[0].x, v[0].y}) <= kSamePoint)
        v.pop_back();
    std::vector<agg::vertex_dist> kept;
    for (const agg::vertex_dist& next : v) {
        while (kept.size() >= 2 && straightOn(kept[kept.size() - 2], kept.back(), next)) kept.pop_back();
        kept.push_back(next);
    }
    if (closed) {
        while (kept.size() >= 3 && straightOn(kept[kept.size() - 2], kept.back(), kept[0])) kept.pop_back();
        while (kept.size() >= 3 && straightOn(kept.back(), kept[0], kept[1])) kept.erase(kept.begin());
    }
    v.swap(kept);
    if (closed && v.size() < 3) closed = false;
    const std::size_t n = v.size();
    if (n == 1 && piece.points.size() > 1 && stroker.line_cap() != agg::butt_cap) {
        // A piece of no length (a dash of length 0, a segment back onto its
        // anchor) shows its two caps as a dot or a square, facing along x.
        agg::pod_bvector<agg::point_d, 6> points;
        bool first = true;
        stroker.calc_cap(points, v[0], agg::vertex_dist(v[0].x + 1, v[0].y), 1);
        emit(points, outline, first);
        stroker.calc_cap(points, v[0], agg::vertex_dist(v[0].x - 1, v[0].y), 1);
        emit(points, outline, first);
        outline.close_polygon();
        return;
    }
    if (n < 2) return;
    for (std::size_t k = 0; k < n; ++k)
        v[k].dist = lengthOf({v[k].x, v[k].y}, {v[(k + 1) % n].x, v[(k + 1) % n].y});
    agg::pod_bvector<agg::point_d, 6> points;
    bool first = true;
    auto join = [&](std::size_t a, std::size_t b, std::size_t c, double lengthAB, double lengthBC) {
        stroker.calc_join(points, v[a], v[b], v[c], lengthAB, lengthBC);
        emit(points, outline, first);
    };
    if (closed) {
        for (std::size_t k = 0; k < n; ++k)
            join((k + n - 1) % n, k, (k + 1) % n, v[(k + n - 1) % n].dist, v[k].dist);
        outline.close_polygon();
        first = true;
        for (std::size_t k = n; k-- > 0;)
            join((k + 1) % n, k, (k + n - 1) % n, v[k].dist, v[(k + n - 1) % n].dist);
        outline.close_polygon();
        return;
    }
    stroker.calc_cap(points, v[0], v[1], v[0].dist);
    emit(points, outline, first);
    for (std::size_t k = 1; k + 1 < n; ++k) join(k - 1, k, k + 1, v[k - 1].dist, v[k].dist);
    stroker.calc_cap(points, v[n - 1], v[n - 2], v[n - 2].dist);
    emit(points, outline, first);
    for (std::size_t k = n - 1; k-- > 1;) join(k + 1, k, k - 1, v[k].dist, v[k - 1].dist);
    outline.close_polygon();
}

}  // namespace

void appendPath(std::vector<Polyline>& polylines, const PathArt& path, const PixelMapping& mapping) {
    const std::vector<PathSegment>& anchors = path.segments;
    if (anchors.empty()) return;
    polylines.emplace_back();
    Polyline& line = polylines.back();
    line.closed = path.closed;
    Flattener flattener(line, mapping);
    flattener.moveTo(anchors[0].anchor);
    for (std::size_t k = 0; k + 1 < anchors.size(); ++k)
        flattener.cubicTo(anchors[k].outHandle, anchors[k + 1].inHandle, anchors[k + 1].anchor);
    if (path.closed)
        flattener.cubicTo(anchors.back().outHandle, anchors.front().inHandle, anchors.front().anchor);
}

void addPolylines(agg::path_storage& storage, const std::vector<Polyline>& polylines) {
    for (const Polyline& line : polylines) {
        storage.move_to(line.points[0].x, line.points[0].y);
        for (std::size_t k = 1; k < line.points.size(); ++k)
            storage.line_to(line.points[k].x, line.points[k].y);
        if (line.closed) storage.close_polygon();
    }
}

std::vector<double> dashPattern(const StrokeStyle& style, double scale) {
    std::vector<double> dashes;
    double period = 0;
    for (double length : style.dashes) {
        if (!(length >= 0) || !std::isfinite(length * scale)) return {};
        dashes.push_back(length * scale);
        period += length * scale;
    }
    if (dashes.size() % 2 == 1) {
        dashes.insert(dashes.end(), dashes.begin(), dashes.end());
        period *= 2;
    }
    if (!(period > 0.0) || !std::isfinite(period) || dashes.size() > kLongestDashList) return {};
    return dashes;
}

namespace {

// The outline of a stroke drawn with a round pen in pixel coordinates.
void roundPenOutline(const std::vector<Polyline>& centre, const StrokeStyle& style, double scale,
                     double approximation, agg::path_storage& outline) {
    static constexpr agg::line_join_e joins[] = {agg::miter_join_revert, agg::round_join, agg::bevel_join};
    static constexpr agg::line_cap_e caps[] = {agg::butt_cap, agg::round_cap, agg::square_cap};
    Stroker stroker;
    stroker.approximation_scale(approximation);
    stroker.width(style.width * scale);
    stroker.line_join(joins[static_cast<int>(style.join) % 3]);
    stroker.line_cap(caps[static_cast<int>(style.cap) % 3]);
    stroker.miter_limit(std::isfinite(style.miterLimit) && style.miterLimit >= 1.0 ? style.miterLimit : 1.0);
    std::vector<double> dashes = dashPattern(style, scale);
    double period = 0;
    for (double length : dashes) period += length;
    double along = 0;
    for (const Polyline& line : centre) {
        for (std::size_t k = 0; k + 1 < line.points.size(); ++k)
            along += lengthOf(line.points[k], line.points[k + 1]);
        if (line.closed && line.points.size() > 1) along += lengthOf(line.points.back(), line.points.front());
    }
    if (!dashes.empty() && !(along / period <= kMostDashes)) dashes.clear();
    if (dashes.empty()) {
        for (const Polyline& line : centre) widen(line, stroker, outline);
        return;
    }
    double offset = std::fmod(style.dashOffset * scale, period);
    if (!std::isfinite(offset)) offset = 0;
    if (offset < 0) offset += period;
    std::vector<Polyline> pieces;
    for (const Polyline& line : centre) dashInto(line, dashes, offset, pieces);
    for (const Polyline& piece : pieces) widen(piece, stroker, outline);
}

}  // namespace

void strokeOutline(const std::vector<Polyline>& centre, const StrokeStyle& style, double scale,
                   agg::path_storage& outline) {
    if (!style.pen) {
        roundPenOutline(centre, style, scale, 1.0, outline);
        return;
    }
    // The pen's map in pixels, where y runs down: P = F L F with F the flip
    // of y. The centre lines are taken back through P into the space the pen
    // is round in, stroked there, and the outline brought forward through P.
    const auto [a, b, c, d] = *style.pen;
    const double pa = a, pb = -b, pc = -c, pd = d;
    const double det = pa * pd - pb * pc;
    if (!(std::isfinite(det) && det != 0)) return;
    std::vector<Polyline> round = centre;
    for (Polyline& line : round)
        for (OutlinePoint& p : line.points) p = {(pd * p.x - pc * p.y) / det, (pa * p.y - pb * p.x) / det};
    // Round joins and caps are cut as finely as the widest stretch needs.
    const double stretch = std::sqrt(std::max(pa * pa + pb * pb, pc * pc + pd * pd));
    const unsigned first = outline.total_vertices();
    roundPenOutline(round, style, scale, std::max(1.0, stretch), outline);
    for (unsigned k = first; k < outline.total_vertices(); ++k) {
        double x = 0;
        double y = 0;
        if (agg::is_vertex(outline.vertex(k, &x, &y))) outline.modify_vertex(k, pa * x + pc * y, pb * x + pd * y);
    }
}

}  // namespace harness
