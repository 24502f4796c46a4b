#include "service/RasterOutput.h"

#include "base/Blocks.h"
#include "base/Failure.h"
#include "base/Guard.h"
#include "base/HostSuites.h"
#include "service/RasterOutputCells.h"
#include "solver/Shaping.h"

#include <cstdint>

namespace {

constexpr int16_t kRasterArtKind = 9;
constexpr int16_t kPlaceAboveAll = 5;
constexpr int kPixelShift = 21;

// The grid holds the tile when every byte of the buffer, a last partial row
// included, lands on a cell: rows of rowBytes bytes, the grid skipping its
// extra columns after each.
void requireGridHoldsTile(const RasterTile& tile, const ValueGrid& grid) {
    require(tile.data != nullptr || tile.bufferBytes == 0);
    require(tile.rowBytes > 0 && tile.bufferBytes >= 0 && grid.width >= tile.rowBytes);
    const int64_t fullRows = tile.bufferBytes / tile.rowBytes;
    const int64_t cellsReached = fullRows * grid.width + tile.bufferBytes % tile.rowBytes;
    require(cellsReached <= grid.cellCount);
}

// Visits (first byte, first cell, byte count) for every row of the tile, the
// last partial row included: whole rows, so that each row's loop runs over
// plain arrays the compiler can vectorize.
template <class VisitRow>
void walkTileRows(const RasterTile& tile, const ValueGrid& grid, VisitRow visit) {
    int64_t cell = 0;
    for (int32_t byte = 0; byte < tile.bufferBytes; byte += tile.rowBytes, cell += grid.width) {
        const int32_t count =
            tile.bufferBytes - byte > tile.rowBytes ? tile.rowBytes : tile.bufferBytes - byte;
        visit(byte, cell, count);
    }
}

void valuesToPixels(uint8_t* __restrict pixels, const int32_t* __restrict values, int32_t count) {
    for (int32_t k = 0; k < count; ++k)
        pixels[k] = static_cast<uint8_t>(static_cast<uint32_t>(values[k]) >> kPixelShift);
}

void valuesToPixelsThroughPlain(uint8_t* pixels, const int32_t* values, int32_t count, const uint8_t* table) {
    for (int32_t k = 0; k < count; ++k) pixels[k] = pixelThrough(values[k], table);
}

using PixelsThrough = void (*)(uint8_t*, const int32_t*, int32_t, const uint8_t*);

// The byte permutes where the processor has them: a table lookup a byte
// costs the plain loop more than the whole conversion does.
PixelsThrough pixelsThrough() {
#if defined(__x86_64__)
    static const PixelsThrough chosen =
        __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi")
            ? valuesToPixelsThroughVbmi
            : valuesToPixelsThroughPlain;
    return chosen;
#else
    return valuesToPixelsThroughPlain;
#endif
}

void pixelsToValues(int32_t* __restrict values, const uint8_t* __restrict pixels, int32_t count) {
    for (int32_t k = 0; k < count; ++k) values[k] = static_cast<int32_t>(uint32_t{pixels[k]} << kPixelShift);
}

}  // namespace

void gridToTile(const ValueGrid& grid, RasterTile& tile) {
    requireGridHoldsTile(tile, grid);
    auto* bytes = static_cast<uint8_t*>(tile.data);
    walkTileRows(tile, grid, [&](int32_t byte, int64_t cell, int32_t count) {
        valuesToPixels(bytes + byte, grid.values + cell, count);
    });
}

void gridToTileThrough(const ValueGrid& grid, RasterTile& tile, const uint8_t table[256]) {
    requireGridHoldsTile(tile, grid);
    const PixelsThrough convert = pixelsThrough();
    auto* bytes = static_cast<uint8_t*>(tile.data);
    walkTileRows(tile, grid, [&](int32_t byte, int64_t cell, int32_t count) {
        convert(bytes + byte, grid.values + cell, count, table);
    });
}

void tileToGrid(const RasterTile& tile, ValueGrid& grid) {
    requireGridHoldsTile(tile, grid);
    const auto* bytes = static_cast<const uint8_t*>(tile.data);
    walkTileRows(tile, grid, [&](int32_t byte, int64_t cell, int32_t count) {
        pixelsToValues(grid.values + cell, bytes + byte, count);
    });
}

