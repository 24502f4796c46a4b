// The bounds of vector art as a drawing application reports them, and the
// wider box the rasterizer relies on to hold every pixel an art can touch.
//
// A path's box is its tight geometry (PathGeometry.h), painted or not: an
// unpainted path is still there to be selected, and a drawing application
// counts it in its selection's bounds. A stroke adds its outline: visibly,
// the outline AGG makes of the path (joins, caps and dashes included) with
// curves cut 16 times finer than at 72 dpi; covered, the geometry widened on
// every side by half the width times the farthest a join or cap can reach
// (the miter limit for miter joins, √2 for square caps, 1 otherwise). An
// image's box is that of its four corners in the document. A compound
// path's box unites its paths under its own style. A group's box unites its
// arts' boxes (a filtered group's is its filter's region), cut to its clip's
// (the clip's geometry only: its paint and stroke play no part in clipping)
// and to its mask's box (nothing shows where the mask draws nothing); a group
// whose cuts leave nothing, like a container that holds nothing, has no box.
#pragma once

#include "document/Document.h"
#include "document/PathGeometry.h"

namespace harness {

enum class BoxReach { visible, covered };

// False when the art has no box, or is a raster or no live art.
bool artBox(const Document& document, ArtHandle art, BoxReach reach, PathBox& box);

// The box of the area a clip art lets through: its paths' geometry, each
// group's cut to its own clip.
bool clipBox(const Document& document, ArtHandle art, PathBox& box);

// The paint of a path: its own, or its compound path's when one holds it.
const ArtStyle& styleOfPath(const Document& document, ArtHandle handle, const PathArt& path);

// The paths of a path or a compound path, with the style that paints them;
// false for any other art.
bool shapeOf(const Document& document, ArtHandle art, std::vector<const PathArt*>& paths,
             const ArtStyle*& style);

GridBounds gridBoundsOf(const PathBox& box);

}  // namespace harness
