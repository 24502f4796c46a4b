/*
 * Pins the solver's cell update with exact integers, from the inside out: one over-relaxed step,
 * then the neighbour mean that feeds it, then whole sweeps. A sweep overwrites the grid it reads,
 * so every expected value depends on the sweeps run before it and on their direction. Where
 * hand-worked numbers would not reach, two grids filled alike go through the fast and the plain
 * sweep and must stay equal.
 */
#include "HostFixture.h"
#include "OwnedGrid.h"
#include "solver/Relaxation.h"

#include <gtest/gtest.h>

#include <cstdint>

using RelaxationTest = HostTest;

// With m = mean + source, the expected result is m + ((m - old) >> 1), held to 0..ValueOne. For
// mean 100, source 50 and old 0, m is 150 and the step 75, giving 225.
TEST(RelaxedValue, OverRelaxesByOneAndAHalfAndClamps) {
    struct Case {
        // These are 64-bit because the last case adds up to seven times ValueOne, which no int32_t
        // holds.
        int64_t mean, source;
        int32_t old, result;
        const char* why;
    };
    const Case cases[] = {
        {250, 0, 0, 375, "neighbours 100..400 from 0: 250 + 125"},
        {250, 0, 1000, 0, "from 1000: 250 - 375 is below 0"},
        {250, 0, 251, 249, "the half step of -1 rounds toward minus infinity"},
        {250, 0, 250, 250, "at rest"},
        {100, 50, 0, 225, "the source joins before the step"},
        {ValueOne, ValueOne, 0, ValueOne, "far above one: clamped, not wrapped"},
        {0, -ValueOne, ValueOne, 0, "weight -1 sends any cell to 0"},
        {int64_t{4} * ValueOne, int64_t{3} * ValueOne, -2147483647 - 1, ValueOne, "64-bit intermediates"},
    };
    for (const Case& c : cases) EXPECT_EQ(relaxedValue(c.mean, c.source, c.old), c.result) << c.why;
}

TEST_F(RelaxationTest, EveryKindOfCellAveragesTheNeighboursItHas) {
    OwnedGrid grid(4, 4);
    // Each value is twice the one before, so no two sets of neighbours share a sum and a wrong
    // neighbour shows up in the mean.
    for (int32_t k = 0; k < 16; ++k) grid.values[k] = 3 << k;
    grid.markEdges();
    struct Case {
        int32_t k;
        int64_t mean;
        const char* why;
    };
    const Case cases[] = {
        {0, 27, "first row, first column: (v4 + v1) >> 1"},
        {3, 198, "first row, last column: (v7 + v2) >> 1"},
        {1, 37, "first row: (v5 + v2 + v0) / 3"},
        {12, 12672, "last row, first column: (v8 + v13) / 2"},
        {15, 27648, "last row, last column: (v11 + v14) / 2"},
        {13, 20992, "last row: (v9 + v14 + v12) / 3"},
        {4, 289, "middle row, first column: (v8 + v0 + v5) / 3"},
        {7, 2120, "middle row, last column: (v11 + v3 + v6) / 3"},
    };
    for (const Case& c : cases) EXPECT_EQ(edgeMean(grid, c.k), c.mean) << c.why;

    // Corners of the first row shift, those of the last row divide: they part on negative sums.
    grid.setValues({0, -2, -2, 0,  //
                    -1, 0, 0, -1,  //
                    -2, 0, 0, -2,  //
                    0, -1, -1, 0});
    EXPECT_EQ(edgeMean(grid, 0), -2);  // -3 >> 1
    EXPECT_EQ(edgeMean(grid, 3), -2);
    EXPECT_EQ(edgeMean(grid, 12), -1);  // -3 / 2
    EXPECT_EQ(edgeMean(grid, 15), -1);

    // The interior cell 5 of the first table: (v1 + v9 + v4 + v6) >> 2 = 445,
    // reached through a sweep of that one unfixed cell from value 445.
    for (int32_t k = 0; k < 16; ++k) grid.values[k] = 3 << k;
    // Plain assignment also drops the edge marks. With all other cells fixed, the inputs of cell 5
    // cannot move during the sweep.
    for (int32_t k = 0; k < 16; ++k) grid.flags[k] = k == 5 ? 0 : kFixedFlag;
    // Starting from 0 makes the step 445 >> 1 = 222, so the sweep has to leave 667.
    grid.values[5] = 0;
    relaxSweep(grid, 0, true);
    EXPECT_EQ(grid.values[5], 445 + 222);
}

