// Raster arts through "ZT Raster Suite" and "ZT Real Math Suite": sizes,
// tiles in and out of the planes, and where the matrix puts the pixels.
#include "HarnessCodes.h"
#include "Host.h"
#include "document/ArtMatrixMath.h"
#include "suites/Suites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <numeric>
#include <vector>

namespace {

RasterInfo rasterInfo(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t bytesPerRow,
                      uint16_t imageKind = 0, uint16_t bitsPerPixel = 8) {
    RasterInfo info{};
    info.left = left;
    info.top = top;
    info.right = right;
    info.bottom = bottom;
    info.bytesPerRow = bytesPerRow;
    info.imageKind = imageKind;
    info.bitsPerPixel = bitsPerPixel;
    return info;
}

RasterInfo grayInfo(int32_t width, int32_t height) { return rasterInfo(0, 0, width, height, width); }

RasterSlice slice(int32_t top, int32_t left, int32_t bottom, int32_t right, int32_t firstPlane = 0,
                  int32_t endPlane = 1) {
    return RasterSlice{top, left, bottom, right, firstPlane, endPlane};
}

// A tile over a buffer of the test's own, standing for rows and columns from 0.
RasterTile tileOver(std::vector<uint8_t>& buffer, int32_t rowBytes, int32_t columnBytes = 1) {
    RasterTile tile{};
    tile.data = buffer.data();
    tile.rowBytes = rowBytes;
    tile.columnBytes = columnBytes;
    tile.bufferBytes = static_cast<int32_t>(buffer.size());
    for (int16_t k = 0; k < 32; ++k) tile.channelMap[k] = k;
    return tile;
}

class RasterSuiteTest : public ::testing::Test {
protected:
    harness::Host host;
    const ZTArtSuite& art = harness::artSuiteTable;
    const ZTRasterSuite& rasters = harness::rasterSuiteTable;
    const ZTRealMathSuite& math = harness::realMathSuiteTable;

    ArtHandle newRaster(const RasterInfo& info) {
        ArtHandle made = nullptr;
        EXPECT_EQ(art.createArt(harness::kRasterArtKind, 5, nullptr, &made), 0);
        EXPECT_EQ(rasters.writeRasterInfo(made, &info), 0);
        return made;
    }
    const harness::RasterArt& raster(ArtHandle handle) { return *host.document().rasterArt(handle); }
};

}  // namespace

TEST_F(RasterSuiteTest, TheRasterTakesTheSizeWrittenAndRefusesNonsense) {
    const ArtHandle handle = newRaster(rasterInfo(0, 0, 5, 3, 8));
    ASSERT_EQ(raster(handle).planes.size(), 1u);
    EXPECT_EQ(raster(handle).planes[0], std::vector<uint8_t>(15, 0)) << "5 x 3, packed, zeroed";
    RasterInfo read{};
    ASSERT_EQ(rasters.readRasterInfo(handle, &read), 0);
    EXPECT_EQ(read.bytesPerRow, 8) << "recorded as written";
    EXPECT_EQ(read.right, 5);

    const RasterInfo colour = rasterInfo(0, 0, 2, 2, 2, 1);
    ASSERT_EQ(rasters.writeRasterInfo(handle, &colour), 0);
    EXPECT_EQ(raster(handle).planes, std::vector<std::vector<uint8_t>>(3, std::vector<uint8_t>(4, 0)))
        << "three planes made anew";

    struct Case {
        const char* reason;
        RasterInfo info;
    } cases[] = {
        {"no columns", grayInfo(0, 3)},
        {"negative height", rasterInfo(0, 4, 3, 3, 3)},
        {"fewer bytes per row than pixels", rasterInfo(0, 0, 4, 2, 3)},
        {"16 bits per pixel", rasterInfo(0, 0, 4, 2, 4, 0, 16)},
        {"an unknown image kind", rasterInfo(0, 0, 4, 2, 4, 7)},
        {"a plane past the largest", grayInfo(1 << 15, 1 << 14)},
        {"a width that overflows 32 bits", rasterInfo(-2, 0, INT32_MAX, 1, INT32_MAX)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rasters.writeRasterInfo(handle, &c.info), harness::kBadArgument) << c.reason;
        EXPECT_EQ(raster(handle).planes.size(), 3u) << c.reason << ": nothing changed";
        EXPECT_EQ(raster(handle).info.right, 2) << c.reason;
    }
}

