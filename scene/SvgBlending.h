// Blending and order: mix-blend-mode and isolation of an element's group,
// and the paint-order of a shape's fill, stroke and markers.
#pragma once

#include "SvgWalk.h"

#include <array>

namespace sorvel::svg {

// The blend mode a mix-blend-mode keyword names; normal for any other text.
harness::BlendMode blendMode(const std::string& keyword);

// What goes down first, second and third of a shape: 0 fill, 1 stroke, 2
// markers, as a paint-order value says (those it leaves out follow in their
// usual order).
std::array<int, 3> paintOrder(const Properties& own);

}  // namespace sorvel::svg
