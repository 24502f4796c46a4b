// A raster art laid onto a canvas: the picture a person compares with the
// original artwork, the raster drawn where it lies in the document and cut
// to the canvas, every pixel it does not cover transparent.
#pragma once

#include "document/Document.h"
#include "render/PngExport.h"
#include "render/Rasterizer.h"

namespace harness {

// A picture of frame.width x frame.height pixels over the frame (top row at
// frame.top, the highest document y; frame.scale pixels per document unit),
// with the raster's planes and one more for alpha: gray and alpha for one
// plane, red, green, blue and alpha for three. Each picture pixel shows the
// raster pixel under its centre, mapped through the raster's matrix (any
// matrix that can be inverted), with alpha 255; where no raster pixel lies
// under it, all its bytes are 0. So when the raster's pixels are the
// canvas's (the same size, edges on the same lines), every covered pixel is
// copied exactly. An art that is no raster, a raster with no pixels or a
// matrix that cannot be inverted gives an empty picture.
Picture canvasPicture(const Document& document, ArtHandle raster, const PixelFrame& frame);

}  // namespace harness