TEST_F(RasterSuiteTest, TheHostsMemoryBudgetBoundsEveryRastersPlanes) {
    const ArtHandle handle = newRaster(grayInfo(2, 2));
    const RasterInfo budget = grayInfo(300, 1);
    const RasterInfo byteMore = grayInfo(301, 1);
    host.setAllocationBudget(300, 71);
    EXPECT_EQ(rasters.writeRasterInfo(handle, &budget), 0) << "exactly the budget";
    const RasterInfo colour = rasterInfo(0, 0, 10, 10, 10, 1);
    EXPECT_EQ(rasters.writeRasterInfo(handle, &colour), 0) << "three planes of 100";
    const RasterInfo past = rasterInfo(0, 0, 101, 1, 101, 1);
    EXPECT_EQ(rasters.writeRasterInfo(handle, &past), 71) << "303 bytes in all";
    EXPECT_EQ(raster(handle).planes.size(), 3u) << "a refusal changes nothing";
    EXPECT_EQ(raster(handle).info.right, 10);
    EXPECT_EQ(rasters.writeRasterInfo(handle, &byteMore), 71);
    host.clearAllocationBudget();
    EXPECT_EQ(rasters.writeRasterInfo(handle, &byteMore), 0);
}

TEST_F(RasterSuiteTest, ATileWithWiderRowsCopiesOnlyTheBoxWidthOfEachRow) {
    // The module's tile: rows of 6 bytes for a raster 4 wide, and bytes past
    // each row's 4 that must not reach the raster.
    const ArtHandle handle = newRaster(grayInfo(4, 3));
    std::vector<uint8_t> buffer(18);
    std::iota(buffer.begin(), buffer.end(), uint8_t{1});
    RasterTile tile = tileOver(buffer, 6);
    tile.bounds = slice(0, 0, 3, 4);
    ASSERT_EQ(rasters.writeTile(handle, &tile.bounds, &tile, &tile.bounds), 0);
    EXPECT_EQ(raster(handle).planes[0], (std::vector<uint8_t>{1, 2, 3, 4, 7, 8, 9, 10, 13, 14, 15, 16}));

    std::vector<uint8_t> back(18, 0xEE);
    RasterTile readBack = tileOver(back, 6);
    readBack.bounds = tile.bounds;
    ASSERT_EQ(rasters.readTile(handle, &tile.bounds, &readBack, &tile.bounds), 0);
    EXPECT_EQ(back, (std::vector<uint8_t>{1, 2, 3, 4, 0xEE, 0xEE, 7, 8, 9, 10, 0xEE, 0xEE, 13, 14, 15, 16,
                                          0xEE, 0xEE}))
        << "reading leaves the bytes past the box alone";
}

TEST_F(RasterSuiteTest, ABoxLandsAtTheTileBoxAndOneOutsideIsRefusedWithNothingWritten) {
    const ArtHandle handle = newRaster(grayInfo(4, 4));
    std::vector<uint8_t> buffer(16);
    std::iota(buffer.begin(), buffer.end(), uint8_t{1});
    RasterTile tile = tileOver(buffer, 4);
    tile.bounds = slice(0, 0, 4, 4);
    // Raster rows 2-3, columns 1-2 take the tile's rows 0-1, columns 2-3.
    const RasterSlice box = slice(2, 1, 4, 3);
    const RasterSlice tileBox = slice(0, 2, 2, 4);
    ASSERT_EQ(rasters.writeTile(handle, &box, &tile, &tileBox), 0);
    EXPECT_EQ(raster(handle).planes[0],
              (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 4, 0, 0, 7, 8, 0}));

    struct Case {
        const char* reason;
        RasterSlice box, tileBox;
        int32_t bufferBytes;
    } cases[] = {
        {"a row past the raster's last", slice(3, 0, 5, 2), slice(0, 0, 2, 2), 16},
        {"a column before the raster's first", slice(0, -1, 2, 1), slice(0, 0, 2, 2), 16},
        {"a plane the raster does not have", slice(0, 0, 2, 2, 1, 2), slice(0, 0, 2, 2), 16},
        {"no planes", slice(0, 0, 2, 2, 0, 0), slice(0, 0, 2, 2), 16},
        {"rows that run backward", slice(2, 0, 0, 2), slice(2, 0, 0, 2), 16},
        {"a tile box of another size", slice(0, 0, 2, 2), slice(0, 0, 2, 3), 16},
        {"a tile box before the buffer's first row", slice(0, 0, 2, 2), slice(-1, 0, 1, 2), 16},
        {"a tile box past the end of its row", slice(0, 0, 2, 2), slice(0, 3, 2, 5), 16},
        {"a tile box past bufferBytes", slice(0, 0, 2, 2), slice(2, 2, 4, 4), 15},
    };
    const std::vector<uint8_t> before = raster(handle).planes[0];
    for (const Case& c : cases) {
        tile.bufferBytes = c.bufferBytes;
        EXPECT_EQ(rasters.writeTile(handle, &c.box, &tile, &c.tileBox), harness::kOutOfRange) << c.reason;
        EXPECT_EQ(raster(handle).planes[0], before) << c.reason;
        std::vector<uint8_t> untouched(16, 0xEE);
        RasterTile target = tileOver(untouched, 4);
        target.bufferBytes = c.bufferBytes;
        EXPECT_EQ(rasters.readTile(handle, &c.box, &target, &c.tileBox), harness::kOutOfRange) << c.reason;
        EXPECT_EQ(untouched, std::vector<uint8_t>(16, 0xEE)) << c.reason;
    }
}

