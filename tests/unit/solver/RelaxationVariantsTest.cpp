// The fast sweeps against the plain one, bit for bit: every instruction set
// this machine runs, on random grids of every shape a band meets, and whole
// solves through each of them.
#include "HostFixture.h"
#include "OwnedGrid.h"
#include "solver/Relaxation.h"
#include "solver/Solver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<SweepIsa> fastIsas() {
    std::vector<SweepIsa> isas;
    for (SweepIsa isa : kSweepIsas)
        if (isa != SweepIsa::plain && sweepIsaSupported(isa)) isas.push_back(isa);
    return isas;
}

struct Random {
    uint64_t state;
    uint32_t next() {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return static_cast<uint32_t>(state >> 32);
    }
    int32_t in(int64_t low, int64_t high) {
        return static_cast<int32_t>(low + next() % uint64_t(high - low + 1));
    }
    bool chance(int32_t percent) { return int32_t(next() % 100u) < percent; }
};

enum class Values { anywhere, nearZero, nearOne };
enum class Oddity { none, fixedBelowZero, fixedAboveOne, startAboveOne, biasBeyondRange, edgeFlagInside };

struct Case {
    int32_t width, rows;
    bool bias;
    int32_t weightTerm;
    Values values;
    int32_t fixedPercent;  // fixed cells scattered, besides runs along rows and columns
    Oddity oddity;
    const char* why;
    int32_t oddRow = -1;  // the oddity's row; -1: a random inner row
};

constexpr int32_t kOne = ValueOne;

// Unfixed cells start from leftovers of an earlier solve; fixed cells come
// scattered and in runs, so the front crosses between fixed and unfixed
// cells in every lane. The oddity, if any, sits at a random inner column of
// the case's row, or of a random inner row.
void fillRandom(OwnedGrid& grid, const Case& c, uint32_t seed) {
    Random random{seed};
    auto value = [&] {
        switch (c.values) {
        case Values::nearZero: return random.in(0, 64);
        case Values::nearOne: return random.in(kOne - 64, kOne);
        case Values::anywhere: break;
        }
        return random.in(0, kOne);
    };
    const int32_t w = grid.width, h = grid.rows();
    for (int32_t k = 0; k < grid.cellCount; ++k) {
        grid.values[k] = value();
        grid.flags[k] = random.chance(c.fixedPercent) ? kFixedFlag : 0;
        if (grid.bias)
            grid.bias[k] = random.in(-(int64_t{1} << 29), random.chance(50) ? 0 : (int64_t{1} << 29) - 1);
    }
    for (int run = 0; run < 4; ++run) {
        const int32_t y = random.in(0, h - 1), x = random.in(0, w - 1);
        for (int32_t i = random.in(0, w - 1); i < w; i += 1 + random.in(0, 1))
            grid.flagAt(i, y) |= kFixedFlag;
        for (int32_t i = random.in(0, h - 1); i < h; ++i) grid.flagAt(x, i) |= kFixedFlag;
    }
    grid.markEdges();
    if (c.oddity == Oddity::none || w < 3 || h < 3) return;
    const int32_t x = random.in(1, w - 2), y = c.oddRow >= 0 ? c.oddRow : random.in(1, h - 2);
    switch (c.oddity) {
    case Oddity::fixedBelowZero: grid.fix(x, y, -3); break;
    case Oddity::fixedAboveOne: grid.fix(x, y, 2147483647); break;
    case Oddity::startAboveOne:
        grid.at(x, y) = kOne + 1000;
        grid.flagAt(x, y) = 0;
        break;
    case Oddity::biasBeyondRange: grid.bias[y * w + x] = 1 << 29; break;
    case Oddity::edgeFlagInside: grid.flagAt(x, y) = kEdgeFlag; break;
    case Oddity::none: break;
    }
}

std::string describe(const Case& c, SweepIsa isa, uint32_t seed, int sweep) {
    return std::string(c.why) + " (" + sweepIsaName(isa) + ", seed " + std::to_string(seed) + ", sweep " +
           std::to_string(sweep) + ")";
}

// A grid for a fast path and one for the plain sweep, filled alike.
struct GridPair {
    OwnedGrid fast, reference;
    GridPair(const Case& c, uint32_t seed)
        : fast(c.width, c.rows, c.bias), reference(c.width, c.rows, c.bias) {
        fillRandom(fast, c, seed);
        fillRandom(reference, c, seed);
    }
};

