// "ZT Raster Suite" (the pixels, format, bounds and matrix of raster arts)
// and "ZT Real Math Suite" (concatenating onto a matrix; the convention is
// document/ArtMatrixMath.h's).
#include "HostCall.h"
#include "document/ArtMatrixMath.h"
#include "suites/Suites.h"

namespace harness {

namespace {

ResultCode readRasterInfo(ArtHandle raster, RasterInfo* info) {
    return hostCall(Operation::readRasterInfo,
                    [&](Host& host) { return host.document().readRasterInfo(raster, info); });
}

ResultCode writeRasterInfo(ArtHandle raster, const RasterInfo* info) {
    return hostCall(Operation::writeRasterInfo,
                    [&](Host& host) { return host.document().writeRasterInfo(raster, info); });
}

ResultCode readRasterMatrix(ArtHandle raster, ArtMatrix* matrix) {
    return hostCall(Operation::readRasterMatrix,
                    [&](Host& host) { return host.document().readRasterMatrix(raster, matrix); });
}

ResultCode writeRasterMatrix(ArtHandle raster, const ArtMatrix* matrix) {
    return hostCall(Operation::writeRasterMatrix,
                    [&](Host& host) { return host.document().writeRasterMatrix(raster, matrix); });
}

ResultCode writeRasterBounds(ArtHandle raster, const GridBounds* bounds) {
    return hostCall(Operation::writeRasterBounds,
                    [&](Host& host) { return host.document().writeRasterBounds(raster, bounds); });
}

ResultCode readTile(ArtHandle raster, const RasterSlice* box, RasterTile* tile, const RasterSlice* tileBox) {
    return hostCall(Operation::readTile,
                    [&](Host& host) { return host.document().readTile(raster, box, tile, tileBox); });
}

ResultCode writeTile(ArtHandle raster, const RasterSlice* box, RasterTile* tile, const RasterSlice* tileBox) {
    return hostCall(Operation::writeTile,
                    [&](Host& host) { return host.document().writeTile(raster, box, tile, tileBox); });
}

void concatTranslation(ArtMatrix* matrix, float x, float y) {
    hostCallVoid(Operation::concatTranslation, [&](Host&) {
        if (matrix) harness::concatTranslation(*matrix, x, y);
    });
}

void concatScaling(ArtMatrix* matrix, float xScale, float yScale) {
    hostCallVoid(Operation::concatScaling, [&](Host&) {
        if (matrix) harness::concatScaling(*matrix, xScale, yScale);
    });
}

}  // namespace

const ZTRasterSuite rasterSuiteTable = [] {
    ZTRasterSuite table{};
    table.readRasterInfo = &readRasterInfo;
    table.writeRasterInfo = &writeRasterInfo;
    reserve(table.reserved3To4);
    table.readRasterMatrix = &readRasterMatrix;
    table.writeRasterMatrix = &writeRasterMatrix;
    reserve(table.reserved7);
    table.writeRasterBounds = &writeRasterBounds;
    table.readTile = &readTile;
    table.writeTile = &writeTile;
    return table;
}();

const ZTRealMathSuite realMathSuiteTable = [] {
    ZTRealMathSuite table{};
    reserve(table.reserved1To43);
    table.concatTranslation = &concatTranslation;
    table.concatScaling = &concatScaling;
    return table;
}();

}  // namespace harness
