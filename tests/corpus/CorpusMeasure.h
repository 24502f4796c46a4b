// How closely two renderings of one SVG agree, forgiving a pixel of edge
// displacement: two renderers that place an edge a pixel apart (a different
// rounding of the same outline, a curve cut into other chords) still agree,
// while a missing or misplaced shape, text drawn in another place or not at
// all, or a wrong colour does not.
#pragma once

#include "render/PngExport.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sorvel::corpus {

// A rendering composited over white, with the alpha it had: RGBA, row 0 at
// the top.
struct Rendering {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
    uint8_t at(std::size_t k, int channel) const { return rgba[4 * k + channel]; }
};

// A PNG's pixels (gray, gray and alpha, RGB or RGBA, straight alpha) over
// white; a picture without alpha is opaque.
Rendering overWhite(const harness::Picture& picture);

// A pixel is painted where, over white, a channel lies more than 16 below
// white: what a reader sees on the page, pale washes of colour (a map's
// regions at low opacity) as well as text and lines.
bool isPainted(const Rendering& r, std::size_t k);

struct Agreement {
    // 1 less the share of the union of the two painted areas that is painted
    // in one rendering with no painted pixel of the other within one pixel
    // (the 3 x 3 square around it): 1 for pictures whose edges are at most a
    // pixel apart, 0 for painted areas far apart; 1 when neither paints.
    double iou = 1;
    // Where both renderings are opaque: the mean over those pixels and both
    // directions of the smallest mean channel difference (of 255) between a
    // pixel and the other rendering's pixels within one pixel of it; 0 where
    // no pixel is opaque in both.
    double colourDifference = 0;
    std::size_t paintedA = 0, paintedB = 0;
};

// The two renderings, of the same size.
Agreement compareWithinAPixel(const Rendering& a, const Rendering& b);

// One picture of three panels side by side, a gap between them: `a`, `b`,
// and their difference (painted in both, within a pixel: gray; painted only
// in `a`: red; only in `b`: blue; both opaque but a colour apart by more than
// 32 even at the nearest pixel: orange).
harness::Picture sideBySide(const Rendering& a, const Rendering& b);

}  // namespace sorvel::corpus