// Bands are 8 rows (4-lane) or 16 rows (8- and 16-lane) tall and need a
// width of 46, 154 or 306. The grid rounds every size but 1 up to even, so
// the sizes here are the grid's own: the closest short of a band are two
// columns or two rows short. The inner rows that do not fill a whole band
// go first, as a partial band of one vector (4 or 8 rows) or of the whole
// height over the top of the first whole band, which keeps the rest of its
// rows as they are. Smaller grids and the ring take the plain path inside
// the fast sweep.
const Case kCases[] = {
    {2, 2, false, 0, Values::anywhere, 30, Oddity::none, "2 x 2: every cell on the ring"},
    {4, 6, true, 0, Values::anywhere, 10, Oddity::none, "4 x 6, too small for a band"},
    {1, 6, false, 0, Values::anywhere, 10, Oddity::none, "one column, the one odd width a grid has"},
    {44, 10, false, 0, Values::anywhere, 5, Oddity::none, "44 columns, the widest short of a 4-lane band"},
    {46, 10, false, 0, Values::anywhere, 5, Oddity::none, "exactly one 4-lane band"},
    {154, 18, false, 0, Values::anywhere, 5, Oddity::none, "exactly one 8-lane band"},
    {154, 16, true, 0, Values::anywhere, 5, Oddity::none, "16 rows, the tallest short of an 8-lane band"},
    {158, 36, false, 0, Values::anywhere, 3, Oddity::none,
     "4 columns past a band's width, two bands and 2 rows left"},
    {160, 50, false, 0, Values::anywhere, 0, Oddity::none, "no fixed cell but the runs"},
    {170, 51, true, 0, Values::anywhere, 3, Oddity::none, "bias, weight 0"},
    {160, 40, true, 19173961, Values::anywhere, 10, Oddity::none, "bias and a positive weight"},
    {160, 40, false, -171798691, Values::anywhere, 10, Oddity::none, "a falloff weight of -0.32"},
    {156, 36, false, -kOne, Values::anywhere, 10, Oddity::none, "weight -1: every update to 0"},
    {156, 36, true, 2061584302, Values::anywhere, 10, Oddity::none, "a coarse level's weight near 4"},
    {156, 36, true, -2061584302, Values::anywhere, 10, Oddity::none, "the same, negative, with bias"},
    {160, 40, false, 0, Values::nearZero, 2, Oddity::none, "values near 0: the floor of negative steps"},
    {160, 40, true, 3000, Values::nearOne, 2, Oddity::none, "values near ValueOne: the upper clamp"},
    {160, 40, false, 0, Values::anywhere, 60, Oddity::none, "mostly fixed"},
    {330, 70, true, -5000000, Values::anywhere, 1, Oddity::none, "wide: many interior blocks"},
    {170, 28, false, 0, Values::anywhere, 5, Oddity::none, "10 rows below the 8-lane band: a narrow band"},
    {200, 31, true, -171798691, Values::anywhere, 5, Oddity::none,
     "14 rows below: narrow bands of 4 and 8 rows"},
    {170, 28, true, 0, Values::anywhere, 5, Oddity::biasBeyondRange, "a narrow band meeting a bias of 2^29"},
    {304, 18, false, 0, Values::anywhere, 5, Oddity::none, "304 columns, the widest short of a 16-lane band"},
    {306, 18, true, 0, Values::anywhere, 5, Oddity::none, "exactly one 16-lane band"},
    {310, 36, false, -171798691, Values::anywhere, 3, Oddity::none,
     "16 lanes: 4 columns past, two bands, 2 rows left"},
    {700, 52, true, 19173961, Values::anywhere, 2, Oddity::none, "16 lanes: many interior blocks, bias"},
    {320, 36, true, 3000, Values::nearOne, 2, Oddity::none, "16 lanes: values near ValueOne"},
    {320, 36, false, 0, Values::nearZero, 40, Oddity::none, "16 lanes: values near 0, mostly fixed"},
    {320, 36, false, 1000, Values::anywhere, 5, Oddity::startAboveOne, "16 lanes: a start above ValueOne"},
    {320, 36, true, 0, Values::anywhere, 5, Oddity::biasBeyondRange, "16 lanes: a bias of 2^29"},
    {320, 36, false, 0, Values::anywhere, 5, Oddity::edgeFlagInside, "16 lanes: an edge flag inside"},
    {160, 40, false, 0, Values::anywhere, 5, Oddity::fixedBelowZero, "a fixed value below 0"},
    {160, 40, true, 0, Values::anywhere, 5, Oddity::fixedAboveOne, "a fixed value of 2^31 - 1"},
    // Bands start at row 1 and are 8 or 16 rows tall: the rows a band reads
    // above and below it must be checked like its own.
    {160, 40, false, 0, Values::anywhere, 5, Oddity::fixedAboveOne,
     "2^31 - 1 on the ring above the first band", 0},
    {160, 40, false, 0, Values::anywhere, 5, Oddity::fixedAboveOne, "2^31 - 1 above the second 4-lane band",
     8},
    {160, 40, true, 0, Values::anywhere, 5, Oddity::fixedAboveOne, "2^31 - 1 above the second 8-lane band",
     16},
    {160, 40, false, 0, Values::anywhere, 5, Oddity::fixedAboveOne, "2^31 - 1 below the first 4-lane band",
     9},
    {160, 40, false, 0, Values::anywhere, 5, Oddity::fixedAboveOne, "2^31 - 1 below the first 8-lane band",
     17},
    {160, 34, false, 0, Values::anywhere, 5, Oddity::fixedAboveOne,
     "2^31 - 1 on the ring below the last band", 33},
    // A partial band that meets a value outside the lanes' range goes on
    // the plain way over its active rows only; the rows it keeps are the
    // next band's.
    {160, 24, false, 1000, Values::anywhere, 5, Oddity::startAboveOne,
     "a start above ValueOne in the rows a partial band of one vector keeps", 7},
    {170, 28, true, 0, Values::anywhere, 5, Oddity::fixedAboveOne,
     "2^31 - 1 in the rows a partial band keeps", 13},
    {320, 28, false, 1000, Values::anywhere, 5, Oddity::startAboveOne,
     "16 lanes: a start above ValueOne in the rows a partial band keeps", 12},
    {320, 28, true, 19173961, Values::anywhere, 5, Oddity::startAboveOne,
     "16 lanes: the same, with bias, in the partial band's last row", 10},
    {160, 40, false, 1000, Values::anywhere, 5, Oddity::startAboveOne, "an unfixed start above ValueOne"},
    {160, 40, true, 0, Values::anywhere, 5, Oddity::biasBeyondRange, "a bias of 2^29"},
    {160, 40, false, 0, Values::anywhere, 5, Oddity::edgeFlagInside, "an edge flag inside the ring"},
};

}  // namespace

