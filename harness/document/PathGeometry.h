// The tight bounds of a path: the extremes its curves reach, not its control points.
#pragma once

#include "host/HostRecords.h"

#include <vector>

namespace harness {

// Segment k of a path runs from anchor k (through its out handle) to anchor
// k + 1 (through that one's in handle); a closed path adds the segment from
// the last anchor back to the first. Each cubic's extremes along x and y lie
// at its ends or where its derivative, a quadratic, vanishes inside (0, 1);
// those are solved per segment in double precision. Returns false (and
// leaves `bounds` alone) for a path with no anchors. top >= bottom.
bool tightPathBounds(const std::vector<PathSegment>& segments, bool closed, GridBounds& bounds);

// The same extremes in double precision, before they are rounded to floats.
struct PathBox {
    double left;
    double bottom;
    double right;
    double top;
};
bool tightPathBox(const std::vector<PathSegment>& segments, bool closed, PathBox& box);

}  // namespace harness
