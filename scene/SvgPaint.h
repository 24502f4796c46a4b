// Paints: colours, gradients and strokes.
#pragma once

#include "SvgWalk.h"

namespace sorvel::svg {

// The fill and the stroke a shape of properties `own` is painted with;
// `ownBox` is its geometry's bounds in its user space.
harness::ArtStyle artStyle(Walk& walk, const Properties& own, const Context& inner, const Box& ownBox);

}  // namespace sorvel::svg