using RelaxationVariantsTest = HostTest;

TEST_F(RelaxationVariantsTest, EveryFastSweepMatchesThePlainSweepBitForBit) {
    const std::vector<SweepIsa> isas = fastIsas();
    ASSERT_FALSE(isas.empty());
    for (const Case& c : kCases) {
        for (uint32_t seed : {1u, 2u, 3u}) {
            for (SweepIsa isa : isas) {
                OwnedGrid fast(c.width, c.rows, c.bias);
                fillRandom(fast, c, seed);
                OwnedGrid reference(c.width, c.rows, c.bias);
                fillRandom(reference, c, seed);
                for (int sweep = 0; sweep < 4; ++sweep) {
                    relaxSweepWith(isa, fast, c.weightTerm, sweep % 2 == 0);
                    relaxSweepReference(reference, c.weightTerm, sweep % 2 == 0);
                    ASSERT_EQ(fast.valueTable(), reference.valueTable()) << describe(c, isa, seed, sweep);
                }
                EXPECT_EQ(fast.flagTable(), reference.flagTable()) << describe(c, isa, seed, 4);
            }
        }
    }
}

TEST_F(RelaxationVariantsTest, EveryLevelInBandOrderMatchesThePlainSweepsBitForBit) {
    // The same grids, swept four times as one level, and wider and taller
    // ones: whole bands from row 0 with rows left under them or none, tiles
    // that pass a row's end, and fronts that wrap around the width more than
    // once at the width's lower limit.
    std::vector<Case> cases(std::begin(kCases), std::end(kCases));
    const Case more[] = {
        {64, 16, false, 0, Values::anywhere, 5, Oddity::none, "the narrowest grid in 8-lane bands, one band"},
        {128, 32, true, -171798691, Values::anywhere, 5, Oddity::none,
         "the narrowest in 16-lane bands, two bands"},
        // Widths of 241 to 255: the 16-lane band's second vector starts its
        // first row 256 columns back, wrapped once, less than a tile short of
        // the row's end.
        {250, 68, false, 0, Values::anywhere, 5, Oddity::none,
         "250 columns: the second vector's first row wraps"},
        {242, 66, true, 19173961, Values::anywhere, 5, Oddity::none,
         "242 columns, bias: the same, one tile's end past"},
        {130, 34, false, 1000, Values::anywhere, 5, Oddity::none,
         "two 16-row bands and a ring row under them"},
        {134, 46, true, 19173961, Values::anywhere, 5, Oddity::none,
         "14 rows under the bands, width 6 past 8 lanes"},
        {1024, 64, false, 0, Values::anywhere, 2, Oddity::none, "1024 columns, rows in whole bands"},
        {1030, 66, true, -5000000, Values::anywhere, 2, Oddity::none,
         "1030 columns, bias, a ring row alone under them"},
        {512, 48, false, 0, Values::nearOne, 0, Oddity::none,
         "values near ValueOne, no fixed cell but the runs"},
    };
    cases.insert(cases.end(), std::begin(more), std::end(more));
    for (const Case& c : cases) {
        // Four sweeps: the first puts the bands in order as it goes and the
        // last puts them back. One that does both, and three that stop before
        // the last, as a cancelled level does, for finish to put back.
        const struct {
            int sweeps;
            bool lastSaid;
        } runs[] = {{4, true}, {1, true}, {3, false}};
        for (uint32_t seed : {1u, 2u}) {
            for (SweepIsa isa : fastIsas()) {
                const auto& run = runs[seed % 3 == 1 ? 0 : (c.width + c.rows) % 3];
                OwnedGrid fast(c.width, c.rows, c.bias);
                fillRandom(fast, c, seed);
                OwnedGrid reference(c.width, c.rows, c.bias);
                fillRandom(reference, c, seed);
                const std::vector<int32_t> bias = c.bias ? reference.biasTable() : std::vector<int32_t>{};
                LevelSweeps sweeps(fast, isa);
                // Bands need 8 vectors' width and one band's rows (up to 32); a grid with
                // values outside the lanes' range goes back to rows in its first sweep.
                const bool banded = c.width >= 128 && c.rows >= 32;
                if (banded) {
                    EXPECT_TRUE(sweeps.inBands()) << describe(c, isa, seed, 0);
                }
                for (int sweep = 0; sweep < run.sweeps; ++sweep) {
                    sweeps.sweep(c.weightTerm, sweep % 2 == 0, run.lastSaid && sweep == run.sweeps - 1);
                    if (c.oddity != Oddity::none) {
                        EXPECT_FALSE(sweeps.inBands()) << describe(c, isa, seed, sweep);
                    } else if (banded) {
                        EXPECT_TRUE(sweeps.inBands()) << describe(c, isa, seed, sweep);
                    }
                }
                sweeps.finish();
                for (int sweep = 0; sweep < run.sweeps; ++sweep)
                    relaxSweepReference(reference, c.weightTerm, sweep % 2 == 0);
                ASSERT_EQ(fast.valueTable(), reference.valueTable()) << describe(c, isa, seed, run.sweeps);
                EXPECT_EQ(fast.flagTable(), reference.flagTable()) << describe(c, isa, seed, run.sweeps);
                if (c.bias) {
                    EXPECT_EQ(fast.biasTable(), bias) << describe(c, isa, seed, run.sweeps);
                }
            }
        }
    }
}

