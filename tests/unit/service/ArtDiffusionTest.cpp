// The transfer of the art pipeline: the feather table's shape, read at the
// entries worked out by hand, and the plain inversion.
#include "HostFixture.h"
#include "OwnedGrid.h"
#include "base/HostSuites.h"
#include "client/PathBuilders.h"
#include "service/ArtDiffusion.h"
#include "service/Defaults.h"
#include "suites/Suites.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

namespace {

SorvelParams paramsWith(uint16_t flags, float featherAmount) {
    SorvelParams params{};
    params.flags = flags;
    params.featherAmount = featherAmount;
    return params;
}

std::vector<uint8_t> tableOf(const SorvelParams& params) {
    std::vector<uint8_t> table(256);
    buildTransferTable(params, table.data());
    return table;
}

}  // namespace

TEST(TransferTableTest, FeatherTablesAtTheEntriesWorkedOutByHand) {
    struct Case {
        const char* reason;
        uint16_t flags;
        float amount;
        std::vector<std::pair<int, int>> entries;
    } cases[] = {
        {"low band of 0.2: slope 10/9, gain 1/9",
         kSorvelFeatherLow,
         0.2f,
         {{0, 0}, {25, 7}, {51, 28}, {100, 83}, {128, 114}, {200, 194}, {255, 255}}},
        {"both bands of 0.2: slope 1.25, gains 0.125",
         kSorvelFeatherLow | kSorvelFeatherHigh,
         0.2f,
         {{0, 0}, {25, 8}, {51, 32}, {127, 127}, {128, 128}, {204, 223}, {230, 247}, {255, 255}}},
        {"both bands of 0.25, inverted",
         kSorvelFeatherLow | kSorvelFeatherHigh | kSorvelInvertOutput,
         0.25f,
         {{0, 255}, {50, 229}, {127, 128}, {128, 127}, {200, 32}, {255, 0}}},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> table = tableOf(paramsWith(c.flags, c.amount));
        for (auto [index, expected] : c.entries)
            EXPECT_EQ(table[index], expected) << c.reason << ", entry " << index;
    }
}

TEST(TransferTableTest, TheCurveFieldsOfALowBand) {
    const FeatherFuncs feather(paramsWith(kSorvelFeatherLow, 0.2f));
    EXPECT_FLOAT_EQ(feather.lowEnd, 0.2f);
    EXPECT_EQ(feather.highStart, 1.0f);
    EXPECT_FLOAT_EQ(feather.slope, 10.0f / 9.0f);
    EXPECT_FLOAT_EQ(feather.lowGain, 1.0f / 9.0f);
    EXPECT_EQ(feather.invert, 0);
}

TEST(TransferTableTest, ABandIsWholeBytesWideAndOnlyPastHalfAByteRoundsUp) {
    // featherAmount x 255 in single precision, plus 0.49 in double, truncated:
    // exactly 12.5 bytes is a band of 12, not 13.
    struct Case {
        const char* reason;
        float amount;
        int bytes;
    } cases[] = {
        {"12.5 bytes exactly", 0x1.919192p-5f, 12}, {"one step above 12.5", 0x1.919194p-5f, 12},
        {"12.52 bytes", 12.52f / 255.0f, 13},       {"12.49 bytes", 12.49f / 255.0f, 12},
        {"half a byte", 0.5f / 255.0f, 0},          {"0.52 bytes", 0.52f / 255.0f, 1},
    };
    for (const Case& c : cases) {
        const FeatherFuncs both(paramsWith(kSorvelFeatherLow | kSorvelFeatherHigh, c.amount));
        EXPECT_EQ(both.lowEnd, static_cast<float>(c.bytes) / 255.0f) << c.reason;
        EXPECT_EQ(both.highStart, static_cast<float>(255 - c.bytes) / 255.0f) << c.reason;
    }
    static_assert(0x1.919192p-5f * 255.0f == 12.5f, "the first case is 12.5 bytes exactly");
}

