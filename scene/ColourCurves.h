// Colour curves: a path with a colour on either side of it (side A to the
// left of its direction of travel, y up, side B to the right) is drawn for
// the art pipeline's colour set as two thin strokes running beside it, one a
// side. The colour set keeps the pixels the strokes cover and diffuses every
// other pixel from them, so the colours flow across the picture, smooth
// everywhere except across the curves.
#pragma once

#include "document/Document.h"

#include <optional>
#include <vector>

namespace sorvel {

// The strokes beside `path` (a path art of `document`), each `width`
// document units wide: side A's first, then side B's over it, which covers
// the seam between them. A side without a colour gets no stroke. The arts
// are added to `document` and to `artwork`.
void addColourStrokes(harness::Document& document, ArtHandle path, std::optional<harness::Rgb> sideA,
                      std::optional<harness::Rgb> sideB, double width, std::vector<ArtHandle>& artwork);

// An unpainted rectangle over `bounds`, added to `document` and `artwork`: it
// draws nothing but counts in the art's bounds, so that the picture covers
// the whole area and colours flow across all of it.
void addFrame(harness::Document& document, const GridBounds& bounds, std::vector<ArtHandle>& artwork);

}  // namespace sorvel