namespace {

// A grid as the pipelines make them: fixed lines and blobs over an unfixed
// field that holds leftovers of an earlier solve, the ring marked, and a bias.
void fillRealistic(OwnedGrid& grid, uint32_t seed) {
    // The lambda advances the function's own copy of seed, so two calls with the same seed and the
    // same grid shape fill both grids identically.
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    const int32_t w = grid.width, h = grid.rows();
    for (int32_t k = 0; k < grid.cellCount; ++k) {
        grid.values[k] = static_cast<int32_t>(next() % (ValueOne + 1u));
        grid.flags[k] = 0;
        // The draw is made only when there is a bias plane, so grids with and without one get
        // different values from the same seed. The range is -600 to 399.
        if (grid.bias) grid.bias[k] = static_cast<int32_t>(next() % 1000u) - 600;
    }
    for (int line = 0; line < 6; ++line) {
        const int32_t y = static_cast<int32_t>(next() % h);
        // The line drops one row every three columns and wraps from the bottom to the top, so it
        // never leaves the grid. Each of its cells gets its own value.
        for (int32_t x = 0; x < w; ++x) grid.fix(x, (y + x / 3) % h, static_cast<int32_t>(next() % ValueOne));
    }
    for (int blob = 0; blob < 5; ++blob) {
        const int32_t cx = static_cast<int32_t>(next() % w), cy = static_cast<int32_t>(next() % h);
        const int32_t value = static_cast<int32_t>(next() % ValueOne);
        // A disc of radius 3 with a single value, clipped where it passes the border.
        for (int32_t y = cy - 3; y <= cy + 3; ++y)
            for (int32_t x = cx - 3; x <= cx + 3; ++x)
                if (x >= 0 && x < w && y >= 0 && y < h && (x - cx) * (x - cx) + (y - cy) * (y - cy) <= 9)
                    grid.fix(x, y, value);
    }
    // Comes after the first loop, which zeroes every flag and would wipe the marks.
    grid.markEdges();
}

}  // namespace

TEST_F(RelaxationTest, TheFastSweepMatchesThePlainSweepBitForBit) {
    struct Case {
        int32_t width, rows;
        bool bias;
        int32_t weightTerm;
        const char* why;
    };
    // The two-column and two-row grids have no interior, so they exercise the ring's means alone.
    const Case cases[] = {
        {64, 48, false, 0, "no source"},
        {64, 48, true, 0, "bias only"},
        {50, 62, true, 19173961, "positive weight and bias"},
        {2, 40, false, -536870911, "two columns: every cell on the ring, weight -1"},
        {40, 2, true, 4000000, "two rows"},
    };
    for (const Case& c : cases) {
        OwnedGrid fast(c.width, c.rows, c.bias);
        OwnedGrid plain(c.width, c.rows, c.bias);
        fillRealistic(fast, 12345u);
        fillRealistic(plain, 12345u);
        for (int sweep = 0; sweep < 4; ++sweep) {
            relaxSweep(fast, c.weightTerm, sweep % 2 == 0);
            relaxSweepReference(plain, c.weightTerm, sweep % 2 == 0);
            // Compared after each sweep, and fatal, because later sweeps would only carry a first
            // difference further.
            ASSERT_EQ(fast.valueTable(), plain.valueTable()) << c.why << ", sweep " << sweep;
        }
        EXPECT_EQ(fast.flagTable(), plain.flagTable()) << c.why;
    }
}

TEST_F(RelaxationTest, SweepsRunInPlaceInAlternatingDirections) {
    // A forward sweep feeds each cell its left neighbour's new value, a
    // backward sweep its right neighbour's.
    TwoCellRow grid;
    relaxSweep(grid, 0, true);
    // (1,1): (0 + 0 + 400 + 0) >> 2 = 100, over-relaxed 150; (2,1): (0 + 0 + 150 + 800) >> 2 = 237 -> 355.
    EXPECT_EQ(grid.at(1, 1), 150);
    // Had the sweep used the old left value 0, this would be 200 + 100 = 300.
    EXPECT_EQ(grid.at(2, 1), 355);
    relaxSweep(grid, 0, false);
    // (2,1) first: (150 + 800) >> 2 = 237, 237 + ((237 - 355) >> 1) = 178; then (1,1): (400 + 178) >> 2 = 144 -> 141.
    EXPECT_EQ(grid.at(2, 1), 178);
    // A second forward sweep would read 355 on the right instead of 178 and give 188 + 19 = 207.
    EXPECT_EQ(grid.at(1, 1), 141);
}
