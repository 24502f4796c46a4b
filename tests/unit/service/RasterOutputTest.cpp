// Grids and 8-bit tiles: which cells each byte comes from and goes to, the
// shift between values and pixels, and the tile a grid makes.
#include "HostFixture.h"
#include "OwnedGrid.h"
#include "service/RasterOutput.h"
#include "solver/Shaping.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using RasterOutputTest = HostTest;

// A tile over a buffer of the test's own.
RasterTile tileOver(std::vector<uint8_t>& buffer, int32_t rowBytes) {
    RasterTile tile{};
    tile.data = buffer.data();
    tile.rowBytes = rowBytes;
    tile.columnBytes = 1;
    tile.bufferBytes = static_cast<int32_t>(buffer.size());
    return tile;
}

}  // namespace

TEST_F(RasterOutputTest, EachTileRowTakesTheFirstCellsOfAGridRow) {
    OwnedGrid grid(4, 2);
    for (int32_t k = 0; k < grid.cellCount; ++k) grid.values[k] = (k + 1) << 21;
    std::vector<uint8_t> buffer(6, 0xEE);
    RasterTile tile = tileOver(buffer, 3);
    gridToTile(grid, tile);
    // Cells 3 and 7 (pixels 4 and 8) are the grid's extra column.
    EXPECT_EQ(buffer, (std::vector<uint8_t>{1, 2, 3, 5, 6, 7}));
}

TEST_F(RasterOutputTest, PixelsAreValuesShiftedBy21Bits) {
    struct Case {
        int32_t value;
        uint8_t pixel;
        const char* reason;
    } cases[] = {
        {ValueOne, 255, "1.0 is the brightest pixel"},
        {(1 << 21) - 1, 0, "just below one step is still 0"},
        {1 << 21, 1, "one step"},
        {0, 0, "nothing"},
        {-1, 255, "read as unsigned and cut to 8 bits"},
        {ValueOne + 1, 0, "2^29 wraps in the low 8 bits"},
    };
    for (const Case& c : cases) {
        OwnedGrid grid(2, 2);
        grid.values[0] = c.value;
        std::vector<uint8_t> buffer(1);
        RasterTile tile = tileOver(buffer, 1);
        gridToTile(grid, tile);
        EXPECT_EQ(buffer[0], c.pixel) << c.reason;
    }
}

TEST_F(RasterOutputTest, TileToGridWritesTheCoveredCellsAndKeepsTheExtraColumns) {
    OwnedGrid grid(4, 2);
    for (int32_t k = 0; k < grid.cellCount; ++k) grid.values[k] = -7;
    std::vector<uint8_t> buffer{255, 1, 0, 2, 3, 4};
    RasterTile tile = tileOver(buffer, 3);
    tileToGrid(tile, grid);
    EXPECT_EQ(grid.valueTable(),
              (std::vector<int32_t>{255 << 21, 1 << 21, 0, -7, 2 << 21, 3 << 21, 4 << 21, -7}));
    EXPECT_LT(255 << 21, ValueOne) << "a full pixel comes back just below 1.0";
}

TEST_F(RasterOutputTest, AGridThatCannotHoldTheTileIsRefusedBeforeAnyWrite) {
    struct Case {
        int32_t columns, rows, rowBytes, bufferBytes;
        const char* reason;
    } cases[] = {
        {2, 4, 3, 6, "rows wider than the grid"},
        {4, 2, 4, 12, "more rows than the grid"},
        {4, 2, 3, 8, "a partial last row past the last cell"},
        {4, 2, 0, 0, "rows of no bytes"},
        {4, 2, -3, 6, "rows of negative length"},
    };
    for (const Case& c : cases) {
        OwnedGrid grid(c.columns, c.rows);
        std::vector<uint8_t> buffer(static_cast<size_t>(c.bufferBytes) + 1, 9);
        RasterTile tile = tileOver(buffer, c.rowBytes);
        tile.bufferBytes = c.bufferBytes;
        EXPECT_EQ(raisedCode([&] { tileToGrid(tile, grid); }), kCant) << c.reason;
        EXPECT_EQ(grid.valueTable(), std::vector<int32_t>(grid.cellCount, 0)) << c.reason;
        EXPECT_EQ(raisedCode([&] { gridToTile(grid, tile); }), kCant) << c.reason;
        EXPECT_EQ(buffer, std::vector<uint8_t>(buffer.size(), 9)) << c.reason;
    }
    // A partial last row that stays inside the grid is accepted: bytes 3 and 4
    // land on cells 4 and 5.
    OwnedGrid grid(4, 2);
    std::vector<uint8_t> buffer(5, 1);
    RasterTile tile = tileOver(buffer, 3);
    EXPECT_EQ(raisedCode([&] { tileToGrid(tile, grid); }), 0);
    EXPECT_EQ(grid.valueTable(),
              (std::vector<int32_t>{1 << 21, 1 << 21, 1 << 21, 0, 1 << 21, 1 << 21, 0, 0}));
}