TEST(TransferTableTest, IdentityInversionAndDegenerateAmounts) {
    std::vector<uint8_t> identity(256), inverted(256);
    for (int j = 0; j < 256; ++j)
        identity[j] = static_cast<uint8_t>(j), inverted[j] = static_cast<uint8_t>(255 - j);
    EXPECT_EQ(tableOf(paramsWith(0, 0.3f)), identity) << "no band and no inversion: the bytes stay";
    EXPECT_EQ(tableOf(paramsWith(kSorvelInvertOutput, 0.3f)), inverted) << "inversion alone";
    EXPECT_EQ(tableOf(paramsWith(kSorvelFeatherLow, 0.0f)), identity) << "a low band of nothing";
    // Overlapping bands and amounts that are no fraction still make a table,
    // with no conversion out of range on the way (the sanitizer build checks).
    for (float amount : {0.7f, 1.0f, 4.0f, -1.0f, -1e30f, 1e30f, -std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN()}) {
        const std::vector<uint8_t> table =
            tableOf(paramsWith(kSorvelFeatherLow | kSorvelFeatherHigh, amount));
        EXPECT_EQ(table.size(), 256u) << amount;
    }
}

// Raster sizes the harness's rasterizer never makes: its raster suite is
// served as it is but for the raster info, which says what each case needs.
namespace {

RasterInfo fakedInfo{};

ResultCode readFakedInfo(ArtHandle, RasterInfo* info) {
    *info = fakedInfo;
    return 0;
}

class RasterSizeTest : public HostTest {
protected:
    ZTRasterSuite fakedRaster = harness::rasterSuiteTable;

    void SetUp() override {
        HostTest::SetUp();
        obtain(artSuite);
        obtain(artSetSuite);
        obtain(rasterizeSuite);
        obtain(rasterSuite);
        obtain(realMathSuite);
        fakedRaster.readRasterInfo = &readFakedInfo;
        rasterSuite = &fakedRaster;
    }
    void TearDown() override {
        rasterSuite = &harness::rasterSuiteTable;
        giveBack(realMathSuite);
        giveBack(rasterSuite);
        giveBack(rasterizeSuite);
        giveBack(artSetSuite);
        giveBack(artSuite);
        HostTest::TearDown();
    }
};

}  // namespace

TEST_F(RasterSizeTest, ARasterOfNoPixelsOrTooManyIsRefusedWithNothingLeft) {
    const ArtHandle shape = harness::addEllipse(host.document(), {0, 0}, 10, 6, {255, 255, 255});
    SorvelParams params{};
    setFalloffDefaults(&params, 1);
    struct Case {
        const char* reason;
        int32_t right, bottom;
    } cases[] = {
        {"no columns", 0, 12},
        {"no rows", 20, 0},
        {"fewer than no columns", -3, 12},
        {"a pixel count past 32 bits", 70000, 70000},
    };
    for (const Case& c : cases) {
        fakedInfo = RasterInfo{};
        fakedInfo.right = c.right;
        fakedInfo.bottom = c.bottom;
        const std::size_t arts = host.document().artCount();
        const int blocks = host.callCount("newBlock");
        EXPECT_EQ(raisedCode([&] { makeArtDiffusion(&shape, 1, params, 0, nullptr); }), kCant) << c.reason;
        EXPECT_EQ(host.callCount("newBlock"), blocks) << c.reason << ": nothing allocated";
        EXPECT_EQ(host.document().artCount(), arts) << c.reason << ": the output raster removed";
        EXPECT_EQ(host.document().artSetCount(), 0u) << c.reason;
    }
}

// The mask step on its own: the output tile is the test's, so every
// difference from the comparison rendering can be set, 254 included, which
// the host's rasterizer never makes on its own.
namespace {

class MaskPassTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        obtain(artSuite);
        obtain(artSetSuite);
        obtain(rasterizeSuite);
        obtain(rasterSuite);
        obtain(realMathSuite);
    }
    void TearDown() override {
        giveBack(realMathSuite);
        giveBack(rasterSuite);
        giveBack(rasterizeSuite);
        giveBack(artSetSuite);
        giveBack(artSuite);
        HostTest::TearDown();
    }

    // A one-plane rendering of `set` with `options`, its box and its bytes.
    ArtHandle render(ArtSetHandle set, const GridBounds& bounds, int32_t options, RasterSlice& box,
                     std::vector<uint8_t>& bytes) {
        RasterizeSettings settings{};
        settings.rasterKind = 2;
        settings.dotsPerInch = 72;
        settings.options = options;
        ArtHandle raster = nullptr;
        EXPECT_EQ(rasterizeSuite->rasterizeArtSet(set, &settings, &bounds, 2, nullptr, &raster, 0), 0);
        RasterInfo info{};
        EXPECT_EQ(rasterSuite->readRasterInfo(raster, &info), 0);
        box = RasterSlice{info.top, info.left, info.bottom, info.right, 0, 1};
        bytes.assign(static_cast<std::size_t>(info.right - info.left) * (info.bottom - info.top), 0);
        RasterTile tile = tileOver(box, bytes);
        EXPECT_EQ(rasterSuite->readTile(raster, &box, &tile, &tile.bounds), 0);
        return raster;
    }

    static RasterTile tileOver(const RasterSlice& box, std::vector<uint8_t>& bytes) {
        RasterTile tile{};
        tile.data = bytes.data();
        tile.bounds = box;
        tile.rowBytes = box.right - box.left;
        tile.columnBytes = 1;
        tile.bufferBytes = static_cast<int32_t>(bytes.size());
        return tile;
    }
};

}  // namespace

