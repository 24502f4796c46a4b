#include "HostFixture.h"
#include "OwnedGrid.h"
#include "base/Blocks.h"
#include "solver/Solver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

using SolverTest = HostTest;

namespace {

SolveSettings settingsOf(double weight, int32_t iterations, int32_t maxDepth) {
    SolveSettings settings;
    settings.weight = weight;
    settings.iterations = iterations;
    settings.maxDepth = maxDepth;
    return settings;
}

SorvelParams paramsOf(int16_t iterations, int16_t maxDepth) {
    SorvelParams params{};
    params.falloffDistance = 1e10f;  // weight 0, negated
    params.iterations = iterations;
    params.maxDepth = maxDepth;
    params.reservedReal = 1.0f;
    return params;
}

}  // namespace

// The 1-D fills ------------------------------------------------------------

TEST_F(SolverTest, OneDimensionalFillsInterpolateBetweenFixedCells) {
    struct Case {
        std::vector<int32_t> values;
        std::vector<uint8_t> fixed;
        std::vector<int32_t> result;
        const char* why;
    };
    const Case cases[] = {
        {{7, 100, 9, 9, 400, 9},
         {0, 1, 0, 0, 1, 0},
         {100, 100, 200, 300, 400, 400},
         "before the first fixed cell, a gap, after the last"},
        {{5, 6, 7, 8}, {0, 0, 0, 0}, {5, 6, 7, 8}, "no fixed cell: nothing changes"},
        {{0, 1, 2, 3, 10, 9}, {1, 0, 0, 0, 1, 0}, {0, 2, 5, 7, 10, 10}, "2.5 steps truncated"},
        {{300, 0, 0, 0, 0, 0, 0, 0},
         {1, 0, 1, 1, 0, 0, 0, 1},
         {300, 150, 0, 0, 0, 0, 0, 0},
         "runs of fixed cells, a falling gap"},
        {{ValueOne, 0, 0, 0},
         {1, 0, 0, 1},
         {ValueOne, 357913920, 178956944, 0},
         "single precision throughout: double would give 357913940 and 178956970"},
        {{-1, 0, 0, 0},
         {1, 0, 0, 1},
         {-1, 2147483647, 1431655552, 0},
         "a fixed value below zero reads as 2^32 - 1; what passes 32 bits saturates"},
    };
    for (const Case& c : cases) {
        OwnedGrid row(static_cast<int32_t>(c.values.size()), 1);
        OwnedGrid column(1, static_cast<int32_t>(c.values.size()));
        for (OwnedGrid* grid : {&row, &column}) {
            grid->setValues(c.values);
            grid->setFlags(c.fixed);
        }
        fillRow(row);
        fillColumn(column);
        EXPECT_EQ(row.valueTable(), c.result) << c.why;
        EXPECT_EQ(column.valueTable(), c.result) << c.why;
    }
}

// Solve entries --------------------------------------------------------------

TEST_F(SolverTest, OddGridsAreRefusedUntouched) {
    // 3 x 2 and 6 x 1: shapes setSize never makes, set by hand over six cells.
    for (int32_t width : {3, 6}) {
        OwnedGrid planes(6, 1);
        ValueGrid grid = planes;
        grid.width = width;
        ProgressMeter meter{0, 0, 0, 0};
        EXPECT_EQ(raisedCode([&] { solveWithParams(grid, paramsOf(7, -1), meter); }), kCant) << width;
        EXPECT_EQ(raisedCode([&] { solveWithSettings(grid, settingsOf(0.0, 7, -1)); }), kCant) << width;
        EXPECT_EQ(planes.flagTable(), std::vector<uint8_t>(6, 0)) << "no edge marks";
    }
    EXPECT_EQ(host.callCount("userCancelled"), 0);
    EXPECT_EQ(host.callCount("newBlock"), 2 * 2);
}

TEST_F(SolverTest, CoarseLevelsFollowTheDepthBudgetAndTheWeight) {
    struct Case {
        double weight;
        int32_t maxDepth;
        int levels;  // coarse levels made: three planes each
        const char* why;
    };
    const Case cases[] = {
        {0.0, 0, 0, "depth 0: level 0 only"},
        {0.0, 1, 1, "depth 1"},
        {0.0, -1, 4, "no limit: 16 -> 8 -> 4 -> 2 -> 1"},
        {0.3, -1, 1, "0.3 then 1.2: the second level is not coarsened"},
        {1.0, -1, 0, "a weight of 1 makes no level"},
        {-0.2, -1, 2, "-0.2, -0.8, then -3.2"},
        {std::numeric_limits<double>::quiet_NaN(), -1, 0, "a NaN is not below 1"},
    };
    for (const Case& c : cases) {
        OwnedGrid grid(16, 16, true);
        grid.fix(3, 3, ValueOne);
        const int before = host.callCount("newBlock");
        if (std::isnan(c.weight)) {
            // No coarse level, and no 32-bit weight term for the sweeps.
            EXPECT_EQ(raisedCode([&] { solveWithSettings(grid, settingsOf(c.weight, 1, c.maxDepth)); }),
                      kCant);
        } else {
            EXPECT_EQ(solveWithSettings(grid, settingsOf(c.weight, 1, c.maxDepth)), 1) << c.why;
        }
        EXPECT_EQ(host.callCount("newBlock") - before, 3 * c.levels) << c.why;
    }
}

