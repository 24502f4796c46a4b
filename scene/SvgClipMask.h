// Clip paths and masks.
#pragma once

#include "SvgWalk.h"

namespace sorvel::svg {

// The clip or the mask of an element as an art of the document, placed by
// its user space (`inner`) or its bounds (`ownBox`); null for none.
ArtHandle clipArt(Walk& walk, const pugi::xml_node& node, const Properties& own, const Context& inner,
                  const Box& ownBox);
ArtHandle maskArt(Walk& walk, const pugi::xml_node& node, const Properties& own, const Context& inner,
                  const Box& ownBox);
// Whether the clip or the mask leaves nothing to see.
bool clipsAll(const Walk& walk, const Properties& own);

}  // namespace sorvel::svg