TEST_F(MaskPassTest, ADifferenceOf254FixesTheCellAndTheOddRastersExtraColumnAndRowStayFree) {
    // White over 5 x 3 pixels: a grid of 6 x 4, one column and one row beyond the raster.
    const ArtHandle shape =
        harness::addPolyline(host.document(), {{0, 0}, {5, 0}, {5, 3}, {0, 3}}, true, {255, 255, 255});
    ArtSetHandle set = nullptr;
    ASSERT_EQ(artSetSuite->createArtSet(&set), 0);
    ASSERT_EQ(artSetSuite->loadArtSet(set, &shape, 1), 0);
    GridBounds bounds{};
    ASSERT_EQ(rasterizeSuite->readArtSetBounds(set, &bounds, 0), 0);

    RasterSlice box{};
    std::vector<uint8_t> comparisonBytes, outputBytes;
    const ArtHandle comparison = render(set, bounds, 0, box, comparisonBytes);
    ASSERT_EQ(artSuite->removeArt(comparison), 0);
    const ArtHandle output = render(set, bounds, 2, box, outputBytes);
    const int32_t width = box.right - box.left, height = box.bottom - box.top;
    ASSERT_EQ(width, 5);
    ASSERT_EQ(height, 3);
    for (uint8_t c : comparisonBytes) ASSERT_EQ(c, 255) << "the comparison covers every pixel";

    // Differences by pixel, row by row, each row another order so that a row
    // read one cell off would show.
    const int32_t differences[3][5] = {
        {255, 254, 253, 0, 254}, {253, 254, 255, 254, 1}, {254, 0, 254, 253, 255}};
    for (int32_t row = 0; row < height; ++row) {
        for (int32_t column = 0; column < width; ++column) {
            outputBytes[row * width + column] = static_cast<uint8_t>(255 - differences[row][column]);
        }
    }
    for (bool invert : {false, true}) {
        SCOPED_TRACE(invert ? "invertMask: fixed below 254" : "fixed from 254 on");
        SorvelParams params{};
        params.flags = invert ? kSorvelInvertMask : 0;
        RasterizeSettings settings{};
        settings.rasterKind = 2;
        settings.dotsPerInch = 72;
        settings.options = 0;
        const RasterTile tile = tileOver(box, outputBytes);
        ValueGrid grid;
        grid.setSize(width, height);
        ASSERT_EQ(
            raisedCode([&] { maskPass(false, set, settings, bounds, tile, box, grid, params, output); }), 0);
        ASSERT_EQ(grid.width, 6);
        ASSERT_EQ(grid.cellCount, 24);
        for (int32_t row = 0; row < 4; ++row) {
            for (int32_t column = 0; column < 6; ++column) {
                const bool inRaster = row < height && column < width;
                const bool fixed =
                    inRaster && (invert ? differences[row][column] < 254 : differences[row][column] >= 254);
                EXPECT_EQ((grid.flags[row * 6 + column] & kFixedFlag) != 0, fixed)
                    << "column " << column << ", row " << row;
            }
        }
        grid.freeAll();
    }
    EXPECT_EQ(host.document().artCount(), 2u) << "the comparison rendering removed";
    EXPECT_EQ(artSuite->removeArt(output), 0);
    EXPECT_EQ(artSetSuite->removeArtSet(&set), 0);
    host.document().removeArt(shape);
}
