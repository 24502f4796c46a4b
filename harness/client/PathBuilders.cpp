#include "client/PathBuilders.h"

#include <cstddef>

namespace harness {

PathSegment cornerAnchor(PathPoint point) { return PathSegment{point, point, point, 0}; }

ArtHandle addPolyline(Document& document, const std::vector<PathPoint>& points, bool closed,
                      Rgb fill) {
    std::vector<PathSegment> segments;
    for (const PathPoint& point : points) segments.push_back(cornerAnchor(point));
    return document.addPath(std::move(segments), closed, fill);
}

ArtHandle addSmoothPath(Document& document, const std::vector<PathPoint>& points, bool closed,
                        Rgb fill) {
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

}  // namespace harness
