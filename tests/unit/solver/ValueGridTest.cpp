#include "HostFixture.h"
#include "OwnedGrid.h"
#include "solver/ValueGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using ValueGridTest = HostTest;

TEST(ValueGridSize, RoundsEachSideUpToEvenExceptOne) {
    struct Case {
        int32_t columns, rows, width, rowCount;
        const char* why;
    };
    const Case cases[] = {
        {1, 1, 1, 1, "a side of 1 stays 1"},
        {1, 3, 1, 4, "odd rows round up, one column stays"},
        {3, 1, 4, 1, "odd columns round up, one row stays"},
        {6, 6, 6, 6, "even sides stay"},
        {5, 2, 6, 2, "5 becomes 6"},
        {0, 4, 0, 4, "0 stays 0"},
    };
    for (const Case& c : cases) {
        ValueGrid grid;
        grid.values = reinterpret_cast<int32_t*>(&grid);  // setSize forgets planes without releasing
        grid.setSize(c.columns, c.rows);
        EXPECT_EQ(grid.width, c.width) << c.why;
        EXPECT_EQ(grid.cellCount, c.width * c.rowCount) << c.why;
        EXPECT_EQ(grid.values, nullptr) << c.why;
    }
}

TEST(ValueGridSize, ACellCountBeyond32BitsIsRefused) {
    ValueGrid grid;
    EXPECT_EQ(raisedCode([&] { grid.setSize(65536, 32768); }), kCant);   // 2^31 cells
    EXPECT_EQ(raisedCode([&] { grid.setSize(2147483647, 1); }), kCant);  // rounds to 2^31 columns
    EXPECT_EQ(raisedCode([&] { grid.setSize(65536, 32766); }), 0);
    EXPECT_EQ(grid.cellCount, 65536 * 32766);
}

TEST_F(ValueGridTest, PlanesCarryTheirLabelsAndClearOnRequest) {
    host.poisonNewBlocks(true);
    ValueGrid grid;
    grid.setSize(3, 2);
    grid.allocateValues(true);
    grid.allocateBias(false);
    grid.allocateFlags(true);
    EXPECT_EQ(host.allocationLabels(),
              (std::vector<std::string>{"32 bit raster", "bias raster", "mask raster"}));
    EXPECT_EQ(host.liveBytes(), 8u * 4 + 8u * 4 + 8u);
    for (int32_t k = 0; k < grid.cellCount; ++k) {
        EXPECT_EQ(grid.values[k], 0);
        EXPECT_EQ(grid.flags[k], 0);
    }
    // A plane that is present is never allocated over.
    EXPECT_EQ(raisedCode([&] { grid.allocateValues(true); }), kCant);
    EXPECT_EQ(host.callCount("newBlock"), 3);
    grid.freeAll();
    grid.freeAll();  // releasing twice is safe
    EXPECT_EQ(grid.values, nullptr);
    EXPECT_EQ(grid.bias, nullptr);
    EXPECT_EQ(grid.flags, nullptr);
    EXPECT_EQ(host.callCount("disposeBlock"), 3);
}

TEST_F(ValueGridTest, MarkEdgesMarksTheRingOnlyAndKeepsFixedBits) {
    OwnedGrid small(2, 2);
    small.markEdges();
    EXPECT_EQ(small.flagTable(), (std::vector<uint8_t>{2, 2, 2, 2}));

    OwnedGrid grid(4, 4);
    grid.flagAt(0, 0) = kFixedFlag;
    grid.flagAt(1, 1) = kFixedFlag;
    grid.markEdges();
    EXPECT_EQ(grid.flagTable(), (std::vector<uint8_t>{3, 2, 2, 2,  //
                                                      2, 1, 0, 2,  //
                                                      2, 0, 0, 2,  //
                                                      2, 2, 2, 2}));

    OwnedGrid column(1, 4);
    column.markEdges();
    EXPECT_EQ(column.flagTable(), (std::vector<uint8_t>{2, 2, 2, 2}));
}