namespace {

// A tile of the whole grid, its buffer filled by `fill` (grid, pixels).
template <class Fill>
RasterTile wholeGridTile(const PlacedGrid& grid, const GridBounds& bounds, Fill fill) {
    RasterTile tile{};
    tile.data = allocBlock(static_cast<uint64_t>(grid.cellCount), kTileLabel);
    // The grid covers these bounds, so each one fits a 32-bit line number.
    tile.bounds.top = static_cast<int32_t>(bounds.top);
    tile.bounds.left = static_cast<int32_t>(bounds.left);
    tile.bounds.bottom = static_cast<int32_t>(bounds.bottom);
    tile.bounds.right = static_cast<int32_t>(bounds.right);
    tile.bounds.firstPlane = 0;
    tile.bounds.endPlane = 1;
    tile.rowBytes = grid.width;
    tile.columnBytes = 1;
    tile.bufferBytes = grid.cellCount;
    for (int16_t k = 0; k < 32; ++k) tile.channelMap[k] = k;
    try {
        fill(grid, tile);
    } catch (...) {
        releaseTileQuietly(tile);
        throw;
    }
    return tile;
}

}  // namespace

RasterTile tileFromGrid(const PlacedGrid& grid, const GridBounds& bounds) {
    return wholeGridTile(grid, bounds, [](const PlacedGrid& g, RasterTile& tile) { gridToTile(g, tile); });
}

RasterTile tileFromEasedGrid(const PlacedGrid& grid, const GridBounds& bounds) {
    return wholeGridTile(grid, bounds, [](const PlacedGrid& g, RasterTile& tile) {
        // As wide as the grid, the tile is its cells in order.
        requireGridHoldsTile(tile, g);
        easeIntoPixels(g, static_cast<uint8_t*>(tile.data));
    });
}

namespace {

void placeTile(ArtHandle art, RasterTile& tile) {
    const int32_t left = tile.bounds.left;
    const int32_t bottom = tile.bounds.bottom;
    const int64_t width = int64_t{tile.bounds.right} - left;
    const int64_t height = int64_t{tile.bounds.top} - bottom;
    require(width <= INT32_MAX && height <= INT32_MAX);
    tile.bounds = RasterSlice{0, 0, static_cast<int32_t>(height), static_cast<int32_t>(width), 0, 1};

    RasterInfo info{};
    info.right = static_cast<int32_t>(width);
    info.bottom = static_cast<int32_t>(height);
    info.bytesPerRow = static_cast<int32_t>(width);
    info.bitsPerPixel = 8;
    checkHostResult(rasterSuite->writeRasterInfo(art, &info));
    checkHostResult(rasterSuite->writeTile(art, &tile.bounds, &tile, &tile.bounds));
    const GridBounds pixelBounds{0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)};
    checkHostResult(rasterSuite->writeRasterBounds(art, &pixelBounds));

    // Turn the rows over, so that row 0 (the grid's lowest row) lies at the
    // bottom, then move the raster onto the grid's rectangle.
    ArtMatrix matrix{};
    checkHostResult(rasterSuite->readRasterMatrix(art, &matrix));
    realMathSuite->concatScaling(&matrix, 1.0f, -1.0f);
    realMathSuite->concatTranslation(&matrix, static_cast<float>(left), static_cast<float>(bottom));
    checkHostResult(rasterSuite->writeRasterMatrix(art, &matrix));
}

}  // namespace

ArtHandle makeRasterArt(RasterTile& tile) {
    ArtHandle art = nullptr;
    try {
        // Bounds narrower than one unit truncate to a box of no pixels: no raster to make.
        require(tile.bounds.right > tile.bounds.left && tile.bounds.top > tile.bounds.bottom);
        ArtHandle created = nullptr;
        checkHostResult(artSuite->createArt(kRasterArtKind, kPlaceAboveAll, nullptr, &created));
        art = created;
        placeTile(art, tile);
        freeBlock(tile.data);
        tile.data = nullptr;
    } catch (...) {
        // Nothing a failed call made stays in the document.
        if (art) artSuite->removeArt(art);
        releaseTileQuietly(tile);
        throw;
    }
    return art;
}

void releaseTileQuietly(RasterTile& tile) noexcept {
    if (!tile.data) return;
    releaseQuietly([&] {
        freeBlock(tile.data);
        tile.data = nullptr;
    });
}
