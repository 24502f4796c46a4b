#include "document/PathGeometry.h"

#include <cmath>
#include <cstddef>

namespace harness {

namespace {

struct Range {
    double low;
    double high;
    // A coordinate that is not a number makes the bounds not a number, as it
    // would make any arithmetic on them.
    void take(double v) {
        if (v < low || std::isnan(v)) low = v;
        if (v > high || std::isnan(v)) high = v;
    }
};

double cubicAt(double p0, double p1, double p2, double p3, double t) {
    const double s = 1.0 - t;
    return s * s * s * p0 + 3.0 * s * s * t * p1 + 3.0 * s * t * t * p2 + t * t * t * p3;
}

// Takes in the values of one coordinate of a cubic where its derivative
// 3(a t² + b t + c) vanishes inside (0, 1); the ends are anchors, taken by the caller.
void takeExtremes(double p0, double p1, double p2, double p3, Range& range) {
    // A cubic stays within the span of its four points, and the range holds
    // the anchors already: handles inside it cannot widen it.
    if (p1 >= range.low && p1 <= range.high && p2 >= range.low && p2 <= range.high) return;
    const double a = -p0 + 3.0 * p1 - 3.0 * p2 + p3;
    const double b = 2.0 * (p0 - 2.0 * p1 + p2);
    const double c = p1 - p0;
    double roots[2];
    int count = 0;
    if (a == 0.0) {
        if (b != 0.0) roots[count++] = -c / b;
    } else {
        const double discriminant = b * b - 4.0 * a * c;
        if (discriminant >= 0.0) {
            // The form that does not cancel: q = -(b + sign(b) sqrt(D)) / 2, roots q / a and c / q.
            const double q = -0.5 * (b + std::copysign(std::sqrt(discriminant), b));
            roots[count++] = q / a;
            if (q != 0.0) roots[count++] = c / q;
        }
    }
    for (int k = 0; k < count; ++k) {
        if (roots[k] > 0.0 && roots[k] < 1.0) range.take(cubicAt(p0, p1, p2, p3, roots[k]));
    }
}

void takeSegment(const PathSegment& from, const PathSegment& to, Range& x, Range& y) {
    takeExtremes(from.anchor.x, from.outHandle.x, to.inHandle.x, to.anchor.x, x);
    takeExtremes(from.anchor.y, from.outHandle.y, to.inHandle.y, to.anchor.y, y);
}

}  // namespace

bool tightPathBox(const std::vector<PathSegment>& segments, bool closed, PathBox& box) {
    if (segments.empty()) return false;
    Range x{segments[0].anchor.x, segments[0].anchor.x};
    Range y{segments[0].anchor.y, segments[0].anchor.y};
    for (const PathSegment& segment : segments) {
        x.take(segment.anchor.x);
        y.take(segment.anchor.y);
    }
    for (std::size_t k = 0; k + 1 < segments.size(); ++k) takeSegment(segments[k], segments[k + 1], x, y);
    if (closed) takeSegment(segments.back(), segments.front(), x, y);
    box = PathBox{x.low, y.low, x.high, y.high};
    return true;
}

bool tightPathBounds(const std::vector<PathSegment>& segments, bool closed, GridBounds& bounds) {
    PathBox box{};
    if (!tightPathBox(segments, closed, box)) return false;
    bounds = GridBounds{static_cast<float>(box.left), static_cast<float>(box.top),
                        static_cast<float>(box.right), static_cast<float>(box.bottom)};
    return true;
}

}  // namespace harness
