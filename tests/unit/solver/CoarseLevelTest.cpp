#include "HostFixture.h"
#include "OwnedGrid.h"
#include "solver/CoarseLevel.h"

#include <gtest/gtest.h>

using CoarseLevelTest = HostTest;

namespace {

// Releases the level however the test leaves it.
struct LevelGuard {
    CoarseLevel& level;
    ~LevelGuard() {
        try {
            releaseCoarse(level);
        } catch (FzyException) {
        }
    }
};

}  // namespace

TEST_F(CoarseLevelTest, RemainderCellsCopyTheCellBeforeThemOrOneRowBack) {
    host.poisonNewBlocks(true);
    OwnedGrid fine(6, 6, true);
    // Every coarse main cell gets one fixed child whose value names the cell;
    // the bias of each block sums to the same name.
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 3; ++c) {
            fine.fix(2 * c, 2 * r, 10 * r + c + 1);
            fine.bias[(2 * r) * 6 + 2 * c + 1] = 100 * (10 * r + c + 1);
        }
    fine.flagAt(1, 1) = 0;  // keep the fixed pattern one child per block
    fine.flagAt(5, 5) = 0;
    CoarseLevel level = makeCoarseLevel(fine);
    LevelGuard guard{level};
    EXPECT_EQ(level.coarse.width, 4);
    EXPECT_EQ(level.coarse.cellCount, 16);
    EXPECT_EQ(level.halfWidth, 3);
    EXPECT_EQ(level.mainRows, 3);
    ASSERT_NE(level.coarse.bias, nullptr);

    // Remainder cells are never counted, so the level is worth solving.
    EXPECT_TRUE(restrict(level));
    const ValueGrid& coarse = level.coarse;
    EXPECT_EQ(std::vector<int32_t>(coarse.values, coarse.values + 16),
              (std::vector<int32_t>{1, 2, 3, 3, 11, 12, 13, 13, 21, 22, 23, 23, 21, 22, 23, 23}));
    EXPECT_EQ(std::vector<int32_t>(coarse.bias, coarse.bias + 16),
              (std::vector<int32_t>{100, 200, 300, 300, 1100, 1200, 1300, 1300, 2100, 2200, 2300, 2300, 2100,
                                    2200, 2300, 2300}));
    // All fixed, the ring marked afterwards.
    EXPECT_EQ(std::vector<uint8_t>(coarse.flags, coarse.flags + 16),
              (std::vector<uint8_t>{3, 3, 3, 3, 3, 1, 1, 3, 3, 1, 1, 3, 3, 3, 3, 3}));
}

// Hole filling tells coarse cells of three or four fixed children apart
// while it runs; none of that may stay in the level's flags, the remainder
// cells' copies included, or the level would be swept as one of odd flags.
TEST_F(CoarseLevelTest, TheLevelKeepsOnlyFixedAndRingFlags) {
    host.poisonNewBlocks(true);
    OwnedGrid fine(10, 10);
    for (int32_t r = 0; r < 10; ++r)
        for (int32_t c = 0; c < 10; ++c)
            if (r / 2 != 1 || c / 2 != 1) fine.fix(c, r, 40);
    fine.flagAt(9, 9) = 0;  // three fixed children in the last main cell
    CoarseLevel level = makeCoarseLevel(fine);
    LevelGuard guard{level};
    ASSERT_EQ(level.coarse.width, 6);
    ASSERT_EQ(level.coarse.cellCount, 36);
    EXPECT_TRUE(restrict(level));
    // Every step around the hole is flat, so it stays a hole.
    std::vector<uint8_t> expected(36, 3);
    for (int32_t r = 1; r < 5; ++r)
        for (int32_t c = 1; c < 5; ++c) expected[r * 6 + c] = 1;
    expected[1 * 6 + 1] = 0;
    EXPECT_EQ(std::vector<uint8_t>(level.coarse.flags, level.coarse.flags + 36), expected);
}