// The rows of a band in band order, from row 0: two vectors of 4, 8 or 16 lanes.
int32_t levelBandRows(SweepIsa isa) {
    switch (isa) {
    case SweepIsa::sse2: return 8;
    case SweepIsa::avx2: return 16;
    case SweepIsa::avx512: return 32;
    case SweepIsa::plain: break;
    }
    return 0;
}

TEST_F(RelaxationVariantsTest, ALevelMeetingWhatTheLanesCannotHoldGoesOnInRowsFromThere) {
    // Each band is checked as the first sweep reaches it, and so are the rows
    // under the last band and the row a band's front reads on the side not
    // swept yet: an oddity in any of them, with the first sweep either way,
    // sends the level back into rows with the plain sweeps' values.
    for (SweepIsa isa : fastIsas()) {
        const int32_t h = levelBandRows(isa), rows = 3 * h + 5;
        const struct {
            int32_t row;
            const char* where;
        } places[] = {{0, "the first ring row"},          {h - 1, "the first band's last row"},
                      {h, "the second band's first row"}, {2 * h + 3, "inside the third band"},
                      {3 * h + 2, "under the last band"}, {rows - 1, "the last ring row"}};
        const Oddity oddities[] = {Oddity::fixedAboveOne, Oddity::startAboveOne, Oddity::biasBeyondRange,
                                   Oddity::edgeFlagInside};
        for (const auto& place : places)
            for (Oddity oddity : oddities) {
                // A ring cell keeps its edge flag: the plain sweep would read
                // four neighbours of one flagged 0.
                const bool flagged = oddity == Oddity::edgeFlagInside || oddity == Oddity::startAboveOne;
                if (flagged && (place.row == 0 || place.row == rows - 1)) continue;
                for (bool forwardFirst : {true, false}) {
                    const Case c{160, rows,   true,        19173961, Values::anywhere,
                                 5,   oddity, place.where, place.row};
                    const std::string why =
                        describe(c, isa, 7u, 0) + (forwardFirst ? ", forward first" : ", back first");
                    GridPair grids(c, 7u);
                    OwnedGrid &fast = grids.fast, &reference = grids.reference;
                    LevelSweeps sweeps(fast, isa);
                    ASSERT_TRUE(sweeps.inBands()) << why;
                    for (int sweep = 0; sweep < 3; ++sweep) {
                        sweeps.sweep(c.weightTerm, (sweep % 2 == 0) == forwardFirst, sweep == 2);
                        EXPECT_FALSE(sweeps.inBands()) << why;
                        relaxSweepReference(reference, c.weightTerm, (sweep % 2 == 0) == forwardFirst);
                        ASSERT_EQ(fast.valueTable(), reference.valueTable()) << why << ", sweep " << sweep;
                    }
                    sweeps.finish();
                    EXPECT_EQ(fast.flagTable(), reference.flagTable()) << why;
                    EXPECT_EQ(fast.biasTable(), reference.biasTable()) << why;
                }
            }
    }
}

