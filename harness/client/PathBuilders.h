// Paths made in the document from a few points, for tests and tools that
// describe their scenes by anchors rather than by segment records, and the
// filled shapes their art lists are made of.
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
// (the handles of a cardinal spline of tension 0). The ends of an open path have the
// anchor itself for their missing neighbour.
ArtHandle addSmoothPath(Document& document, const std::vector<PathPoint>& points, bool closed = false,
                        Rgb fill = {});

// Filled shapes ---------------------------------------------------------------

// Arts as a client hands them over: diffuseArt takes such a list in order,
// later arts over earlier ones.
using ArtList = std::vector<ArtHandle>;

// A closed ellipse around `centre` with radii `rx` along x and `ry` along y:
// four cubic quarter arcs through the anchors at its right, top, left and
// bottom (counterclockwise), each handle along the tangent at 0.5523 of the
// radius, which puts the arcs' middles on the ellipse.
ArtHandle addEllipse(Document& document, PathPoint centre, float rx, float ry, Rgb fill);

// A closed star polygon of `tips` points: 2 × tips corners alternating
// between the `outer` and the `inner` radius, the first tip straight above
// the centre, counterclockwise. Fewer than 2 tips make a path of no anchors.
ArtHandle addStar(Document& document, PathPoint centre, float outer, float inner, int tips, Rgb fill);

}  // namespace harness