namespace {

// A coarse cell's four children and what restriction makes of them.
struct AverageCase {
    std::vector<int32_t> values;  // the four children, row by row
    std::vector<uint8_t> fixed;
    uint8_t flag;
    int32_t value;
    const char* why;
};
const AverageCase kAverageCases[] = {
    {{4, 9, 6, 3}, {0, 0, 1, 0}, 1, 6, "one fixed: its own value"},
    {{10, 11, 0, 0}, {1, 1, 0, 0}, 1, 11, "two fixed: 10.5 rounds up"},
    {{1, 1, 3, 99}, {1, 1, 1, 0}, 1, 2, "three fixed: 5/3 rounds up"},
    {{-1, 2, 0, 0}, {1, 1, 0, 0}, 1, 1, "a value out of range wraps in 32 bits: (1 + 1) / 2"},
    {{1, 1, 2, 99}, {1, 1, 1, 0}, 1, 1, "three fixed: 4/3 rounds down"},
    {{-1, -1, 0, -1}, {1, 1, 0, 1}, 1, 1431655764, "three out of range wrap: (2^32 - 2) / 3 unsigned"},
    {{-1, -1, -1, -1}, {1, 1, 1, 1}, 1, 1073741823, "four out of range wrap: (2^32 - 2) / 4 unsigned"},
    {{5, 6, 7, 8}, {1, 1, 1, 1}, 1, 7, "four fixed: 6.5 rounds up"},
    {{9, 2, 7, 0}, {1, 3, 2, 0}, 1, 6, "the edge bit alone does not fix a child; with the fixed bit it does"},
    {{ValueOne, ValueOne, ValueOne, ValueOne}, {1, 1, 1, 1}, 1, ValueOne, "the sum of four ones fits"},
    {{7, 8, 9, 10}, {0, 0, 0, 0}, 0, 0, "none fixed: unfixed at 0, not the host's garbage"},
};

}  // namespace

TEST_F(CoarseLevelTest, FixedChildrenAverageRoundedHalfUp) {
    host.poisonNewBlocks(true);
    for (const AverageCase& c : kAverageCases) {
        OwnedGrid fine(2, 2);
        fine.setValues(c.values);
        fine.setFlags(c.fixed);
        CoarseLevel level = makeCoarseLevel(fine);
        LevelGuard guard{level};
        EXPECT_EQ(restrict(level), c.flag == 0) << c.why;
        EXPECT_EQ(level.coarse.values[0], c.value) << c.why;
        // An unfixed coarse cell is also marked as the ring.
        EXPECT_EQ(level.coarse.flags[0], c.flag == 0 ? kEdgeFlag : kFixedFlag) << c.why;
    }
}

TEST_F(CoarseLevelTest, FourCellsRestrictedTogetherAverageAsOneAlone) {
    // The same children as four neighbouring coarse cells of a row, which
    // restriction takes together where their fixed children are mixed: each
    // case in each of the four places, beside the others. Cells with a fixed
    // child must come out as they do alone (the others may be filled as holes).
    constexpr int32_t kCount = sizeof kAverageCases / sizeof kAverageCases[0];
    host.poisonNewBlocks(true);
    for (int32_t first = 0; first < kCount; ++first) {
        OwnedGrid fine(8, 2);
        for (int32_t i = 0; i < 4; ++i) {
            const AverageCase& c = kAverageCases[(first + i) % kCount];
            for (int32_t child = 0; child < 4; ++child) {
                const int32_t x = 2 * i + child % 2, y = child / 2;
                fine.at(x, y) = c.values[child];
                fine.flagAt(x, y) = c.fixed[child];
            }
        }
        CoarseLevel level = makeCoarseLevel(fine);
        LevelGuard guard{level};
        // A level left with nothing to solve is not marked as the ring.
        const uint8_t ring = restrict(level) ? kEdgeFlag : 0;
        for (int32_t i = 0; i < 4; ++i) {
            const AverageCase& c = kAverageCases[(first + i) % kCount];
            if (c.flag == 0) continue;
            EXPECT_EQ(level.coarse.values[i], c.value) << c.why << ", place " << i;
            EXPECT_EQ(level.coarse.flags[i], kFixedFlag | ring) << c.why << ", place " << i;
        }
    }
}

