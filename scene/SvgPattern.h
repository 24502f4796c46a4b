// Patterns: a <pattern> as the paint of a fill or a stroke, its tile's
// content walked like any drawing, with patternUnits, patternContentUnits,
// patternTransform, viewBox, preserveAspectRatio and href inheritance.
#pragma once

#include "SvgWalk.h"

namespace sorvel::svg {

// The pattern paint `pattern` gives a shape of bounds `ownBox` (in its user
// space, that of `inner`); no paint for a tile of no area or no content, or
// a pattern met again inside its own tile.
harness::Paint patternPaint(Walk& walk, const pugi::xml_node& pattern, const Context& inner,
                            const Box& ownBox);

}  // namespace sorvel::svg
