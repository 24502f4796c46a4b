// The harness's rasterizer: vector art (paths, compound paths, groups) and
// images rendered into 8-bit planes with anti-aliased scanlines (AGG) and integer
// compositing, the same bytes on every platform.
//
// Pixels. `dotsPerInch` gives scale = dotsPerInch / 72 pixels per document
// unit (in double precision), and the document a grid of pixels of 1 / scale
// units from its origin, as a drawing application rasterizes on its pixel
// grid. Bounds (left, top, right, bottom) are grown to the whole pixels of
// that grid they touch (a side within a millionth of a pixel of a pixel's
// edge taken as on it):
//
//     L = floor(left × scale),  R = ceil(right × scale),
//     T = ceil(top × scale),    B = floor(bottom × scale),
//     width = R − L,  height = T − B.
//
// Row 0 is the top (the highest document y): the pixel in column x and row r
// covers the document square from ((L + x) / scale, (T − r) / scale) to
// ((L + x + 1) / scale, (T − r − 1) / scale). Under the harness's matrix
// convention (document/ArtMatrixMath.h) that is the matrix
// (1 / scale, 0, 0, 1 / scale, L / scale, T / scale). A dotsPerInch that is no positive
// number, bounds that are not numbers or run backward, a size of no pixels
// and a plane past kLargestPlaneBytes are refused with kBadArgument.
//
// Geometry (render/PathOutline.h). Each path is one subpath; each cubic
// segment is cut into n straight chords, n = ceil(3 √L) clamped to 1 … 256,
// where L is the length in pixels of its control polygon (a segment whose
// handles lie on its anchors is one chord): chords stay within a few
// hundredths of a pixel of the curve. A fill covers the area of all the
// subpaths of a path or compound path at once under its fill rule, non-zero
// or even-odd, an open subpath closed by the straight line from its last
// anchor to its first. A stroke covers an outline filled non-zero, made from
// chords cut the same way but with L measured at 64 pixels a unit whatever
// the resolution (so its joins, which follow the chords, are those the
// visible bounds measure): each subpath dashed (the pattern restarting at
// each, its offset taken modulo the period, solid past 2^18 dashes; on a
// closed subpath the pattern on where it ends and where it starts makes the
// last dash and the first one dash, joined at the start with the path's
// join, and a pattern on all the way round strokes it closed), corners
// straighter than a millionth of a radian left out, then each piece widened
// by AGG's math_stroke, walked as AGG's stroke generator walks a path: the
// width; miter joins falling back to bevels past the miter limit, round or
// bevel joins; butt, round or square caps, a piece of no length showing its
// round or square caps as a dot.
// Corner points are taken to 1/256 of a pixel (AGG's rounding of v × 256), and
// from there AGG's integer cell arithmetic gives each pixel a coverage a of
// 0 … 255. Everything before the rounding is IEEE double arithmetic without
// contraction (x86-64 without FMA instructions, so none are fused), so the
// same inputs give the same bytes. Round joins and caps alone take the C
// library's arc tangent, sine and cosine, which may differ in their last bit
// between platforms; that moves a point only if it crosses a 1/256 rounding
// boundary, and the golden pictures hold both platforms to the same bytes.
//
// Paint (render/GradientPaint.h). A paint gives each pixel a straight colour
// and an alpha: a solid colour with alpha = opacity × 255, or a gradient
// evaluated at the pixel's centre in double precision (linear: the
// projection onto its axis; radial: the circle through the point of the
// family from the focal point, held inside the circle, to the circle), spread
// by pad, reflect or repeat, and looked up in a table of 1024 shades whose
// colours and opacities are interpolated between the stops each on its own
// (straight, not premultiplied: compositing multiplies per pixel). A
// gradient in bounding-box units spans the tight bounds of the art's
// geometry; with no area there, or a transform that cannot be inverted, it
// paints nothing. A fraction above 0 never rounds to an alpha of 0.
//
// Compositing. Every plane of the output starts at the background byte; the
// arts are drawn in order, a path's or compound path's fill then its stroke,
// each pixel composited per plane with a' = the touching product (a × alpha
// / 255, rounded, and at least 1 when both are above 0):
//
//     p = (c × a' + p × (255 − a') + 127) / 255      (integer division)
//
// where c is the paint's colour in that plane, and a' = 1 is taken as 2. So
// over a white (255) and a black (0) background the two renderings of a
// pixel differ by exactly 255 where nothing is drawn, by 253 or less wherever
// anything is drawn even faintly (255 × 253 / 255 rounds to 253 at most),
// and by 0 where an opaque paint covers it wholly: a coverage of 1/255 alone
// would have left them 254 apart, the same as a background pixel next to it.
// A group of opacity 1 with no clip or mask draws its arts straight onto
// what it is drawn into. Any other group draws them into a layer (colour
// planes premultiplied by an alpha plane, transparent at first, the same
// formula applied to the alpha too) over the pixels its arts can reach; the
// layer is then composited like a paint, its straight colour at the touching
// product of its alpha, the group's opacity, its mask's luminance × alpha
// ((2125 R + 7154 G + 721 B + 5000) / 10000 of the mask art rendered into a
// layer of its own) and its clip's coverage (the fills of the clip art,
// opaque and under their own rules, united into a coverage layer; a group
// inside the clip clips its part by its own clip). Nested groups nest their
// layers, so clips, masks and opacities multiply. A group of opacity 0, and
// any art clipped or masked away, touches nothing.
//
// Blending. A group with a blend mode other than normal, or marked isolated,
// is drawn into a layer too; as the layer is laid over what it is drawn into,
// its straight colour Cs becomes (1 − ab) Cs + ab B(Cb, Cs), Cb and ab being
// the straight colour and alpha under it and B the mode (render/BlendModes.h),
// and is then composited as above. A group of opacity 1 with no clip, mask,
// blend mode or isolation passes its arts' blends through to what lies under
// it. When a blend would reach the output planes themselves, the artwork is
// drawn into one layer over the whole frame and that is laid over the
// background, so that blends mix with the artwork, never with the background
// (which keeps the white and black renderings of a pixel apart by exactly 255
// where nothing is drawn). Clips ignore blend modes.
//
// Filters. A group with a filter is drawn into a layer over its filter
// region's pixels (a pixel wider each side); the filter (render/FilterEffects.h)
// replaces the layer's pixels, which are then clipped, masked and laid down
// at the group's opacity and blend mode. The filter's pictures count against
// the budget like layers.
//
// Patterns. A pattern paint's tile is rendered once per shape into a layer
// over the tile's rectangle, at the frame's resolution along the pattern
// transform's more stretched axis (coarser for a tile of more than four
// frames' pixels, or 65536); each pixel the shape covers takes the straight
// colour and alpha of the tile pixel under its centre, mapped back through
// the transform and wrapped into the tile, the alpha times the paint's
// opacity. Patterns inside tiles are drawn 8 deep at most, deeper ones
// paint nothing.
//
// Paint order. A shape whose style says strokeFirst lays its stroke down
// first and its fill over it.
//
// Images. An image's parallelogram is filled like a path (anti-aliased at
// its edges), each pixel taking the picture's colour at its centre mapped
// back through the placement: smooth, the four picture pixels around it
// weighted by distance (bilinear, premultiplied, edges held), otherwise the
// picture pixel under it; its alpha times the coverage is composited like a
// paint's. Clips take no area from images.
//
// Gray. One plane gets each colour's luma, in integers:
// (299 R + 587 G + 114 B + 500) / 1000, so white stays 255 and black 0.
//
// Memory. Layers take (colour planes + 1) bytes per pixel of their box, a
// clip one and a mask four; what one rendering holds at once counts against
// its budget (the host's raster byte limit less the output planes) and
// kLargestLayerBytes, and a rendering that would need more is refused with
// the budget's code or kBadArgument.
#pragma once

#include "document/Document.h"
#include "host/HostRecords.h"
#include "host/ResultCodes.h"

#include <cstddef>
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

// What the layers of one rendering may hold at once, and the code past it.
struct RenderBudget {
    std::size_t bytes = SIZE_MAX;
    ResultCode code = 0;
};

// Layers past this many bytes at once are refused whatever the budget.
constexpr std::size_t kLargestLayerBytes = std::size_t{1} << 30;

// `arts` (live paths, compound paths, groups and images of `document`) rendered in
// `frame` into `pixels`: `planes` planes (1: gray, 3: red, green, blue) of
// frame.width × frame.height bytes, row 0 first, each set to `background`
// first. 0, or the code of a budget exceeded (pixels then hold a part).
ResultCode renderArts(const Document& document, const std::vector<ArtHandle>& arts, const PixelFrame& frame,
                      int planes, uint8_t background, const RenderBudget& budget,
                      std::vector<std::vector<uint8_t>>& pixels);

}  // namespace harness