TEST_F(ValueGridTest, CoverBoundsFloorsTheOriginAndRoundsSidesUpToEven) {
    struct Case {
        GridBounds bounds;  // left, top, right, bottom
        int32_t originX, originY, width, rowCount;
        const char* why;
    };
    const Case cases[] = {
        {{10.5f, 25.0f, 13.2f, 20.2f}, 10, 20, 4, 6, "fractional: 13.2 - 10 = 4, 25 - 20 = 5 made 6"},
        {{10.0f, 21.0f, 11.0f, 20.0f}, 10, 20, 2, 2, "integral sides of 1 become 2"},
        {{-3.5f, -1.2f, -0.5f, -7.9f}, -4, -8, 4, 8, "negative: floor goes down, ceil up"},
        {{0.0f, 2.0f, 4.0f, 0.0f}, 0, 0, 4, 2, "even sides stay"},
    };
    for (const Case& c : cases) {
        PlacedGrid grid;
        grid.createPlaced(c.bounds);
        EXPECT_EQ(grid.originX, c.originX) << c.why;
        EXPECT_EQ(grid.originY, c.originY) << c.why;
        EXPECT_EQ(grid.width, c.width) << c.why;
        EXPECT_EQ(grid.cellCount, c.width * c.rowCount) << c.why;
        EXPECT_EQ(grid.bias, nullptr) << c.why;
        for (int32_t k = 0; k < grid.cellCount; ++k) {
            EXPECT_EQ(grid.values[k], 0);
            EXPECT_EQ(grid.flags[k], 0);
        }
        grid.releasePlaced();
    }
}

TEST_F(ValueGridTest, CoverBoundsRefusesRectanglesOutsideTheDataModelBeforeAllocating) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        GridBounds bounds;
        const char* why;
    };
    const Case cases[] = {
        {{5.0f, 10.0f, 5.0f, 0.0f}, "right on left: no columns"},
        {{5.0f, 10.0f, 2.0f, 0.0f}, "right left of left"},
        {{0.0f, 3.0f, 4.0f, 3.0f}, "top on bottom: no rows"},
        {{nan, 10.0f, 4.0f, 0.0f}, "a NaN side"},
        {{0.0f, inf, 4.0f, 0.0f}, "an infinite side"},
        {{-3e9f, 10.0f, 4.0f, 0.0f}, "a side beyond 32-bit pixels"},
        {{0.0f, 65536.0f, 65536.0f, 0.0f}, "2^32 cells"},
    };
    for (const Case& c : cases) {
        PlacedGrid grid;
        EXPECT_EQ(raisedCode([&] { grid.createPlaced(c.bounds); }), kCant) << c.why;
        EXPECT_EQ(grid.values, nullptr) << c.why;
    }
    EXPECT_EQ(host.callCount("newBlock"), 0);
}

TEST_F(ValueGridTest, ReleasePlacedLeavesABorrowedBiasAlone) {
    OwnedGrid lender(4, 2);
    PlacedGrid grid;
    grid.createPlaced({0.0f, 2.0f, 4.0f, 0.0f});
    grid.bias = lender.values;
    grid.releasePlaced();
    grid.releasePlaced();
    EXPECT_EQ(grid.values, nullptr);
    EXPECT_EQ(grid.flags, nullptr);
    EXPECT_EQ(grid.bias, lender.values);
    EXPECT_EQ(host.callCount("disposeBlock"), 2);
    EXPECT_EQ(host.liveBlockCount(), 2u);  // the lender's planes
}

TEST_F(ValueGridTest, AFailedPlaneAllocationRaisesTheHostsCode) {
    host.failCall("newBlock", 2, 0x0BAD0BAD);
    PlacedGrid grid;
    EXPECT_EQ(raisedCode([&] { grid.createPlaced({0.0f, 2.0f, 2.0f, 0.0f}); }), 0x0BAD0BAD);
    // The values plane came first and is the owner's to release.
    EXPECT_NE(grid.values, nullptr);
    EXPECT_EQ(grid.flags, nullptr);
    grid.releasePlaced();
}

TEST_F(ValueGridTest, APlaneTheHostRefusesToTakeBackStaysHeldForTheNextRelease) {
    ValueGrid grid;
    grid.setSize(2, 2);
    grid.allocateValues(true);
    host.failCall("disposeBlock", 1, 0x46414C4C);
    EXPECT_EQ(raisedCode([&] { grid.freeValues(); }), 0x46414C4C);
    EXPECT_NE(grid.values, nullptr) << "dropped while the host still holds it";
    grid.freeValues();
    EXPECT_EQ(grid.values, nullptr);
}
