// Raster arts: their pixel format, their planes and the tiles that read and
// write them.
//
// A raster's pixel box is its RasterInfo's (left, top, right, bottom): rows
// top ... bottom − 1 grow downward, columns left ... right − 1. Each plane
// holds width × height bytes, row `top` first, tightly packed whatever
// `bytesPerRow` says (it is recorded, not used for storage).
//
// imageKind, the harness's own meaning: 0 is one 8-bit plane (gray), 1 is
// three 8-bit planes (red, green, blue). bitsPerPixel is 8 per plane.
#pragma once

#include "document/ArtMatrixMath.h"
#include "host/HostRecords.h"
#include "host/ResultCodes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace harness {

struct RasterArt {
    RasterInfo info{};                         // as last written
    std::vector<std::vector<uint8_t>> planes;  // none until info is written
    ArtMatrix matrix = kIdentityMatrix;
    // Raster bounds in pixel space (columns left ... right, rows top ... bottom):
    // the pixel box once info is written, or what writeRasterBounds gave.
    GridBounds bounds{};
    // Where createArt placed it.
    int16_t placement = 0;
    ArtHandle reference = nullptr;

    int32_t width() const { return info.right - info.left; }
    int32_t height() const { return info.bottom - info.top; }
};

// The largest plane the harness makes, in bytes; anything larger is taken
// for a broken size.
constexpr int64_t kLargestPlaneBytes = int64_t{1} << 28;

// "ZT Raster Suite" #2: the raster takes the size and format of `info`, its
// planes made anew and zeroed. A size of no pixels, one past the largest
// plane, fewer bytes per row than pixels, or a format other than the two
// above is refused with kBadArgument and changes nothing; planes that would
// take more than `byteLimit` bytes in all, with `overLimit`.
ResultCode takeRasterInfo(RasterArt& raster, const RasterInfo& info, std::size_t byteLimit = SIZE_MAX,
                          ResultCode overLimit = kNoMemory);

// #9 and #10. `box` is a slice of the raster (rows, columns, planes
// firstPlane ... endPlane − 1); the pixel at raster (row r, column c) goes to
// the tile's (r − box.top + tileBox.top, c − box.left + tileBox.left), and
// tileBox covers as many rows and columns as box. The tile's buffer stands
// for tile.bounds: its first byte is the tile's (bounds.top, bounds.left),
// rows rowBytes apart, pixels columnBytes apart; channel k of a pixel is its
// k-th byte. Channel k moves to or from raster plane channelMap[k] when that
// is one of the box's planes, and otherwise to or from the box's k-th plane
// (firstPlane + k): a tile whose map is all 0 reads plane i through a box of
// planes i ... i + 1, and one whose channelMap[0] is i writes it back. A box
// outside the raster (its planes among them), or a tile box reaching outside
// the buffer's rows or past bufferBytes is refused with kOutOfRange before
// anything is copied; only the box's width of each row is copied, whatever
// rowBytes is.
ResultCode readRasterTile(const RasterArt& raster, const RasterSlice& box, RasterTile& tile,
                          const RasterSlice& tileBox);
ResultCode writeRasterTile(RasterArt& raster, const RasterSlice& box, const RasterTile& tile,
                           const RasterSlice& tileBox);

// The raster's bounds mapped through its matrix into the document, top >= bottom.
GridBounds rasterBoundsInDocument(const RasterArt& raster);

}  // namespace harness
