#include "Repeats.h"

namespace fuzz {

std::vector<PathSegment> repeatedSegments(const std::vector<PathSegment>& pattern, std::size_t n) {
    std::vector<PathSegment> segments(n);
    const std::size_t decoded = std::min(pattern.size(), n);
    std::memcpy(segments.data(), pattern.data(), decoded * sizeof(PathSegment));
    repeatToFill(segments, decoded);
    return segments;
}

}  // namespace fuzz