TEST_F(CoarseLevelTest, FourCellsOfFourFixedChildrenEachRoundHalfUp) {
    // Coarse 5 x 1 and a remainder column: the first four cells are
    // restricted together, the fifth alone; every child fixed. Sums of
    // 4k + 2 round up, 4k + 1 down.
    const std::vector<std::vector<int32_t>> children = {
        {1, 1, 0, 0}, {2, 1, 1, 1}, {4, 1, 1, 1}, {ValueOne, ValueOne, ValueOne, ValueOne}, {1, 1, 0, 0}};
    OwnedGrid fine(10, 2);
    std::vector<int32_t> expected;
    for (int32_t c = 0; c < 5; ++c) {
        const std::vector<int32_t>& v = children[c];
        fine.fix(2 * c, 0, v[0]);
        fine.fix(2 * c + 1, 0, v[1]);
        fine.fix(2 * c, 1, v[2]);
        fine.fix(2 * c + 1, 1, v[3]);
        expected.push_back(static_cast<int32_t>((uint32_t(v[0]) + v[1] + v[2] + v[3] + 2) / 4));
    }
    CoarseLevel level = makeCoarseLevel(fine);
    LevelGuard guard{level};
    ASSERT_EQ(level.coarse.width, 6);
    EXPECT_TRUE(restrict(level));
    EXPECT_EQ(std::vector<int32_t>(level.coarse.values, level.coarse.values + 5), expected);
    // All on the ring.
    EXPECT_EQ(std::vector<uint8_t>(level.coarse.flags, level.coarse.flags + 5),
              std::vector<uint8_t>(5, kFixedFlag | kEdgeFlag));
}

// Sixteen coarse cells with no fixed child among their 32 x 2 children are
// passed over at once: one fixed child anywhere in them, in either fine row,
// must still fix its parent.
TEST_F(CoarseLevelTest, OneFixedChildAnywhereInARunOfSixteenFixesItsParent) {
    // Coarse 40 x 1 from fine 80 x 2: two runs of sixteen and a part.
    struct Case {
        int32_t column, row;
        const char* why;
    } const cases[] = {
        {0, 0, "the first child of the first run"},       {19, 0, "the upper row's second half"},
        {31, 0, "the upper row's last child of the run"}, {2, 1, "the lower row's first half"},
        {16, 1, "the lower row's second half starts"},    {29, 1, "the lower row's second half"},
        {31, 1, "the lower row's last child of the run"}, {45, 1, "the second run's lower row, second half"},
        {63, 1, "the second run's last child"},           {70, 1, "past the last whole run"},
    };
    for (const Case& c : cases) {
        OwnedGrid fine(80, 2);
        fine.fix(c.column, c.row, 5000 + c.column);
        CoarseLevel level = makeCoarseLevel(fine);
        LevelGuard guard{level};
        ASSERT_EQ(level.coarse.width, 40);
        EXPECT_TRUE(restrict(level)) << c.why;
        for (int32_t k = 0; k < 40; ++k) {
            const bool parent = k == c.column / 2;
            EXPECT_EQ(level.coarse.flags[k] & kFixedFlag, parent ? kFixedFlag : 0) << c.why << ", cell " << k;
            EXPECT_EQ(level.coarse.values[k], parent ? 5000 + c.column : 0) << c.why << ", cell " << k;
        }
    }
}

TEST_F(CoarseLevelTest, BiasSumsAllFourChildrenAndClamps) {
    struct Case {
        std::vector<int32_t> bias;
        int32_t sum;
        const char* why;
    };
    const Case cases[] = {
        {{-536870912, -536870912, -536870912, -536870912}, -536870911, "clamped below"},
        {{536870912, 536870912, 536870912, 1}, 536870911, "clamped above"},
        {{-5, 7, 100, -2}, 100, "fixed or not, every child counts"},
    };
    for (const Case& c : cases) {
        OwnedGrid fine(2, 2, true);
        fine.fix(0, 0, 1);
        for (int32_t k = 0; k < 4; ++k) fine.bias[k] = c.bias[k];
        CoarseLevel level = makeCoarseLevel(fine);
        LevelGuard guard{level};
        EXPECT_FALSE(restrict(level));
        EXPECT_EQ(level.coarse.bias[0], c.sum) << c.why;
    }
}

