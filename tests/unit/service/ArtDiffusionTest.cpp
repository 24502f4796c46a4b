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
        {"low band of 0.2: slope 10/9, gain 1/9", kSorvelFeatherLow, 0.2f,
         {{0, 0}, {25, 7}, {51, 28}, {100, 83}, {128, 114}, {200, 194}, {255, 255}}},
        {"both bands of 0.2: slope 1.25, gains 0.125", kSorvelFeatherLow | kSorvelFeatherHigh, 0.2f,
         {{0, 0}, {25, 8}, {51, 32}, {127, 127}, {128, 128}, {204, 223}, {230, 247}, {255, 255}}},
        {"both bands of 0.25, inverted", kSorvelFeatherLow | kSorvelFeatherHigh | kSorvelInvertOutput,
         0.25f, {{0, 255}, {50, 229}, {127, 128}, {128, 127}, {200, 32}, {255, 0}}},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> table = tableOf(paramsWith(c.flags, c.amount));
        for (auto [index, expected] : c.entries) EXPECT_EQ(table[index], expected) << c.reason << ", entry " << index;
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

TEST(TransferTableTest, IdentityInversionAndDegenerateAmounts) {
    std::vector<uint8_t> identity(256), inverted(256);
    for (int j = 0; j < 256; ++j) identity[j] = static_cast<uint8_t>(j), inverted[j] = static_cast<uint8_t>(255 - j);
    EXPECT_EQ(tableOf(paramsWith(0, 0.3f)), identity) << "no band and no inversion: the bytes stay";
    EXPECT_EQ(tableOf(paramsWith(kSorvelInvertOutput, 0.3f)), inverted) << "inversion alone";
    EXPECT_EQ(tableOf(paramsWith(kSorvelFeatherLow, 0.0f)), identity) << "a low band of nothing";
    // Overlapping bands and amounts that are no fraction still make a table,
    // with no conversion out of range on the way (the sanitizer build checks).
    for (float amount : {0.7f, 1.0f, 4.0f, -1.0f, -1e30f, 1e30f, -std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN()}) {
        const std::vector<uint8_t> table = tableOf(paramsWith(kSorvelFeatherLow | kSorvelFeatherHigh, amount));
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
