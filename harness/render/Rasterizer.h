// The harness's rasterizer: filled paths rendered into 8-bit planes with
// anti-aliased scanlines (AGG), the same bytes on every platform.
//
// Pixels. Bounds (left, top, right, bottom) at `dotsPerInch` give
// scale = dotsPerInch / 72 pixels per document unit (in double precision) and
//
//     width  = ceil((right − left) × scale),
//     height = ceil((top − bottom) × scale).
//
// Row 0 is the top (the highest document y): the pixel in column x and row r
// covers the document square from (left + x / scale, top − r / scale) to
// (left + (x + 1) / scale, top − (r + 1) / scale). Under the harness's matrix
// convention (document/ArtMatrixMath.h) that is the matrix
// (1 / scale, 0, 0, 1 / scale, left, top). A dotsPerInch that is no positive
// number, bounds that are not numbers or run backward, a size of no pixels
// and a plane past kLargestPlaneBytes are refused with kBadArgument.
//
// Coverage. Each path is one polygon, filled by the non-zero rule; an open
// path is closed for filling by a straight line from its last anchor to its
// first. Each cubic segment is cut into n straight chords, n = ceil(3 √L)
// clamped to 1 … 256, where L is the length in pixels of its control polygon
// (a segment whose handles lie on its anchors is one chord): chords stay
// within a few hundredths of a pixel of the curve. Corner points are taken to
// 1/256 of a pixel (AGG's rounding of v × 256), and from there AGG's integer
// cell arithmetic gives each pixel a coverage a of 0 … 255. Everything before
// the rounding is IEEE double arithmetic without contraction, the same on
// every platform, so the same inputs give the same bytes.
//
// Colour. Every plane starts at the background byte; the paths are composited
// in order, each over what the earlier ones left, per plane:
//
//     p = (p × (255 − a') + c × a' + 127) / 255      (integer division)
//
// where c is the path's colour in that plane and a' = a, except that a
// pixel the path covers at all (a ≥ 1) takes a' ≥ 2. So over a white (255) and
// a black (0) background the two renderings of a pixel differ by exactly 255
// where no path covers it, by 253 or less wherever a path covers it even
// partly (255 × 253 / 255 rounds to 253 at most), and by 0 where a path
// covers it wholly: a coverage of 1/255 alone would have left them 254 apart,
// the same as a background pixel next to it.
//
// Gray. One plane gets each fill colour's luma, in integers:
// (299 R + 587 G + 114 B + 500) / 1000, so white stays 255 and black 0.
#pragma once

#include "document/Document.h"
#include "host/HostRecords.h"
#include "host/ResultCodes.h"

#include <cstdint>
#include <vector>

namespace harness {

// Where a rendering's pixels lie in the document.
struct PixelFrame {
    double left = 0;
    double top = 0;
    double scale = 1;  // pixels per document unit
    int32_t width = 0;
    int32_t height = 0;

    // The placement matrix of a raster of these pixels.
    ArtMatrix matrix() const;
};

// 0 and the frame of `bounds` at `dotsPerInch`, or kBadArgument.
ResultCode pixelFrameOf(const GridBounds& bounds, float dotsPerInch, PixelFrame& frame);

uint8_t grayOf(const Rgb& colour);

// `planes` (1: gray, 3: red, green, blue) of frame.width × frame.height
// bytes, row 0 first, each starting at `background`, with `paths` composited
// over it in order.
std::vector<std::vector<uint8_t>> renderPaths(const std::vector<const PathArt*>& paths,
                                              const PixelFrame& frame, int planes,
                                              uint8_t background);

}  // namespace harness