// Rows of nine coarse cells: two runs of four and one cell after them, so
// that every way through a row is taken. Each case puts its four children
// under every cell; the rows whose children reach 2^29 in magnitude are the
// ones a 32-bit sum of four could overflow.
TEST_F(CoarseLevelTest, BiasOfAWholeRowSumsAndClampsLikeOneCell) {
    struct Case {
        std::vector<int32_t> bias;
        int32_t sum;
        const char* why;
    };
    const Case cases[] = {
        {{536870911, 536870911, 536870911, 536870911}, 536870911, "largest children that sum in 32 bits"},
        {{-536870912, -536870912, -536870912, -536870912}, -536870911, "smallest, the sum at -2^31"},
        {{536870912, 536870912, 536870912, 536870912}, 536870911, "2^29 each: the sum passes 2^31"},
        {{2147483647, -2147483647 - 1, 1, 4}, 4, "extremes that cancel"},
        {{-2147483647 - 1, -2147483647 - 1, 1, 1}, -536870911, "far below"},
        {{-5, 7, 100, -2}, 100, "small ones"},
    };
    for (const Case& c : cases) {
        OwnedGrid fine(18, 2, true);
        fine.fix(0, 0, 1);
        for (int32_t cell = 0; cell < 9; ++cell) {
            fine.bias[2 * cell] = c.bias[0];
            fine.bias[2 * cell + 1] = c.bias[1];
            fine.bias[18 + 2 * cell] = c.bias[2];
            fine.bias[18 + 2 * cell + 1] = c.bias[3];
        }
        CoarseLevel level = makeCoarseLevel(fine);
        LevelGuard guard{level};
        EXPECT_TRUE(restrict(level));
        EXPECT_EQ(std::vector<int32_t>(level.coarse.bias, level.coarse.bias + 9),
                  std::vector<int32_t>(9, c.sum))
            << c.why;
    }
}

TEST_F(CoarseLevelTest, AFullyFixedLevelIsNotWorthSolvingAndStaysUnmarked) {
    OwnedGrid fine(4, 4);
    for (int32_t r = 0; r < 4; r += 2)
        for (int32_t c = 0; c < 4; c += 2) fine.fix(c + 1, r + 1, 40);
    CoarseLevel level = makeCoarseLevel(fine);
    LevelGuard guard{level};
    EXPECT_FALSE(restrict(level));
    EXPECT_EQ(std::vector<uint8_t>(level.coarse.flags, level.coarse.flags + 4),
              (std::vector<uint8_t>{1, 1, 1, 1}));
}

// The hole is the inner coarse cell (1, 1) of an 8 x 8 grid, so its next
// column is its first choice; that neighbour, (2, 1), has the fine children
// near (4, 2), (4, 3) and far (5, 2), (5, 3). Everything else is unfixed.
TEST_F(CoarseLevelTest, HoleFillingFixesHolesBesideAValueStep) {
    struct Case {
        int32_t near1, near2, far1, far2;
        std::vector<int> unfixed;  // 0 near1, 1 near2, 2 far1, 3 far2
        bool filled;
        int32_t value;
        const char* why;
    };
    const Case cases[] = {
        {100, 100, 900, 900, {}, true, 100, "a step: fixed at the near mean"},
        {100, 100, 100, 100, {}, false, 0, "flat: left to the solve"},
        {100, 300, 200, 250, {}, false, 0, "both far values inside the near range"},
        {100, 300, 200, 350, {}, true, 200, "one far value outside is enough"},
        {100, 300, 50, 200, {}, true, 200, "below the range counts too"},
        {100, 300, 300, 100, {}, false, 0, "the range is closed"},
        {0, 300, 100, 500, {0}, true, 200, "near1 unfixed: pair near2, far1 against far2"},
        {100, 0, 500, 300, {1}, true, 200, "near2 unfixed: pair near1, far2 against far1"},
        {100, 300, 0, 500, {2}, true, 200, "far1 unfixed: far2 against the near pair"},
        {100, 300, 500, 0, {3}, true, 200, "far2 unfixed: far1 against the near pair"},
        {100, 300, 0, 200, {2}, false, 0, "far1 unfixed and far2 inside"},
        {100, 300, 0, 0, {2, 3}, false, 0, "two fixed children are too few"},
    };
    for (const Case& c : cases) {
        OwnedGrid fine(8, 8);
        const int32_t values[4] = {c.near1, c.near2, c.far1, c.far2};
        const int32_t columns[4] = {4, 4, 5, 5}, rows[4] = {2, 3, 2, 3};
        for (int i = 0; i < 4; ++i) {
            fine.at(columns[i], rows[i]) = values[i];
            bool unfixed = false;
            for (int u : c.unfixed) unfixed |= u == i;
            if (!unfixed) fine.flagAt(columns[i], rows[i]) = kFixedFlag;
        }
        CoarseLevel level = makeCoarseLevel(fine);
        LevelGuard guard{level};
        EXPECT_TRUE(restrict(level));
        const int32_t hole = 1 * 4 + 1;
        EXPECT_EQ(level.coarse.flags[hole], c.filled ? kFixedFlag : 0) << c.why;
        EXPECT_EQ(level.coarse.values[hole], c.filled ? c.value : 0) << c.why;
    }
}

