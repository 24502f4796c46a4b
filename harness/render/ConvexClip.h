// Clipping by a convex region in geometry, before rasterizing: a clip that
// is one convex polygon (a rectangle under any transform, a circle, a
// viewport) cuts the shapes it clips, so that an edge the content shares with
// the clip keeps its coverage where multiplying two coverages would square it.
#pragma once

#include "render/PathOutline.h"

#include <agg_path_storage.h>

#include <vector>

namespace harness {

// A convex polygon in pixel coordinates, its corners turning one way.
using ConvexRegion = std::vector<OutlinePoint>;

// Whether `polylines` (a fill's, in pixels) are one ring that is convex: no
// crossing, every corner turning the same way, once round. `region` gets its
// corners in the order the rest of this file needs.
bool convexRegionOf(const std::vector<Polyline>& polylines, ConvexRegion& region);

// The part of `ring` (closed, any shape) inside `region`, by cutting it at each
// of the region's edges in turn. A ring that is not convex may come out with
// edges that run back over each other along the region's border; filled by
// winding or parity they cancel, so the area covered is exact.
std::vector<OutlinePoint> clipRing(const std::vector<OutlinePoint>& ring, const ConvexRegion& region);

// Every polyline closed and cut to `region`, for a fill; those left with no
// area are dropped.
void clipPolylines(std::vector<Polyline>& polylines, const ConvexRegion& region);

// A stroke's outline polygons cut to `region`.
void clipOutline(agg::path_storage& outline, const ConvexRegion& region);

}  // namespace harness
