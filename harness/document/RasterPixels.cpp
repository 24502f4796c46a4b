#include "document/RasterPixels.h"

#include "HarnessCodes.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace harness {

namespace {

int planesOfImageKind(uint16_t imageKind) {
    switch (imageKind) {
    case 0: return 1;
    case 1: return 3;
    default: return 0;
    }
}

// One tile copy, checked: `rows` × `columns` pixels of `channels` planes.
struct TileCopy {
    int64_t rows;
    int64_t columns;
    int channels;
    int64_t rasterRow;  // first row and column of the box, from the raster's first
    int64_t rasterColumn;
    int64_t firstByte;  // the tile's byte of the box's first pixel, channel 0
    int64_t rowBytes;
    int64_t columnBytes;
    int planes[32];  // raster plane of each channel
};

ResultCode planTileCopy(const RasterArt& raster, const RasterSlice& box, const RasterTile& tile,
                        const RasterSlice& tileBox, TileCopy& copy) {
    const RasterInfo& info = raster.info;
    copy.rows = int64_t{box.bottom} - box.top;
    copy.columns = int64_t{box.right} - box.left;
    const int64_t planeCount = int64_t{box.endPlane} - box.firstPlane;
    if (copy.rows < 0 || copy.columns < 0 || box.top < info.top || box.bottom > info.bottom ||
        box.left < info.left || box.right > info.right) {
        return kOutOfRange;
    }
    if (box.firstPlane < 0 || planeCount < 1 || planeCount > 32 ||
        box.endPlane > static_cast<int64_t>(raster.planes.size())) {
        return kOutOfRange;
    }
    copy.channels = static_cast<int>(planeCount);
    for (int k = 0; k < copy.channels; ++k) {
        const int mapped = tile.channelMap[k];
        const bool inBox = mapped >= box.firstPlane && mapped < box.endPlane;
        copy.planes[k] = inBox ? mapped : box.firstPlane + k;
    }
    if (int64_t{tileBox.bottom} - tileBox.top != copy.rows ||
        int64_t{tileBox.right} - tileBox.left != copy.columns) {
        return kOutOfRange;
    }
    copy.rasterRow = int64_t{box.top} - info.top;
    copy.rasterColumn = int64_t{box.left} - info.left;
    copy.rowBytes = tile.rowBytes;
    copy.columnBytes = tile.columnBytes;
    if (copy.rows == 0 || copy.columns == 0) {
        copy.firstByte = 0;
        return 0;
    }
    // The box in the buffer: from its first byte to the last channel of its last pixel.
    const int64_t tileRow = int64_t{tileBox.top} - tile.bounds.top;
    const int64_t tileColumn = int64_t{tileBox.left} - tile.bounds.left;
    if (!tile.data || copy.rowBytes < 1 || copy.columnBytes < copy.channels || tileRow < 0 ||
        tileColumn < 0) {
        return kOutOfRange;
    }
    const int64_t rowSpan = (tileColumn + copy.columns - 1) * copy.columnBytes + copy.channels;
    if (rowSpan > copy.rowBytes) return kOutOfRange;
    copy.firstByte = tileRow * copy.rowBytes + tileColumn * copy.columnBytes;
    const int64_t lastByte = copy.firstByte + (copy.rows - 1) * copy.rowBytes +
                             (copy.columns - 1) * copy.columnBytes + copy.channels - 1;
    if (lastByte >= tile.bufferBytes) return kOutOfRange;
    return 0;
}

// Visits every row of every channel of a checked copy, channel by channel
// within a row: (plane, index of the row's first pixel in the plane, tile
// byte of its first pixel). A row's pixels lie columnBytes apart in the tile.
// Channels that share a plane are written in channel order, so the last of
// them wins as it would pixel by pixel.
template <class VisitRow>
void eachTileRow(const RasterArt& raster, const TileCopy& copy, VisitRow visit) {
    const int64_t width = raster.width();
    for (int64_t row = 0; row < copy.rows; ++row) {
        const int64_t rasterStart = (copy.rasterRow + row) * width + copy.rasterColumn;
        const int64_t tileStart = copy.firstByte + row * copy.rowBytes;
        for (int k = 0; k < copy.channels; ++k)
            visit(static_cast<std::size_t>(copy.planes[k]), static_cast<std::size_t>(rasterStart),
                  static_cast<std::size_t>(tileStart + k));
    }
}

// One row of `count` pixels: packed on one side, `step` bytes apart on the other.
void gatherRow(uint8_t* packed, const uint8_t* spread, std::size_t count, std::size_t step) {
    if (step == 1) {
        std::memcpy(packed, spread, count);
        return;
    }
    for (std::size_t c = 0; c < count; ++c) packed[c] = spread[c * step];
}

void scatterRow(uint8_t* spread, const uint8_t* packed, std::size_t count, std::size_t step) {
    if (step == 1) {
        std::memcpy(spread, packed, count);
        return;
    }
    for (std::size_t c = 0; c < count; ++c) spread[c * step] = packed[c];
}

}  // namespace

