// Colour curves: a path with a colour on either side of it (side A to the
// left of its direction of travel, y up, side B to the right) is drawn for
// the art pipeline's colour set as two thin strokes running beside it, one a
// side. The colour set keeps the pixels the strokes cover and diffuses every
// other pixel from them, so the colours flow across the picture, smooth
// everywhere except across the curves.
//
// A side may also carry colours at some of its anchors: between two such
// anchors its colour blends linearly by length along the path, and past the
// last one at either end of an open path it holds that anchor's. The stroke
// is then cut into pieces along the path, each of one colour, drawn as
// crisply as a whole stroke, so that every pixel kept is a blended colour.
#pragma once

#include "document/Document.h"

#include <optional>
#include <vector>

namespace sorvel {

// The colours along one side of a path.
struct SideColours {
    std::optional<harness::Rgb> path;                  // the whole side's, when no anchor has one
    std::vector<std::optional<harness::Rgb>> anchors;  // one entry per anchor, or empty: none at anchors
    bool any() const;
};

// The strokes beside `path` (a path art of `document`), each `width`
// document units wide: side A's first, then side B's over them, which covers
// the seam between them. A side without a colour gets no stroke; a side of
// one colour gets one stroke. The arts are added to `document` and to
// `artwork`.
void addColourStrokes(harness::Document& document, ArtHandle path, const SideColours& sideA,
                      const SideColours& sideB, double width, std::vector<ArtHandle>& artwork);

// An unpainted rectangle over `bounds`, added to `document` and `artwork`: it
// draws nothing but counts in the art's bounds, so that the picture covers
// the whole area and colours flow across all of it.
void addFrame(harness::Document& document, const GridBounds& bounds, std::vector<ArtHandle>& artwork);

}  // namespace sorvel
