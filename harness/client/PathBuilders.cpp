#include "client/PathBuilders.h"

#include <cmath>
#include <cstddef>

namespace harness {

PathSegment cornerAnchor(PathPoint point) { return PathSegment{point, point, point, 0}; }

ArtHandle addPolyline(Document& document, const std::vector<PathPoint>& points, bool closed, Rgb fill) {
    std::vector<PathSegment> segments;
    for (const PathPoint& point : points) segments.push_back(cornerAnchor(point));
    return document.addPath(std::move(segments), closed, fill);
}

ArtHandle addSmoothPath(Document& document, const std::vector<PathPoint>& points, bool closed, Rgb fill) {
    std::vector<PathSegment> segments;
    const std::size_t n = points.size();
    for (std::size_t k = 0; k < n; ++k) {
        const PathPoint& at = points[k];
        const PathPoint previous = k > 0 ? points[k - 1] : (closed ? points[n - 1] : at);
        const PathPoint next = k + 1 < n ? points[k + 1] : (closed ? points[0] : at);
        const float tx = (next.x - previous.x) / 6;
        const float ty = (next.y - previous.y) / 6;
        segments.push_back({at, {at.x - tx, at.y - ty}, {at.x + tx, at.y + ty}, 0});
    }
    return document.addPath(std::move(segments), closed, fill);
}

ArtHandle addEllipse(Document& document, PathPoint centre, float rx, float ry, Rgb fill) {
    // 4 (√2 − 1) / 3: the handle length of a quarter circle's cubic of radius 1.
    constexpr float kArcHandle = 0.5522847498f;
    const float hx = rx * kArcHandle;
    const float hy = ry * kArcHandle;
    const float x = centre.x;
    const float y = centre.y;
    // Counterclockwise from the right: each anchor's in handle comes before it.
    return document.addPath({{{x + rx, y}, {x + rx, y - hy}, {x + rx, y + hy}, 0},
                             {{x, y + ry}, {x + hx, y + ry}, {x - hx, y + ry}, 0},
                             {{x - rx, y}, {x - rx, y + hy}, {x - rx, y - hy}, 0},
                             {{x, y - ry}, {x - hx, y - ry}, {x + hx, y - ry}, 0}},
                            true, fill);
}

ArtHandle addStar(Document& document, PathPoint centre, float outer, float inner, int tips, Rgb fill) {
    std::vector<PathPoint> corners;
    const double step = 3.14159265358979323846 / (tips > 0 ? tips : 1);
    for (int k = 0; tips >= 2 && k < 2 * tips; ++k) {
        const double angle = 3.14159265358979323846 / 2 + k * step;
        const double radius = k % 2 == 0 ? outer : inner;
        corners.push_back({centre.x + static_cast<float>(radius * std::cos(angle)),
                           centre.y + static_cast<float>(radius * std::sin(angle))});
    }
    return addPolyline(document, corners, true, fill);
}

}  // namespace harness