ResultCode takeRasterInfo(RasterArt& raster, const RasterInfo& info, std::size_t byteLimit,
                          ResultCode overLimit) {
    const int64_t width = int64_t{info.right} - info.left;
    const int64_t height = int64_t{info.bottom} - info.top;
    const int planes = planesOfImageKind(info.imageKind);
    if (width < 1 || height < 1 || width * height > kLargestPlaneBytes || info.bytesPerRow < width ||
        info.bitsPerPixel != 8 || planes == 0) {
        return kBadArgument;
    }
    if (static_cast<uint64_t>(width * height * planes) > byteLimit) return overLimit;
    // Each plane made zeroed in place, not copied from a zeroed one.
    std::vector<std::vector<uint8_t>> made(static_cast<std::size_t>(planes));
    for (auto& plane : made) plane.resize(static_cast<std::size_t>(width * height));
    raster.planes.swap(made);
    raster.info = info;
    raster.bounds = GridBounds{static_cast<float>(info.left), static_cast<float>(info.top),
                               static_cast<float>(info.right), static_cast<float>(info.bottom)};
    return 0;
}

ResultCode readRasterTile(const RasterArt& raster, const RasterSlice& box, RasterTile& tile,
                          const RasterSlice& tileBox) {
    TileCopy copy;
    if (ResultCode refused = planTileCopy(raster, box, tile, tileBox, copy)) return refused;
    auto* bytes = static_cast<uint8_t*>(tile.data);
    const auto columns = static_cast<std::size_t>(copy.columns),
               step = static_cast<std::size_t>(copy.columnBytes);
    eachTileRow(raster, copy, [&](std::size_t plane, std::size_t pixel, std::size_t byte) {
        scatterRow(bytes + byte, raster.planes[plane].data() + pixel, columns, step);
    });
    return 0;
}

ResultCode writeRasterTile(RasterArt& raster, const RasterSlice& box, const RasterTile& tile,
                           const RasterSlice& tileBox) {
    TileCopy copy;
    if (ResultCode refused = planTileCopy(raster, box, tile, tileBox, copy)) return refused;
    const auto* bytes = static_cast<const uint8_t*>(tile.data);
    const auto columns = static_cast<std::size_t>(copy.columns),
               step = static_cast<std::size_t>(copy.columnBytes);
    eachTileRow(raster, copy, [&](std::size_t plane, std::size_t pixel, std::size_t byte) {
        gatherRow(raster.planes[plane].data() + pixel, bytes + byte, columns, step);
    });
    return 0;
}

GridBounds rasterBoundsInDocument(const RasterArt& raster) {
    const GridBounds& b = raster.bounds;
    const PathPoint corners[] = {pixelPointInDocument(raster.matrix, b.left, b.top),
                                 pixelPointInDocument(raster.matrix, b.right, b.top),
                                 pixelPointInDocument(raster.matrix, b.left, b.bottom),
                                 pixelPointInDocument(raster.matrix, b.right, b.bottom)};
    GridBounds mapped{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const PathPoint& p : corners) {
        mapped.left = std::min(mapped.left, p.x);
        mapped.right = std::max(mapped.right, p.x);
        mapped.bottom = std::min(mapped.bottom, p.y);
        mapped.top = std::max(mapped.top, p.y);
    }
    return mapped;
}

}  // namespace harness