TEST_F(SolverTest, TwoByTwoGrids) {
    // One fixed cell: the 1 x 1 coarse cell is fixed, discarded unsolved, and
    // the three others are relaxed from what they held: cells 1 and 2 average
    // 400 and 0 (200, over-relaxed 300), cell 3 their new 300s (450).
    OwnedGrid grid(2, 2);
    grid.fix(0, 0, 400);
    EXPECT_EQ(solveWithSettings(grid, settingsOf(0.0, 1, -1)), 1);
    EXPECT_EQ(grid.valueTable(), (std::vector<int32_t>{400, 300, 300, 450}));
    EXPECT_EQ(host.callCount("newBlock"), 2 + 2);  // the 1 x 1 level was made

    // No fixed cell: the coarse level goes to the column fill, which changes
    // nothing, and its value 0 is prolonged over the host's garbage.
    host.poisonNewBlocks(true);
    OwnedGrid empty(2, 2);
    empty.setValues({11, 22, 33, 44});
    EXPECT_EQ(solveWithSettings(empty, settingsOf(0.0, 0, -1)), 0);
    EXPECT_EQ(empty.valueTable(), (std::vector<int32_t>{0, 0, 0, 0}));
}

TEST_F(SolverTest, ZeroIterationsStillRestrictAndProlong) {
    OwnedGrid grid(4, 4);
    grid.setValues(std::vector<int32_t>(16, 5));
    for (int32_t r = 0; r < 2; ++r) grid.fix(0, r, 800);
    EXPECT_EQ(solveWithSettings(grid, settingsOf(0.0, 0, -1)), 0);
    // The coarse 2 x 2 has (0, 0) fixed at 800; its 1 x 1 level averages to
    // 800 and is discarded, and no sweep runs on the 2 x 2, so the unfixed
    // coarse cells keep their start of 0 and prolong it.
    EXPECT_EQ(grid.valueTable(),
              (std::vector<int32_t>{800, 800, 0, 0, 800, 800, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(host.callCount("reportProgress"), 0);
}

TEST_F(SolverTest, ZeroIterationsOnALevelProlongedByItsFirstSweepStillProlong) {
    // Levels of 1024 columns or more are prolonged by their first sweep; with
    // no sweep the whole level still takes its start. Every fixed cell holds
    // 800, so every level below fills with 800 and hands it down.
    OwnedGrid grid(1024, 4);
    grid.setValues(std::vector<int32_t>(grid.cellCount, 5));
    for (int32_t r = 0; r < 4; ++r) grid.fix(0, r, 800);
    EXPECT_EQ(solveWithSettings(grid, settingsOf(0.0, 0, -1)), 0);
    EXPECT_EQ(grid.valueTable(), std::vector<int32_t>(grid.cellCount, 800));
}

TEST_F(SolverTest, WeightMinusOneSendsEveryUnfixedCellToZero) {
    OwnedGrid grid(8, 8);
    grid.setValues(std::vector<int32_t>(64, ValueOne));
    grid.fix(4, 4, ValueOne);
    EXPECT_EQ(solveWithSettings(grid, settingsOf(-1.0, 1, -1)), 1);
    for (int32_t k = 0; k < 64; ++k) EXPECT_EQ(grid.values[k], k == 36 ? ValueOne : 0) << k;
}

TEST_F(SolverTest, RelaxRunsForwardThenBackward) {
    // Forward the two cells become 150 and 355; the backward second sweep
    // updates the right one first: 178, then the left one: 141. Two forward
    // sweeps would give 207 and 199.
    TwoCellRow grid;
    ProgressMeter meter{0, 0, 0, 1};
    EXPECT_EQ(relax(grid, settingsOf(0.0, 2, 0), meter), 2);
    EXPECT_EQ(grid.at(1, 1), 141);
    EXPECT_EQ(grid.at(2, 1), 178);
    EXPECT_EQ(meter.workEstimate, 32);
}

// Physical checks ----------------------------------------------------------

TEST_F(SolverTest, FixedSidesAtOneAndZeroGiveTheStraightRamp) {
    const int32_t w = 32, h = 16;
    OwnedGrid grid(w, h);
    for (int32_t r = 0; r < h; ++r) {
        grid.fix(0, r, ValueOne);
        grid.fix(w - 1, r, 0);
    }
    EXPECT_EQ(solveWithSettings(grid, settingsOf(0.0, 400, -1)), 400);
    double worst = 0;
    for (int32_t r = 0; r < h; ++r)
        for (int32_t c = 1; c < w - 1; ++c) {
            const double ramp = ValueOne * (1.0 - double(c) / (w - 1));
            worst = std::max(worst, std::fabs(grid.at(c, r) - ramp) / ValueOne);
        }
    EXPECT_LT(worst, 0.002);
}

TEST_F(SolverTest, AConstantBoundaryGivesThatConstant) {
    OwnedGrid grid(24, 24);
    const int32_t value = ValueOne / 3;
    for (int32_t k = 0; k < 24; ++k) {
        grid.fix(k, 0, value);
        grid.fix(k, 23, value);
        grid.fix(0, k, value);
        grid.fix(23, k, value);
    }
    solveWithSettings(grid, settingsOf(0.0, 60, -1));
    for (int32_t k = 0; k < grid.cellCount; ++k) EXPECT_NEAR(grid.values[k], value, 8) << k;
}

TEST_F(SolverTest, TheSameSolveGivesTheSameValuesWhateverTheHostsMemoryHeld) {
    auto solveOnce = [this](bool poison, uint32_t seedShift) {
        host.poisonNewBlocks(poison);
        for (uint32_t i = 0; i < seedShift; ++i) {
            void* block = allocBlock(64, "32 bit raster");  // moves the garbage pattern on
            freeBlock(block);
        }
        // Made by hand, not cleared: the grid itself starts from garbage too,
        // then gets its fixed cells and a start value everywhere.
        OwnedGrid grid(38, 22, true);
        for (int32_t k = 0; k < grid.cellCount; ++k) {
            grid.values[k] = 0;
            grid.flags[k] = 0;
            grid.bias[k] = -(k % 7) * 1000;
        }
        // Sparse fixed cells leave coarse cells without fixed children on every
        // level, and the depth limit makes the coarsest level start from them.
        grid.fix(5, 3, ValueOne);
        grid.fix(30, 17, ValueOne / 2);
        grid.fix(12, 20, ValueOne / 5);
        solveWithSettings(grid, settingsOf(0.0, 3, 2));
        return grid.valueTable();
    };
    const std::vector<int32_t> clean = solveOnce(false, 0);
    EXPECT_EQ(solveOnce(true, 0), clean);
    EXPECT_EQ(solveOnce(true, 5), clean);
}

// Progress and cancel -------------------------------------------------------

TEST_F(SolverTest, ACancelAfterSweepThreeStopsTheLevelThere) {
    OwnedGrid grid(8, 8);
    grid.fix(2, 2, ValueOne);
    ProgressMeter meter{0, 0, 0, 0};
    host.cancelAfterPolls(3);
    EXPECT_EQ(solveWithParams(grid, paramsOf(7, 0), meter), 3);
    EXPECT_EQ(meter.cancelled, 1);
    EXPECT_EQ(meter.workDone, 2 * 64);  // the work of sweep 3 is not added
    EXPECT_EQ(host.cancelPolls(), 3);
    // Once cancelled the meter never asks again.
    EXPECT_EQ(meter.pollCancel(), 1);
    EXPECT_EQ(host.cancelPolls(), 3);
}

TEST_F(SolverTest, ACancelOnACoarseLevelLeavesTheFinerLevelsUnrelaxed) {
    OwnedGrid grid(8, 8);
    grid.fix(1, 1, ValueOne);
    ProgressMeter meter{0, 0, 0, 0};
    host.cancelAfterPolls(1);
    // The first sweep anywhere runs on the 2 x 2 level; 8 x 8 and 4 x 4 only
    // receive prolongations.
    EXPECT_EQ(solveWithParams(grid, paramsOf(7, -1), meter), 0);
    EXPECT_EQ(host.cancelPolls(), 1);
    EXPECT_EQ(meter.workDone, 0);
    // The 2 x 2 level's one sweep from its fixed corner at ValueOne: 0.75 of
    // it beside the corner, clamped to ValueOne diagonally; handed down to
    // every unfixed cell of each 4 x 4 block. The coarse planes are released
    // as usual (the fixture checks).
    const int32_t side = 402653182;
    EXPECT_EQ(grid.at(0, 0), ValueOne);
    EXPECT_EQ(grid.at(3, 2), ValueOne);
    EXPECT_EQ(grid.at(4, 0), side);
    EXPECT_EQ(grid.at(3, 7), side);
    EXPECT_EQ(grid.at(7, 7), ValueOne);
}

TEST_F(SolverTest, CountingSolvesReportOnlyPastFortyThousand) {
    OwnedGrid grid(200, 200);
    grid.fix(100, 100, ValueOne);
    EXPECT_EQ(solveWithSettings(grid, settingsOf(0.0, 5, 0)), 5);
    EXPECT_EQ(host.cancelPolls(), 0);
    EXPECT_EQ(host.callCount("userCancelled"), 0);
    EXPECT_EQ(host.progressReports(),
              (std::vector<std::pair<int32_t, int32_t>>{{0, 80000}, {0, 120000}, {0, 160000}}));
}

TEST_F(SolverTest, WorkingSolvesReportDoneAgainstTheEstimate) {
    OwnedGrid grid(200, 200);
    grid.fix(100, 100, ValueOne);
    ProgressMeter meter{0, 0, 0, 1};
    estimateWork(grid, meter, 2, 0);
    EXPECT_EQ(meter.workEstimate, 0);  // depth 0: nothing below level 0
    meter.workEstimate = 50000;
    meter.counting = 0;
    EXPECT_EQ(solveWithParams(grid, paramsOf(2, 0), meter), 2);
    EXPECT_EQ(host.progressReports(), (std::vector<std::pair<int32_t, int32_t>>{{0, 50000}, {40000, 50000}}));
    EXPECT_EQ(meter.workDone, 80000);
    EXPECT_EQ(host.cancelPolls(), 2);
}

TEST(ProgressMeterTest, WorkSaturatesInsteadOfWrapping) {
    ProgressMeter meter{2147483000, 0, 0, 1};
    meter.addWork(1000);
    EXPECT_EQ(meter.workEstimate, 2147483647);
    meter.counting = 0;
    meter.workDone = 2147483000;
    meter.addWork(int64_t{1} << 40);
    EXPECT_EQ(meter.workDone, 2147483647);
    EXPECT_EQ(meter.workEstimate, 2147483647);
}

TEST(EstimateWork, CountsEveryLevelWithACoarserLevelBelowIt) {
    struct Case {
        int32_t columns, rows, amount, depth;
        int32_t estimate;
        const char* why;
    };
    const Case cases[] = {
        {8, 8, 7, -1, 588, "7 x (4 + 16 + 64); the 1 x 1 level adds nothing"},
        {8, 8, 7, 1, 448, "depth 1: 7 x 64 only"},
        {8, 8, 7, 0, 0, "depth 0"},
        {6, 6, 1, -1, 36 + 16 + 4, "6 x 6 -> 4 x 4 -> 2 x 2 -> 1 x 1"},
        {2, 64, 1, -1, 128, "2 x 64 -> 1 x 32 stops"},
        {40000, 40000, 7, -1, 2147483647, "beyond 32 bits saturates"},
    };
    for (const Case& c : cases) {
        ValueGrid grid;
        grid.setSize(c.columns, c.rows);
        ProgressMeter meter{0, 0, 0, 1};
        estimateWork(grid, meter, c.amount, c.depth);
        EXPECT_EQ(meter.workEstimate, c.estimate) << c.why;
        EXPECT_EQ(meter.workDone, 0) << c.why;
    }
}

// Failures -------------------------------------------------------------------

TEST_F(SolverTest, AFailedCoarseAllocationLeavesTheSolveWithTheHostsCode) {
    // Level 0 is 16 x 16 with bias; coarse levels need values, flags and bias
    // each. Fail each of the first seven coarse allocations in turn.
    for (int nth = 1; nth <= 7; ++nth) {
        OwnedGrid grid(16, 16, true);
        grid.fix(3, 3, ValueOne);
        const std::size_t before = host.liveBlockCount();
        host.failCall("newBlock", nth, 0x46414C4C);
        EXPECT_EQ(raisedCode([&] { solveWithSettings(grid, settingsOf(0.0, 2, -1)); }), 0x46414C4C) << nth;
        EXPECT_EQ(host.liveBlockCount(), before) << "coarse planes left after allocation " << nth;
        host.clearFaults();
    }
}

TEST_F(SolverTest, AFailedCoarseReleaseLeavesTheSolveWithTheHostsCodeAndNothingHeld) {
    // A 16 x 16 level 0 with bias makes three coarse levels of three planes
    // each, released as each step ends: fail each release in turn.
    for (int nth = 1; nth <= 9; ++nth) {
        OwnedGrid grid(16, 16, true);
        grid.fix(3, 3, ValueOne);
        const std::size_t before = host.liveBlockCount();
        host.failCall("disposeBlock", nth, 0x46414C4C);
        EXPECT_EQ(raisedCode([&] { solveWithSettings(grid, settingsOf(0.0, 2, -1)); }), 0x46414C4C) << nth;
        EXPECT_EQ(host.liveBlockCount(), before) << "coarse planes left after release " << nth;
        host.clearFaults();
    }
}