TEST_F(CoarseLevelTest, HoleFillingTriesDirectionsInOrderAndAFilledHoleDoesNotSpread) {
    // Coarse 4 x 4 from 8 x 8. Coarse (1, 1) and (2, 2) are inner; (1, 1) has
    // two fixed neighbours with a step: (2, 1) to the right with near 10,
    // far 90 and (1, 2) below with near 50, far 90. Inner cells try the next
    // column first, so (1, 1) takes 10.
    OwnedGrid fine(8, 8);
    for (int32_t row : {2, 3}) {
        fine.fix(4, row, 10);
        fine.fix(5, row, 90);
    }
    for (int32_t column : {2, 3}) {
        fine.fix(column, 4, 50);
        fine.fix(column, 5, 90);
    }
    CoarseLevel level = makeCoarseLevel(fine);
    LevelGuard guard{level};
    EXPECT_TRUE(restrict(level));
    const ValueGrid& coarse = level.coarse;
    EXPECT_EQ(coarse.flags[1 * 4 + 1], kFixedFlag);
    EXPECT_EQ(coarse.values[1 * 4 + 1], 10);
    // Edge cell (2, 0) finds (2, 1) in the next row, but across rows its
    // near children (10, 90) span its far ones (10, 90): no step, a hole.
    EXPECT_EQ(coarse.flags[0 * 4 + 2], kEdgeFlag);
    // Edge cell (3, 1) finds nothing in rows 0 and 2, then the previous column
    // (2, 1): near (5, 2), (5, 3) at 90, far at 10: fixed at 90.
    EXPECT_EQ(coarse.flags[1 * 4 + 3], kEdgeFlag | kFixedFlag);
    EXPECT_EQ(coarse.values[1 * 4 + 3], 90);
    // Edge cell (3, 2) has that filled cell as its previous row; a filled hole
    // has no fixed children, so it stays a hole.
    EXPECT_EQ(coarse.flags[2 * 4 + 3], kEdgeFlag);
    // Edge cell (1, 3) tries the previous row first: (1, 2) with near (2, 5),
    // (3, 5) at 90 and far (2, 4), (3, 4) at 50.
    EXPECT_EQ(coarse.flags[3 * 4 + 1], kEdgeFlag | kFixedFlag);
    EXPECT_EQ(coarse.values[3 * 4 + 1], 90);
    // Inner cell (2, 2) sees (1, 2) and (2, 1) with far values inside the near range.
    EXPECT_EQ(coarse.flags[2 * 4 + 2], 0);
    EXPECT_EQ(coarse.flags[3 * 4 + 2], kEdgeFlag);
}

// Holes on the level's last row or column are edge cells: they try the
// previous row, the next row, the previous column and the next column, in
// that order, where an inner cell starts with the next column. Every
// neighbour there shows a step, each with near children of its own value, so
// the value a hole takes names the direction that filled it.
TEST_F(CoarseLevelTest, AHoleOnTheLastRowOrColumnTakesTheFirstEdgeDirectionThatPasses) {
    struct Neighbour {
        int32_t dx, dy, near;
    };
    const Neighbour kAround[] = {{0, -1, 10}, {0, 1, 20}, {-1, 0, 30}, {1, 0, 40}};
    struct Case {
        const char* where;
        int32_t hx, hy;
        int32_t value;
    } const cases[] = {
        {"the last row: the previous row before either column", 2, 3, 10},
        {"the last column: the previous row before the next row and the previous column", 3, 2, 10},
        {"the last corner: the previous row before the previous column", 3, 3, 10},
        {"the first row, for contrast: the next row", 1, 0, 20},
    };
    for (const Case& c : cases) {
        OwnedGrid fine(8, 8);  // a coarse level of 4 x 4, no remainder
        for (const Neighbour& n : kAround) {
            const int32_t nx = c.hx + n.dx, ny = c.hy + n.dy;
            if (nx < 0 || ny < 0 || nx >= 4 || ny >= 4) continue;
            for (int32_t i = 0; i < 2; ++i)
                for (int32_t j = 0; j < 2; ++j) {
                    const bool near = n.dx ? (n.dx > 0 ? i == 0 : i == 1) : (n.dy > 0 ? j == 0 : j == 1);
                    fine.fix(2 * nx + i, 2 * ny + j, near ? n.near : 900);
                }
        }
        CoarseLevel level = makeCoarseLevel(fine);
        LevelGuard guard{level};
        ASSERT_TRUE(restrict(level)) << c.where;
        const int32_t hole = c.hy * 4 + c.hx;
        EXPECT_EQ(level.coarse.flags[hole], kEdgeFlag | kFixedFlag) << c.where;
        EXPECT_EQ(level.coarse.values[hole], c.value) << c.where;
    }
}

