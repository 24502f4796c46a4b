// Paths made in the document from a few points, for tests and tools that
// describe their scenes by anchors rather than by segment records.
#pragma once

#include "document/Document.h"

#include <vector>

namespace harness {

// An anchor whose handles lie on it: the segments on either side are straight there.
PathSegment cornerAnchor(PathPoint point);

// A path of straight segments through `points`.
ArtHandle addPolyline(Document& document, const std::vector<PathPoint>& points, bool closed = false,
                      Rgb fill = {});

// A smooth path through `points`: each anchor's handles lie on the line
// through its neighbours, a sixth of their distance away on either side
// (the handles of a Catmull-Rom curve). The ends of an open path have the
// anchor itself for their missing neighbour.
ArtHandle addSmoothPath(Document& document, const std::vector<PathPoint>& points,
                        bool closed = false, Rgb fill = {});

}  // namespace harness