TEST_F(RasterSuiteTest, TheChannelMapNamesTheRasterPlaneOfEachInterleavedChannel) {
    const ArtHandle handle = newRaster(rasterInfo(0, 0, 2, 1, 2, 1));
    // Two pixels of three channels, 4 bytes apart: the fourth byte is padding.
    std::vector<uint8_t> buffer{10, 20, 30, 99, 11, 21, 31, 99};
    RasterTile tile = tileOver(buffer, 8, 4);
    tile.bounds = slice(0, 0, 1, 2, 0, 3);
    tile.channelMap[0] = 2;
    tile.channelMap[1] = 0;
    tile.channelMap[2] = 1;
    ASSERT_EQ(rasters.writeTile(handle, &tile.bounds, &tile, &tile.bounds), 0);
    EXPECT_EQ(raster(handle).planes, (std::vector<std::vector<uint8_t>>{{20, 21}, {30, 31}, {10, 11}}));

    // A map entry naming a plane outside the box falls back to the box's own
    // plane for that channel: planes 1 ... 2 with channelMap (0, 2) take
    // channel 0 to plane 1 (the box's first) and channel 1 to plane 2 (named).
    std::vector<uint8_t> pair{40, 50, 41, 51};
    RasterTile two = tileOver(pair, 4, 2);
    two.channelMap[0] = 0;
    two.channelMap[1] = 2;
    const RasterSlice planes1To2 = slice(0, 0, 1, 2, 1, 3);
    ASSERT_EQ(rasters.writeTile(handle, &planes1To2, &two, &planes1To2), 0);
    EXPECT_EQ(raster(handle).planes, (std::vector<std::vector<uint8_t>>{{20, 21}, {40, 41}, {50, 51}}));
}

TEST_F(RasterSuiteTest, ChannelsSharingAPlaneWriteItInChannelOrderAndReadItEach) {
    // Rows of two pixels inside a wider, taller raster; both channels of the
    // tile name plane 0, so the later channel's bytes are what the plane keeps.
    const ArtHandle handle = newRaster(rasterInfo(0, 0, 4, 3, 4, 1));
    std::vector<uint8_t> buffer{1, 2, 3, 4, 99, 5, 6, 7, 8, 99};
    RasterTile tile = tileOver(buffer, 5, 2);
    tile.bounds = slice(0, 0, 2, 2, 0, 2);
    tile.channelMap[0] = 0;
    tile.channelMap[1] = 0;
    const RasterSlice box = slice(1, 1, 3, 3, 0, 2);
    ASSERT_EQ(rasters.writeTile(handle, &box, &tile, &tile.bounds), 0);
    EXPECT_EQ(raster(handle).planes[0], (std::vector<uint8_t>{0, 0, 0, 0, 0, 2, 4, 0, 0, 6, 8, 0}));
    EXPECT_EQ(raster(handle).planes[1], std::vector<uint8_t>(12, 0)) << "no channel names plane 1";

    std::vector<uint8_t> read(10, 0xEE);
    RasterTile back = tileOver(read, 5, 2);
    back.bounds = tile.bounds;
    back.channelMap[1] = 0;
    ASSERT_EQ(rasters.readTile(handle, &box, &back, &back.bounds), 0);
    EXPECT_EQ(read, (std::vector<uint8_t>{2, 2, 4, 4, 0xEE, 6, 6, 8, 8, 0xEE})) << "padding untouched";
}