TEST_F(CoarseLevelTest, ProlongWritesOnlyUnfixedChildrenOfMainCells) {
    OwnedGrid fine(6, 2);
    fine.setValues({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    fine.setFlags({1, 0, 0, 3, 0, 0, 0, 0, 2, 0, 0, 1});
    CoarseLevel level = makeCoarseLevel(fine);
    LevelGuard guard{level};
    ASSERT_EQ(level.coarse.width, 4);  // one remainder column
    for (int32_t k = 0; k < 4; ++k) level.coarse.values[k] = 100 * (k + 1);
    level.coarse.flags[0] = level.coarse.flags[1] = level.coarse.flags[2] = kFixedFlag;  // not looked at
    prolong(level);
    EXPECT_EQ(fine.valueTable(),
              (std::vector<int32_t>{1, 100, 200, 4, 300, 300, 100, 100, 200, 200, 300, 12}));
}

// Wide grids are passed over eight cells at a time where nothing is fixed;
// a step anywhere, in any direction, must still fill the hole beside it.
TEST_F(CoarseLevelTest, AHoleBesideAStepIsFilledWhereverItLies) {
    // Coarse 21 x 6 from fine 42 x 12: three runs of eight and a part.
    struct Direction {
        int32_t dx, dy;
        const char* name;
    } const directions[] = {
        {1, 0, "next column"}, {0, 1, "next row"}, {-1, 0, "previous column"}, {0, -1, "previous row"}};
    for (const Direction& d : directions)
        for (int32_t hy = 1; hy <= 4; ++hy)
            for (int32_t hx = 1; hx <= 19; ++hx) {
                const int32_t nx = hx + d.dx, ny = hy + d.dy;  // the fixed neighbour
                if (nx < 0 || ny < 0 || nx >= 21 || ny >= 6) continue;
                OwnedGrid fine(42, 12);
                for (int32_t i = 0; i < 2; ++i)
                    for (int32_t j = 0; j < 2; ++j) {
                        // Near children touch the hole, far ones lie behind them.
                        const int32_t x = 2 * nx + i, y = 2 * ny + j;
                        const bool near = d.dx ? (d.dx > 0 ? i == 0 : i == 1) : (d.dy > 0 ? j == 0 : j == 1);
                        fine.fix(x, y, near ? 100 : 900);
                    }
                CoarseLevel level = makeCoarseLevel(fine);
                LevelGuard guard{level};
                ASSERT_TRUE(restrict(level));
                const int32_t hole = hy * level.coarse.width + hx;
                EXPECT_TRUE(level.coarse.flags[hole] & kFixedFlag) << d.name << " at " << hx << ", " << hy;
                EXPECT_EQ(level.coarse.values[hole], 100) << d.name << " at " << hx << ", " << hy;
            }
}

// An inner hole whose four neighbours all show a step takes the next column
// first, then the next row, the previous column and the previous row,
// wherever it lies: in the runs of eight the inner cells are tested in, or
// in the cells after the last run. Each neighbour's near children hold the
// value that names its direction.
TEST_F(CoarseLevelTest, AnInnerHoleTakesItsNeighboursInOrderWhereverItLies) {
    struct Neighbour {
        int32_t dx, dy, near;
    };
    const Neighbour kAround[] = {{1, 0, 40}, {0, 1, 20}, {-1, 0, 30}, {0, -1, 10}};
    struct Case {
        int32_t missing;  // neighbours left out, first in order first
        int32_t value;
        const char* why;
    } const cases[] = {
        {0, 40, "all four: the next column"},
        {1, 20, "no next column: the next row"},
        {2, 30, "then the previous column"},
        {3, 10, "the previous row last"},
    };
    // Coarse 21 x 6 from fine 42 x 12: runs of eight from column 1, then 17 to 19.
    for (const Case& c : cases)
        for (int32_t hy = 2; hy <= 3; ++hy)
            for (int32_t hx : {2, 5, 8, 9, 13, 16, 18}) {
                OwnedGrid fine(42, 12);
                for (int32_t n = c.missing; n < 4; ++n) {
                    const Neighbour& d = kAround[n];
                    for (int32_t i = 0; i < 2; ++i)
                        for (int32_t j = 0; j < 2; ++j) {
                            const bool near =
                                d.dx ? (d.dx > 0 ? i == 0 : i == 1) : (d.dy > 0 ? j == 0 : j == 1);
                            fine.fix(2 * (hx + d.dx) + i, 2 * (hy + d.dy) + j, near ? d.near : 900);
                        }
                }
                CoarseLevel level = makeCoarseLevel(fine);
                LevelGuard guard{level};
                ASSERT_TRUE(restrict(level));
                const int32_t hole = hy * level.coarse.width + hx;
                EXPECT_EQ(level.coarse.flags[hole], kFixedFlag) << c.why << " at " << hx << ", " << hy;
                EXPECT_EQ(level.coarse.values[hole], c.value) << c.why << " at " << hx << ", " << hy;
            }
}

// Four coarse cells whose sixteen children are all fixed are restricted
// together; they are solid neighbours for hole filling like any cell of
// three or four fixed children.
TEST_F(CoarseLevelTest, AHoleBesideFourWhollyFixedCellsIsFilledFromThem) {
    // Coarse 8 x 4 from fine 16 x 8: cells (4 ... 7, 1) wholly fixed, the
    // column next to the hole at (3, 1) at 100, the rest at 300.
    OwnedGrid fine(16, 8);
    for (int32_t y : {2, 3})
        for (int32_t x = 8; x < 16; ++x) fine.fix(x, y, x == 8 ? 100 : 300);
    CoarseLevel level = makeCoarseLevel(fine);
    LevelGuard guard{level};
    ASSERT_TRUE(restrict(level));
    const ValueGrid& coarse = level.coarse;
    EXPECT_EQ(std::vector<int32_t>(coarse.values + 8 + 4, coarse.values + 8 + 8),
              (std::vector<int32_t>{200, 300, 300, 300}));
    EXPECT_EQ(coarse.flags[1 * 8 + 3], kFixedFlag) << "the hole beside them";
    EXPECT_EQ(coarse.values[1 * 8 + 3], 100);
}

TEST_F(CoarseLevelTest, ProlongKeepsEveryFixedCellOfAWideRowAndGivesTheRestTheirParents) {
    OwnedGrid fine(38, 2);
    for (int32_t x : {0, 7, 8, 15, 16, 23, 30, 37}) fine.fix(x, x % 2, 1000 + x);
    CoarseLevel level = makeCoarseLevel(fine);
    LevelGuard guard{level};
    for (int32_t c = 0; c < level.coarse.cellCount; ++c) level.coarse.values[c] = c + 1;
    prolong(level);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 38; ++x) {
            const bool fixed = fine.flagAt(x, y) & kFixedFlag;
            EXPECT_EQ(fine.at(x, y), fixed ? 1000 + x : x / 2 + 1) << x << ", " << y;
        }
}

TEST_F(CoarseLevelTest, AFailedCoarseAllocationLeavesNothingHeld) {
    for (int nth : {1, 2, 3}) {
        OwnedGrid fine(4, 4, true);
        const std::size_t before = host.liveBlockCount();
        host.failCall("newBlock", nth, 0x48535421);
        CoarseLevel level;
        EXPECT_EQ(raisedCode([&] { level = makeCoarseLevel(fine); }), 0x48535421) << "allocation " << nth;
        EXPECT_EQ(host.liveBlockCount(), before) << "allocation " << nth;
        host.clearFaults();
    }
}