// The start of every unfixed cell, held apart; the grid's own unfixed cells
// hold ValueOne until their rows are given it.
struct HeldStarts {
    ValueGrid* grid;
    std::vector<int32_t> start;
    static void give(void* context, int32_t first, int32_t end) {
        HeldStarts& held = *static_cast<HeldStarts*>(context);
        const ValueGrid& g = *held.grid;
        for (int32_t k = first * g.width; k < end * g.width; ++k)
            if (!(g.flags[k] & kFixedFlag)) g.values[k] = held.start[k];
    }
};

TEST_F(RelaxationVariantsTest, RowsWaitingForTheirStartGetItBeforeTheFirstSweepReadsThem) {
    // A level's first sweep gives each band's rows their start as it reaches
    // them (forward into band order) or all rows first (otherwise): with no
    // oddity, and with one in each place that sends the level back into rows
    // part of the way, the values are those of the start given first.
    for (SweepIsa isa : fastIsas()) {
        const int32_t h = levelBandRows(isa), rows = 3 * h + 6;
        const struct {
            Oddity oddity;
            int32_t row;
            const char* where;
        } places[] = {{Oddity::none, -1, "no oddity"},
                      {Oddity::fixedAboveOne, 0, "the first ring row"},
                      {Oddity::biasBeyondRange, h, "the second band's first row"},
                      {Oddity::fixedAboveOne, 2 * h + 3, "inside the third band"},
                      {Oddity::edgeFlagInside, 3 * h + 2, "under the last band"}};
        for (const auto& place : places)
            for (bool forwardFirst : {true, false}) {
                const Case c{160, rows,         true,        19173961, Values::anywhere,
                             5,   place.oddity, place.where, place.row};
                const std::string why =
                    describe(c, isa, 5u, 0) + (forwardFirst ? ", forward first" : ", back first");
                GridPair grids(c, 5u);
                OwnedGrid &fast = grids.fast, &reference = grids.reference;
                HeldStarts held{&fast, fast.valueTable()};
                for (int32_t k = 0; k < fast.cellCount; ++k)
                    if (!(fast.flags[k] & kFixedFlag)) fast.values[k] = kOne;
                RowStarts starts;
                starts.give = &HeldStarts::give;
                starts.context = &held;
                starts.rows = c.rows;
                LevelSweeps sweeps(fast, isa, &starts);
                for (int sweep = 0; sweep < 3; ++sweep) {
                    sweeps.sweep(c.weightTerm, (sweep % 2 == 0) == forwardFirst, sweep == 2);
                    EXPECT_EQ(starts.given, c.rows) << why;
                    relaxSweepReference(reference, c.weightTerm, (sweep % 2 == 0) == forwardFirst);
                }
                sweeps.finish();
                ASSERT_EQ(fast.valueTable(), reference.valueTable()) << why;
            }
    }
}