TEST_F(RasterOutputTest, GridToTileThroughATablePassesEveryPixelThroughIt) {
    // A table unlike the identity in both halves, so that a lookup in the
    // wrong half or of the wrong bits shows.
    uint8_t table[256];
    for (int j = 0; j < 256; ++j) table[j] = static_cast<uint8_t>(j * 37 + 11);
    const struct {
        int32_t gridWidth, rowBytes, rows;
        const char* reason;
    } cases[] = {
        {128, 128, 3, "rows of whole vectors"},
        {70, 67, 5, "rows past a vector, the grid's extra columns left out"},
        {10, 9, 4, "rows shorter than a vector"},
    };
    for (const auto& c : cases) {
        OwnedGrid grid(c.gridWidth, c.rows);
        // Every byte value, values beyond 1.0 and negative ones among them
        // (their bits above the pixel's are dropped).
        for (int32_t k = 0; k < grid.cellCount; ++k)
            grid.values[k] = static_cast<int32_t>(static_cast<uint32_t>(k) * 2654435761u);
        std::vector<uint8_t> buffer(static_cast<std::size_t>(c.rowBytes * c.rows), 0);
        RasterTile tile = tileOver(buffer, c.rowBytes);
        gridToTileThrough(grid, tile, table);
        for (int32_t r = 0; r < c.rows; ++r)
            for (int32_t x = 0; x < c.rowBytes; ++x) {
                const uint32_t value = static_cast<uint32_t>(grid.values[r * grid.width + x]);
                ASSERT_EQ(buffer[r * c.rowBytes + x], table[(value >> 21) & 255])
                    << c.reason << ": row " << r << ", column " << x;
            }
    }
}

TEST_F(RasterOutputTest, TileFromGridTruncatesTheBoundsTowardZeroAndCopiesEveryCell) {
    PlacedGrid grid;
    const GridBounds bounds{-3.7f, 8.9f, 10.2f, 2.5f};
    grid.createPlaced(bounds);
    ASSERT_EQ(grid.originX, -4) << "the grid itself starts at the floor";
    for (int32_t k = 0; k < grid.cellCount; ++k) grid.values[k] = (k % 256) << 21;

    RasterTile tile = tileFromGrid(grid, bounds);
    EXPECT_EQ(host.liveBlocksLabelled("air brsh tile"), 1u);
    EXPECT_EQ(tile.bounds.left, -3);
    EXPECT_EQ(tile.bounds.bottom, 2);
    EXPECT_EQ(tile.bounds.right, 10);
    EXPECT_EQ(tile.bounds.top, 8);
    EXPECT_EQ(tile.bounds.firstPlane, 0);
    EXPECT_EQ(tile.bounds.endPlane, 1);
    EXPECT_EQ(tile.rowBytes, grid.width);
    EXPECT_EQ(tile.columnBytes, 1);
    EXPECT_EQ(tile.bufferBytes, grid.cellCount);
    for (int16_t k = 0; k < 32; ++k) EXPECT_EQ(tile.channelMap[k], k);
    const auto* bytes = static_cast<const uint8_t*>(tile.data);
    for (int32_t k = 0; k < grid.cellCount; ++k) ASSERT_EQ(bytes[k], k % 256) << k;

    releaseTileQuietly(tile);
    EXPECT_EQ(tile.data, nullptr);
    grid.releasePlaced();
}

TEST_F(RasterOutputTest, TileFromEasedGridIsTheTileOfTheEasedValues) {
    PlacedGrid grid, eased;
    const GridBounds bounds{-3.7f, 8.9f, 10.2f, 2.5f};
    grid.createPlaced(bounds);
    eased.createPlaced(bounds);
    for (int32_t k = 0; k < grid.cellCount; ++k)
        grid.values[k] = eased.values[k] = static_cast<int32_t>(k * (ValueOne / (grid.cellCount - 1)));
    easeValues(eased);
    RasterTile expected = tileFromGrid(eased, bounds);
    RasterTile tile = tileFromEasedGrid(grid, bounds);
    EXPECT_EQ(tile.bounds.left, expected.bounds.left);
    EXPECT_EQ(tile.bounds.top, expected.bounds.top);
    EXPECT_EQ(tile.rowBytes, grid.width);
    EXPECT_EQ(tile.bufferBytes, grid.cellCount);
    const auto* bytes = static_cast<const uint8_t*>(tile.data);
    const auto* wanted = static_cast<const uint8_t*>(expected.data);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + tile.bufferBytes),
              std::vector<uint8_t>(wanted, wanted + expected.bufferBytes));
    EXPECT_GT(bytes[grid.cellCount / 2], grid.values[grid.cellCount / 2] >> 21) << "the middle is lifted";
    EXPECT_EQ(grid.values[1], static_cast<int32_t>(ValueOne / (grid.cellCount - 1)))
        << "the grid keeps its values";
    releaseTileQuietly(tile);
    releaseTileQuietly(expected);
    grid.releasePlaced();
    eased.releasePlaced();
}

TEST_F(RasterOutputTest, ARefusedTileBufferLeavesNothingHeld) {
    PlacedGrid grid;
    grid.createPlaced(GridBounds{0, 4, 4, 0});
    host.failCall("newBlock", 1, kNoMemory);
    EXPECT_EQ(raisedCode([&] { tileFromGrid(grid, GridBounds{0, 4, 4, 0}); }), kNoMemory);
    EXPECT_EQ(host.liveBlocksLabelled("air brsh tile"), 0u);
    grid.releasePlaced();
}