TEST_F(RasterSuiteTest, APlaneIsReadWithAnAllZeroMapAndWrittenBackWithItsOwnNumber) {
    // The art pipeline's tile: one plane of 2 x 1 pixels, a box of planes
    // i ... i + 1, channelMap all 0 to read, channelMap[0] = i to write.
    const ArtHandle handle = newRaster(rasterInfo(0, 0, 2, 1, 2, 1));
    harness::Document& document = host.document();
    harness::RasterArt* stored = nullptr;
    ASSERT_EQ(document.findRaster(handle, stored), 0);
    stored->planes = {{1, 2}, {3, 4}, {5, 6}};
    for (int32_t i = 0; i < 3; ++i) {
        std::vector<uint8_t> one(2, 0xEE);
        RasterTile tile = tileOver(one, 2);
        std::fill(std::begin(tile.channelMap), std::end(tile.channelMap), int16_t{0});
        tile.bounds = slice(0, 0, 1, 2, 0, 1);
        const RasterSlice box = slice(0, 0, 1, 2, i, i + 1);
        ASSERT_EQ(rasters.readTile(handle, &box, &tile, &tile.bounds), 0) << i;
        EXPECT_EQ(one, stored->planes[static_cast<std::size_t>(i)]) << "plane " << i << ", not 0";
        for (uint8_t& byte : one) byte = static_cast<uint8_t>(byte + 100);
        tile.channelMap[0] = static_cast<int16_t>(i);
        ASSERT_EQ(rasters.writeTile(handle, &box, &tile, &tile.bounds), 0) << i;
    }
    EXPECT_EQ(stored->planes, (std::vector<std::vector<uint8_t>>{{101, 102}, {103, 104}, {105, 106}}));

    std::vector<uint8_t> one(2, 0xEE);
    RasterTile tile = tileOver(one, 2);
    const RasterSlice pastTheLast = slice(0, 0, 1, 2, 3, 4);
    EXPECT_EQ(rasters.readTile(handle, &pastTheLast, &tile, &pastTheLast), harness::kOutOfRange)
        << "a box of a plane the raster does not have";
    EXPECT_EQ(one, std::vector<uint8_t>(2, 0xEE));
}

TEST_F(RasterSuiteTest, ScaledThenMovedRow0LiesAtTheBottomAndColumnsRunRight) {
    // The module's placement: concatScaling(1, -1), then concatTranslation(L, B).
    const ArtHandle handle = newRaster(grayInfo(5, 3));
    ArtMatrix m{};
    ASSERT_EQ(rasters.readRasterMatrix(handle, &m), 0);
    math.concatScaling(&m, 1.0f, -1.0f);
    math.concatTranslation(&m, -12.0f, 7.0f);
    ASSERT_EQ(rasters.writeRasterMatrix(handle, &m), 0);
    EXPECT_EQ((std::vector<float>{m.a, m.b, m.c, m.d, m.tx, m.ty}),
              (std::vector<float>{1, 0, 0, -1, -12, 7}));
    EXPECT_EQ(host.callCount("concatScaling"), 1);
    EXPECT_EQ(host.callCount("concatTranslation"), 1);

    struct Case {
        const char* reason;
        float column, row;
        PathPoint document;
    } cases[] = {
        {"row 0, column 0: the bottom left corner", 0, 0, {-12, 7}},
        {"row r lies at y = B + r", 0, 2, {-12, 9}},
        {"column x lies at x = L + x", 4, 0, {-8, 7}},
        {"the far corner of the last pixel", 5, 3, {-7, 10}},
    };
    for (const Case& c : cases) {
        const PathPoint p = harness::pixelPointInDocument(m, c.column, c.row);
        EXPECT_EQ(p.x, c.document.x) << c.reason;
        EXPECT_EQ(p.y, c.document.y) << c.reason;
    }
    const GridBounds pixels{0, 0, 5, 3};
    ASSERT_EQ(rasters.writeRasterBounds(handle, &pixels), 0);
    GridBounds placed{};
    ASSERT_EQ(art.readArtBounds(handle, &placed), 0);
    EXPECT_EQ((std::vector<float>{placed.left, placed.top, placed.right, placed.bottom}),
              (std::vector<float>{-12, 10, -7, 7}))
        << "the raster bounds through the matrix, top above bottom";
}

TEST_F(RasterSuiteTest, ConcatenationAppliesTheMatrixFirstAndTheNewStepAfter) {
    // Moved, then scaled: the move is scaled too.
    ArtMatrix moved = harness::kIdentityMatrix;
    math.concatTranslation(&moved, 3.0f, 4.0f);
    math.concatScaling(&moved, 2.0f, -0.5f);
    EXPECT_EQ((std::vector<float>{moved.a, moved.b, moved.c, moved.d, moved.tx, moved.ty}),
              (std::vector<float>{2, 0, 0, -0.5f, 6, -2}));
    // A quarter turn (x, y) -> (-y, x), then a scaling: the turned rows scale too.
    ArtMatrix turned{0, 1, -1, 0, 0, 0};
    math.concatScaling(&turned, 3.0f, 2.0f);
    EXPECT_EQ((std::vector<float>{turned.a, turned.b, turned.c, turned.d}),
              (std::vector<float>{0, 2, -3, 0}));
    math.concatScaling(nullptr, 1.0f, 1.0f);  // no matrix: nothing happens, nothing breaks
}