TEST_F(RelaxationVariantsTest, ARefusedScratchLeavesTheHostsCodeAndTheRowsInOrder) {
    // A level in band order holds one band of scratch from the host: a
    // refused one stops the level before any sweep, and one the host refuses
    // back leaves the rows in order and is given back again on the way out.
    constexpr ResultCode kRefused = 0x46414C4C;
    const Case c{256, 64, true, -171798691, Values::anywhere, 5, Oddity::none, "two bands and bias"};
    for (SweepIsa isa : fastIsas()) {
        OwnedGrid grid(c.width, c.rows, c.bias);
        fillRandom(grid, c, 4u);
        const std::vector<int32_t> before = grid.valueTable();
        OwnedGrid reference(c.width, c.rows, c.bias);
        fillRandom(reference, c, 4u);
        for (int sweep = 0; sweep < 2; ++sweep) relaxSweepReference(reference, c.weightTerm, sweep % 2 == 0);
        const std::size_t held = host.liveBlockCount();
        host.failCall("newBlock", 1, kRefused);
        EXPECT_EQ(raisedCode([&] { LevelSweeps sweeps(grid, isa); }), kRefused) << sweepIsaName(isa);
        EXPECT_EQ(grid.valueTable(), before) << sweepIsaName(isa);
        EXPECT_EQ(host.liveBlockCount(), held) << sweepIsaName(isa);
        host.clearFaults();

        host.failCall("disposeBlock", 1, kRefused);
        EXPECT_EQ(raisedCode([&] {
                      LevelSweeps sweeps(grid, isa);
                      ASSERT_TRUE(sweeps.inBands());
                      for (int sweep = 0; sweep < 2; ++sweep)
                          sweeps.sweep(c.weightTerm, sweep % 2 == 0, false);
                      sweeps.finish();
                  }),
                  kRefused)
            << sweepIsaName(isa);
        EXPECT_EQ(grid.valueTable(), reference.valueTable()) << sweepIsaName(isa);
        EXPECT_EQ(host.liveBlockCount(), held) << sweepIsaName(isa);
        host.clearFaults();
    }
}

TEST_F(RelaxationVariantsTest, WholeSolvesGiveThePlainPathsValues) {
    struct Solve {
        int32_t width, rows;
        bool bias;
        double weight;
        int32_t maxDepth;
        const char* why;
    };
    const Solve solves[] = {
        {256, 192, false, 0.0, -1, "weight 0, every level"},
        {200, 144, true, -0.01, -1, "a falloff weight with bias: levels until the weight passes 1"},
        {160, 160, false, 0.3, 2, "a positive weight, two levels"},
        {640, 400, true, -0.01, -1, "wide enough for 16-lane bands on two levels"},
        {1040, 72, true, -0.01, -1, "1024 columns or more: avx2 runs 16-lane bands where it can"},
    };
    const SweepIsa before = activeSweepIsa();
    for (const Solve& s : solves) {
        const Case fill{s.width, s.rows, s.bias, 0, Values::anywhere, 2, Oddity::none, s.why};
        SolveSettings settings;
        settings.weight = s.weight;
        settings.iterations = 7;
        settings.maxDepth = s.maxDepth;
        OwnedGrid plain(s.width, s.rows, s.bias);
        fillRandom(plain, fill, 9u);
        useSweepIsa(SweepIsa::plain);
        solveWithSettings(plain, settings);
        for (SweepIsa isa : fastIsas()) {
            OwnedGrid fast(s.width, s.rows, s.bias);
            fillRandom(fast, fill, 9u);
            useSweepIsa(isa);
            EXPECT_EQ(solveWithSettings(fast, settings), 7);
            EXPECT_EQ(fast.valueTable(), plain.valueTable()) << s.why << " (" << sweepIsaName(isa) << ")";
        }
    }
    useSweepIsa(before);
}

TEST(SweepIsaTest, TheBaselineAlwaysRunsAndTheChoiceIsSupported) {
    EXPECT_TRUE(sweepIsaSupported(SweepIsa::plain));
    EXPECT_TRUE(sweepIsaSupported(SweepIsa::sse2));
    EXPECT_TRUE(sweepIsaSupported(chosenSweepIsa()));
    EXPECT_NE(chosenSweepIsa(), SweepIsa::plain);
    EXPECT_EQ(activeSweepIsa(), chosenSweepIsa());
}
