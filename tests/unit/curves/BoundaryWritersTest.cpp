#include "HostFixture.h"
#include "curves/BoundaryWriters.h"
#include "base/Failure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <tuple>
#include <vector>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A value as the writers store it: scaled, truncated, within [0, ValueOne].
// Clamped before the conversion, so values far beyond either end stay defined.
int32_t stored(float v) {
    return static_cast<int32_t>(std::clamp(static_cast<double>(v) * ValueOne, 0.0, double{ValueOne}));
}

struct Cell {
    int32_t x;
    int32_t y;
    int32_t value;
    bool operator<(const Cell& o) const { return std::tie(y, x, value) < std::tie(o.y, o.x, o.value); }
    bool operator==(const Cell& o) const { return x == o.x && y == o.y && value == o.value; }
};

std::ostream& operator<<(std::ostream& out, const Cell& c) {
    return out << "(" << c.x << ", " << c.y << ": " << c.value << ")";
}

struct Snapshot {
    std::vector<int32_t> values;
    std::vector<uint8_t> flags;
    bool operator==(const Snapshot& o) const { return values == o.values && flags == o.flags; }
};

// The path of `count` anchors; handles are given beside their anchors.
PathSegment anchorAt(float x, float y, float inX, float inY, float outX, float outY) {
    return {{x, y}, {inX, inY}, {outX, outY}, 0};
}

}  // namespace

// Columns -2 ... 29 and rows -2 ... 9: paths at small positive coordinates
// stay well inside, and every side of the grid is a few cells away.
class WriterTest : public HostTest {
protected:
    PlacedGrid grid;

    void SetUp() override {
        HostTest::SetUp();
        grid.createPlaced({-2.0f, 10.0f, 30.0f, -2.0f});
        ASSERT_EQ(grid.width, 32);
        ASSERT_EQ(grid.rows(), 12);
    }

    void TearDown() override {
        grid.releasePlaced();
        HostTest::TearDown();
    }

    int32_t entry(int32_t x, int32_t y) const { return (y - grid.originY) * grid.width + (x - grid.originX); }
    int32_t valueAt(int32_t x, int32_t y) const { return grid.values[entry(x, y)]; }
    uint8_t flagsAt(int32_t x, int32_t y) const { return grid.flags[entry(x, y)]; }

    // The fixed cells by position; an unfixed cell must still hold 0.
    std::vector<Cell> fixedCells() const {
        std::vector<Cell> cells;
        for (int32_t i = 0; i < grid.cellCount; ++i) {
            const int32_t x = i % grid.width + grid.originX;
            const int32_t y = i / grid.width + grid.originY;
            if (grid.flags[i] & kFixedFlag)
                cells.push_back({x, y, grid.values[i]});
            else
                EXPECT_EQ(grid.values[i], 0) << "unfixed cell (" << x << ", " << y << ") written";
        }
        return cells;
    }

    Snapshot snapshot() const {
        return {{grid.values, grid.values + grid.cellCount}, {grid.flags, grid.flags + grid.cellCount}};
    }

    void clear() {
        std::memset(grid.values, 0, sizeof(int32_t) * grid.cellCount);
        std::memset(grid.flags, 0, grid.cellCount);
    }

    static ResultCode codeOf(const std::function<void()>& write) {
        try {
            write();
        } catch (FzyException e) {
            return e.code;
        }
        return kNoError;
    }
};

// Writers - Chords
// ================

namespace {

enum Side { One, A, B };

struct ChordCell {
    int32_t x;
    int32_t y;
    Side side;
};

// One-sided chords carry the value 0 -> 1, so each cell holds its line's t;
// two-sided chords carry 0 -> 1 on side A and the constant 2 on side B.
struct ChordCase {
    const char* reason;
    bool twoSided;
    float x0, x1, y0, y1;
    char major;  // the axis whose lines are visited: 'x' columns, 'y' rows
    std::vector<ChordCell> cells;
    float a0 = 0, a1 = 1;
};

void writeChord(PlacedGrid& grid, const ChordCase& c) {
    if (c.twoSided)
        writeChordTwoSided(grid, c.x0, c.x1, c.y0, c.y1, c.a0, c.a1, 2.0f, 2.0f);
    else
        writeChordOneSided(grid, c.x0, c.x1, c.y0, c.y1, c.a0, c.a1);
}

std::vector<Cell> expectedCells(const ChordCase& c) {
    std::vector<Cell> cells;
    for (const ChordCell& cell : c.cells) {
        const float s0 = c.major == 'x' ? c.x0 : c.y0;
        const float s1 = c.major == 'x' ? c.x1 : c.y1;
        const float line = static_cast<float>(c.major == 'x' ? cell.x : cell.y);
        const float t = (line - s0) / (s1 - s0);
        const float value = cell.side == B ? 2.0f : t * (c.a1 - c.a0) + c.a0;
        cells.push_back({cell.x, cell.y, stored(value)});
    }
    std::sort(cells.begin(), cells.end());
    return cells;
}

}  // namespace

TEST_F(WriterTest, ChordsFixTheCellsOfEveryLineTheyCross) {
    // clang-format off
    const ChordCase cases[] = {
        {"one-sided: integer columns inside the span, nearest rows", false, 0.3f, 5.7f, 0.2f, 1.0f, 'x',
         {{1, 0, One}, {2, 0, One}, {3, 1, One}, {4, 1, One}, {5, 1, One}}},
        {"reversed: one column beyond each end, values extended", false, 5.7f, 0.3f, 1.0f, 0.2f, 'x',
         {{6, 1, One}, {5, 1, One}, {4, 1, One}, {3, 1, One}, {2, 0, One}, {1, 0, One}, {0, 0, One}}},
        {"short chord toward smaller rows visits the rows around it", false, 0.1f, 0.2f, 2.7f, 2.3f, 'y',
         {{0, 3, One}, {0, 2, One}}},
        {"its reverse lies between two rows and writes nothing", false, 0.2f, 0.1f, 2.3f, 2.7f, 'y', {}},
        {"integer end points are both written", false, 1, 5, 0, 0, 'x',
         {{1, 0, One}, {2, 0, One}, {3, 0, One}, {4, 0, One}, {5, 0, One}}},
        {"|dx| = |dy| steps columns", false, 0, 3, 0, 3, 'x',
         {{0, 0, One}, {1, 1, One}, {2, 2, One}, {3, 3, One}}},
        // Off the grid lines, rows would give other cells: (1, 0), (2, 1), (3, 2), (4, 3).
        {"|dx| = |dy| off the grid lines steps columns", false, 0.5f, 3.5f, 0, 3, 'x',
         {{1, 1, One}, {2, 2, One}, {3, 3, One}}},
        {"a centre halfway between rows goes up", false, 0, 2, 0.5f, 0.5f, 'x',
         {{0, 1, One}, {1, 1, One}, {2, 1, One}}},
        {"just below halfway stays down: the half is added in double", false, 0, 1, 0.49999997f,
         0.49999997f, 'x', {{0, 0, One}, {1, 0, One}}},
        {"zero length writes nothing", false, 2.5f, 2.5f, 2.5f, 2.5f, 'x', {}},
        // A line away t would be 1 / 2^-149, infinite, and its u not a number.
        {"a subnormal length writes nothing, like zero length", false, 0x1p-149f, 0, 2, 2, 'x', {}},
        {"two-sided, a subnormal length along both axes writes nothing", true, 3, 3,
         0x1p-127f, -0x1p-130f, 'y', {}},
        {"the smallest normal length is still a chord", false, 0x1p-126f, 0, 2, 2, 'x',
         {{1, 2, One}, {0, 2, One}}},
        {"two-sided right: side A above", true, 0.5f, 4.5f, 0.25f, 0.25f, 'x',
         {{1, 1, A}, {1, 0, B}, {2, 1, A}, {2, 0, B}, {3, 1, A}, {3, 0, B}, {4, 1, A}, {4, 0, B}}},
        {"two-sided left: side A below, one column beyond each end", true, 4.5f, 0.5f, 0.25f, 0.25f, 'x',
         {{5, 0, A}, {5, 1, B}, {4, 0, A}, {4, 1, B}, {3, 0, A}, {3, 1, B}, {2, 0, A}, {2, 1, B},
          {1, 0, A}, {1, 1, B}, {0, 0, A}, {0, 1, B}}},
        {"two-sided up: side A to the left", true, 0.25f, 0.25f, 0.5f, 3.5f, 'y',
         {{0, 1, A}, {1, 1, B}, {0, 2, A}, {1, 2, B}, {0, 3, A}, {1, 3, B}}},
        {"two-sided down: side A to the right, one row beyond each end", true, 0.25f, 0.25f, 3.5f, 0.5f, 'y',
         {{1, 4, A}, {0, 4, B}, {1, 3, A}, {0, 3, B}, {1, 2, A}, {0, 2, B}, {1, 1, A}, {0, 1, B},
          {1, 0, A}, {0, 0, B}}},
        {"two-sided |dx| = |dy| off the grid lines steps columns, side A above", true, 0.5f, 3.5f, 0, 3,
         'x', {{1, 1, A}, {1, 0, B}, {2, 2, A}, {2, 1, B}, {3, 3, A}, {3, 2, B}}},
        {"two-sided |dx| = |dy| toward smaller columns: side A below, one column beyond each end", true,
         4.5f, 1.5f, 3.25f, 0.25f, 'x',
         {{5, 3, A}, {5, 4, B}, {4, 2, A}, {4, 3, B}, {3, 1, A}, {3, 2, B}, {2, 0, A}, {2, 1, B},
          {1, -1, A}, {1, 0, B}}},
        {"two-sided on a centre: that row and the one above", true, 0.5f, 2.5f, 1.0f, 1.0f, 'x',
         {{1, 2, A}, {1, 1, B}, {2, 2, A}, {2, 1, B}}},
        {"a hair below a centre rounds onto it: u - 0.5 is formed in single precision", true, 0.5f, 1.5f,
         -1e-8f, -1e-8f, 'x', {{1, 1, A}, {1, 0, B}}},
    };
    // clang-format on
    for (const ChordCase& c : cases) {
        clear();
        writeChord(grid, c);
        EXPECT_EQ(fixedCells(), expectedCells(c)) << c.reason;
    }
}

TEST_F(WriterTest, LinesBeyondAChordsEndsTakeTheExtendedValue) {
    // Reversed, with the value 0.9 -> 0.1: t = -1/18 at column 6 and 19/18 at column 0.
    writeChordOneSided(grid, 5.7f, 0.3f, 1.0f, 0.2f, 0.9f, 0.1f);
    EXPECT_NEAR(valueAt(6, 1) / double(ValueOne), 0.9 + 0.8 / 18, 1e-6);
    EXPECT_NEAR(valueAt(0, 0) / double(ValueOne), 0.1 - 0.8 / 18, 1e-6);

    // The short chord toward smaller rows, 0.4 -> 0.6: t = -0.75 at row 3 and 1.75 at row 2.
    writeChordOneSided(grid, 10.1f, 10.2f, 2.7f, 2.3f, 0.4f, 0.6f);
    EXPECT_NEAR(valueAt(10, 3) / double(ValueOne), 0.25, 1e-5);
    EXPECT_NEAR(valueAt(10, 2) / double(ValueOne), 0.75, 1e-5);
}

TEST_F(WriterTest, ExtendedValuesStopAtZeroAndOne) {
    // 1 -> 0 reversed: column 6 would take 1 + 1/18, column 0 -1/18.
    writeChordOneSided(grid, 5.7f, 0.3f, 1.0f, 0.2f, 1.0f, 0.0f);
    EXPECT_EQ(valueAt(6, 1), ValueOne);
    EXPECT_EQ(valueAt(0, 0), 0);
    // Two-sided, each side on its own: -0.75 and 1.75 beyond the short chord's ends.
    writeChordTwoSided(grid, 10.2f, 10.1f, 5.5f, 8.5f, 0.0f, 1.0f, 1.0f, 0.0f);
    for (int32_t row = 5; row <= 9; ++row) {
        for (int32_t column : {10, 11}) {
            if (!(flagsAt(column, row) & kFixedFlag)) continue;
            EXPECT_GE(valueAt(column, row), 0) << column << ", " << row;
            EXPECT_LE(valueAt(column, row), ValueOne) << column << ", " << row;
        }
    }
}

TEST_F(WriterTest, AtJoinsTheLaterChordKeepsTheCell) {
    // Going up, only the shared integer end point is written twice.
    writeChordOneSided(grid, 1, 5, 0, 0, 0.0f, 1.0f);
    writeChordOneSided(grid, 5, 9, 0, 0, 2.0f, 3.0f);
    EXPECT_EQ(valueAt(4, 0), stored(0.75f));
    EXPECT_EQ(valueAt(5, 0), stored(2.0f));
    EXPECT_EQ(valueAt(6, 0), stored(2.25f));

    // Going down, the lines on both sides of the end point are.
    writeChordOneSided(grid, 5.5f, 3.5f, 4, 4, 0.0f, 1.0f);  // columns 6 ... 3
    writeChordOneSided(grid, 3.5f, 1.5f, 4, 4, 2.0f, 3.0f);  // columns 4 ... 1
    EXPECT_EQ(valueAt(5, 4), stored(0.25f));
    EXPECT_EQ(valueAt(4, 4), stored(2.0f + (4 - 3.5f) / (1.5f - 3.5f)));
    EXPECT_EQ(valueAt(3, 4), stored(2.0f + (3 - 3.5f) / (1.5f - 3.5f)));
}

TEST_F(WriterTest, ValuesAreScaledTruncatedAndMarkedFixed) {
    struct Case {
        const char* reason;
        float value;
        int32_t stored;
    };
    const Case cases[] = {
        {"one", 1.0f, ValueOne},
        {"zero", 0.0f, 0},
        {"a half truncates down", 0.5f, 268435455},
        {"just below one is kept exactly", 0.99999994f, 536870879},
        {"a value below zero is stored as zero", -0.5f, 0},
        {"a value above one is stored as one", 1.5f, ValueOne},
        {"far beyond either end", 1e30f, ValueOne},
        {"far below", -1e30f, 0},
    };
    for (const Case& c : cases) {
        grid.flags[entry(0, 0)] = kEdgeFlag;  // the other bits stay
        writeChordOneSided(grid, 0, 0.5f, 0, 0, c.value, c.value);
        EXPECT_EQ(valueAt(0, 0), c.stored) << c.reason;
        EXPECT_EQ(flagsAt(0, 0), kFixedFlag | kEdgeFlag) << c.reason;
    }
}

TEST_F(WriterTest, CellsOutsideTheColumnsOrRowsRaiseCantAfterTheCellsBefore) {
    // clang-format off
    const ChordCase cases[] = {
        {"leaves through the last column", false, 25.5f, 32.5f, 0, 0, 'x',
         {{26, 0, One}, {27, 0, One}, {28, 0, One}, {29, 0, One}}},
        {"beside the last column, where the index falls in the next row", false, 30, 30, 0.2f, 2.8f, 'y', {}},
        {"beside the first column, where the index falls in the row before", false, -3, -3, 1.2f, 3.8f, 'y', {}},
        {"below the first row", false, 0.2f, 2.8f, -3, -3, 'x', {}},
        {"above the last row", false, 0.2f, 2.8f, 10, 10, 'x', {}},
        {"side A above the last row fails before side B is written", true, 0.5f, 2.5f, 9.25f, 9.25f, 'x', {}},
        {"side A is written before side B is tested", true, 2.5f, 0.5f, 9.25f, 9.25f, 'x', {{3, 9, A}}},
        {"a coordinate far beyond any grid", false, 1e30f, 2e30f, 0, 0, 'x', {}},
        {"runs on far beyond the last row", false, 0.5f, 0.6f, 0, 3e38f, 'y',
         {{1, 0, One}, {1, 1, One}, {1, 2, One}, {1, 3, One}, {1, 4, One}, {1, 5, One}, {1, 6, One},
          {1, 7, One}, {1, 8, One}, {1, 9, One}}},
        {"a coordinate that is not a number", false, kNaN, 3, 0, 0, 'x', {}},
        {"an infinite coordinate", true, 0, 3, 0, kInf, 'x', {}},
        {"a value that is not a number", false, 0, 3, 0, 0, 'x', {}, 0.0f, kNaN},
        {"an infinite value", true, 0, 3, 0, 0, 'x', {}, -kInf, 1.0f},
        {"a value difference that overflows", false, 0, 3, 0, 0, 'x', {},
         -std::numeric_limits<float>::max(), std::numeric_limits<float>::max()},
        {"two-sided, side A's difference overflows", true, 0, 3, 0, 0, 'x', {},
         std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()},
    };
    // clang-format on
    for (const ChordCase& c : cases) {
        clear();
        EXPECT_EQ(codeOf([&] { writeChord(grid, c); }), kCant) << c.reason;
        EXPECT_EQ(fixedCells(), expectedCells(c)) << c.reason;
    }
}

// Writers - Segments
// ==================

TEST_F(WriterTest, ASegmentIsSteppedAtTheLevelOfItsValueChannel) {
    // x and y are straight (level 0), the value 0 -> 1 as t^3 needs level 1: two
    // chords meeting at x = 4.5 with the value 1/8 there, not one chord.
    writeSegmentOneSided(grid, {0, 3, 6, 9}, {0, 0, 0, 0}, {0, 0, 0, 1});
    std::vector<Cell> expected;
    for (int32_t k = 0; k <= 4; ++k) expected.push_back({k, 0, stored((k - 0.0f) / 4.5f * 0.125f)});
    for (int32_t k = 5; k <= 9; ++k)
        expected.push_back({k, 0, stored((k - 4.5f) / 4.5f * (1.0f - 0.125f) + 0.125f)});
    EXPECT_EQ(fixedCells(), expected);
}

TEST_F(WriterTest, AValueChannelUpToLevelTwelveIsStepped) {
    // 3 x 5e6 is within 4^12: 4096 chords, the value 5e6 t^3 clamped to 1.0
    // at every cell past the first.
    writeSegmentOneSided(grid, {0, 3, 6, 9}, {0, 0, 0, 0}, {0, 0, 0, 5e6f});
    std::vector<Cell> expected{{0, 0, stored(0.0f)}};
    for (int32_t k = 1; k <= 9; ++k) expected.push_back({k, 0, stored(1.0f)});
    EXPECT_EQ(fixedCells(), expected);
}

TEST_F(WriterTest, SegmentsThatCannotBeSteppedRaiseCantBeforeWriting) {
    const CubicControls x{0, 1, 2, 3};
    const CubicControls y{1, 1, 1, 1};
    const CubicControls v{0, 0.25f, 0.75f, 1};
    struct Case {
        const char* reason;
        std::function<void(PlacedGrid&)> write;
    };
    const Case cases[] = {
        {"x control not a number",
         [&](PlacedGrid& g) {
             writeSegmentOneSided(g, {0, kNaN, 2, 3}, y, v);
         }},
        {"y control infinite",
         [&](PlacedGrid& g) {
             writeSegmentTwoSidedConstants(g, x, {1, 1, kInf, 1}, 0.5f, 1);
         }},
        {"value control not a number",
         [&](PlacedGrid& g) {
             writeSegmentTwoSided(g, x, y, v, {0, 0, 0, kNaN});
         }},
        {"constant not a number", [&](PlacedGrid& g) { writeSegmentOneSidedConstant(g, x, y, kNaN); }},
        {"constant of side B infinite",
         [&](PlacedGrid& g) { writeSegmentTwoSidedConstants(g, x, y, 0.5f, -kInf); }},
        {"a value channel needing level 33",
         [&](PlacedGrid& g) {
             writeSegmentOneSided(g, x, y, {0, 0, 0, 1e19f});
         }},
        {"a value channel needing level 13: 3 x 6e6 passes 4^12",
         [&](PlacedGrid& g) {
             writeSegmentOneSided(g, x, y, {0, 0, 0, 6e6f});
         }},
        {"a falloff of side B needing level 13",
         [&](PlacedGrid& g) {
             writeSegmentTwoSided(g, x, y, v, {-6e6f, 0, 0, 0});
         }},
        {"second differences that overflow",
         [&](PlacedGrid& g) {
             writeSegmentOneSidedConstant(g, {-3e38f, 3e38f, -3e38f, 3e38f}, y, 1);
         }},
        {"finite controls whose stepping overflows",
         [&](PlacedGrid& g) {
             writeSegmentOneSidedConstant(g, {-3e38f, -1e38f, 1e38f, 3e38f}, y, 1);
         }},
    };
    for (const Case& c : cases) {
        clear();
        EXPECT_EQ(codeOf([&] { c.write(grid); }), kCant) << c.reason;
        EXPECT_EQ(fixedCells(), std::vector<Cell>{}) << c.reason;
    }
}

// Writers - Paths
// ===============

namespace {

// A triangle (0, 0) -> (6, 0) -> (0, 6) with straight sides: handles at the thirds.
const PathSegment kTriangle[] = {
    anchorAt(0, 0, 0, 2, 2, 0),
    anchorAt(6, 0, 4, 0, 4, 2),
    anchorAt(0, 6, 2, 4, 0, 4),
};

// A curved path of three anchors, well inside the grid.
const PathSegment kCurve[] = {
    anchorAt(1, 1, 0, 0, 4, 6),
    anchorAt(8, 2.5f, 5, 8, 11, -1),
    anchorAt(14.5f, 5, 12, 8, 16, 2),
};

}  // namespace

TEST_F(WriterTest, PathsWithoutAnchorsRaiseCant) {
    const AnchorValues profile[3] = {};
    for (int32_t count : {0, -1}) {
        EXPECT_EQ(codeOf([&] { writePathOneSidedConstant(grid, kTriangle, 1, count, 1); }), kCant);
        EXPECT_EQ(codeOf([&] { writePathOneSidedProfile(grid, kTriangle, profile, count, 1); }), kCant);
        EXPECT_EQ(
            codeOf([&] { writePathTwoSidedProfiles(grid, kTriangle, profile, 1, nullptr, 0, count, 1); }),
            kCant);
        EXPECT_EQ(codeOf([&] { writePathTwoSidedConstants(grid, kTriangle, 1, 0, count, 1); }), kCant);
    }
    EXPECT_EQ(fixedCells(), std::vector<Cell>{});
}

TEST_F(WriterTest, OneAnchorPathsWriteOnlyTheirLoopWhenClosed) {
    // The loop leaves through the outHandle and comes back through the inHandle.
    const PathSegment loop[] = {anchorAt(1, 1, 1, 13, 13, 1)};
    const CubicControls x{1, 13, 1, 1};
    const CubicControls y{1, 1, 13, 1};
    const AnchorValues profile[] = {{0.1f, 0.5f, 0.9f}};

    writePathOneSidedConstant(grid, loop, 0.5f, 1, 0);
    writePathOneSidedProfile(grid, loop, profile, 1, 0);
    writePathTwoSidedProfiles(grid, loop, profile, 0, profile, 0, 1, 0);
    writePathTwoSidedConstants(grid, loop, 0.5f, 1, 1, 0);
    EXPECT_EQ(fixedCells(), std::vector<Cell>{}) << "open";

    struct Case {
        const char* reason;
        std::function<void(PlacedGrid&)> path;
        std::function<void(PlacedGrid&)> segment;
    };
    const CubicControls value{0.9f, 0.5f, 0.1f, 0.5f};  // third, second, first, second
    const Case cases[] = {
        {"one-sided constant", [&](PlacedGrid& g) { writePathOneSidedConstant(g, loop, 0.5f, 1, 1); },
         [&](PlacedGrid& g) { writeSegmentOneSidedConstant(g, x, y, 0.5f); }},
        {"one-sided profile", [&](PlacedGrid& g) { writePathOneSidedProfile(g, loop, profile, 1, 1); },
         [&](PlacedGrid& g) { writeSegmentOneSided(g, x, y, value); }},
        {"two-sided profiles",
         [&](PlacedGrid& g) { writePathTwoSidedProfiles(g, loop, profile, 0, nullptr, 0.25f, 1, 1); },
         [&](PlacedGrid& g) {
             writeSegmentTwoSided(g, x, y, value, {0.25f, 0.25f, 0.25f, 0.25f});
         }},
        {"two-sided constants", [&](PlacedGrid& g) { writePathTwoSidedConstants(g, loop, 0.5f, 1, 1, 1); },
         [&](PlacedGrid& g) { writeSegmentTwoSidedConstants(g, x, y, 0.5f, 1); }},
    };
    for (const Case& c : cases) {
        clear();
        c.segment(grid);
        const Snapshot expected = snapshot();
        ASSERT_GT(fixedCells().size(), 10u) << c.reason;
        clear();
        c.path(grid);
        EXPECT_TRUE(snapshot() == expected) << c.reason;
    }
}

TEST_F(WriterTest, AnyNonZeroClosedClosesThePath) {
    writePathTwoSidedConstants(grid, kTriangle, 1, 0.5f, 3, 0);
    const Snapshot open = snapshot();
    EXPECT_EQ(flagsAt(0, 3), 0) << "the closing side is not drawn when open";
    clear();
    writePathTwoSidedConstants(grid, kTriangle, 1, 0.5f, 3, 1);
    const Snapshot closed = snapshot();
    EXPECT_FALSE(closed == open);
    for (int32_t flag : {-1, 2, 0x10000, INT32_MIN}) {
        clear();
        writePathTwoSidedConstants(grid, kTriangle, 1, 0.5f, 3, flag);
        EXPECT_TRUE(snapshot() == closed) << "closed = " << flag;
    }
}

TEST_F(WriterTest, EqualMembersEaseTheValueFromAnchorToAnchor) {
    // Straight along row 0 with evenly spaced handles; the value cubics are
    // (0, 0, 3, 3) and (3, 3, 0, 0), stepped at level 2: the points sit at
    // every third column and follow 3 (3 s^2 - 2 s^3), not a straight ramp.
    const PathSegment path[] = {
        anchorAt(0, 0, -4, 0, 4, 0),
        anchorAt(12, 0, 8, 0, 16, 0),
        anchorAt(24, 0, 20, 0, 28, 0),
    };
    const AnchorValues profile[] = {{0, 0, 0}, {3, 3, 3}, {0, 0, 0}};
    writePathOneSidedProfile(grid, path, profile, 3, 0);
    const float eased[] = {0, 0.46875f, 1.5f, 2.53125f, 3, 2.53125f, 1.5f, 0.46875f, 0};
    for (int32_t k = 0; k < 9; ++k) EXPECT_EQ(valueAt(3 * k, 0), stored(eased[k])) << "column " << 3 * k;
    // Between the points the chords interpolate.
    EXPECT_EQ(valueAt(1, 0), stored((1 - 0.0f) / 3.0f * 0.46875f));
    EXPECT_EQ(fixedCells().size(), 25u);
}

TEST_F(WriterTest, AClosedPathLeavesAnchorZeroAtThirdAndReturnsAtSecond) {
    // The first side ramps from third of 0 to second of 1, the second side holds
    // 0.75 and the closing side goes from 0.75 down to second of 0. The third of
    // the other anchors is never read.
    const AnchorValues profile[] = {{0.5f, 0.25f, 0.0f}, {0.5f, 0.75f, 9.0f}, {0.75f, 0.75f, 9.0f}};
    writePathOneSidedProfile(grid, kTriangle, profile, 3, 0);
    EXPECT_EQ(valueAt(0, 0), stored(0.0f)) << "open: the path starts at third";
    EXPECT_EQ(valueAt(1, 0), stored(1 / 6.0f * 0.75f));
    EXPECT_EQ(valueAt(3, 0), stored(0.5f * 0.75f));
    EXPECT_EQ(valueAt(3, 3), stored(0.75f));
    EXPECT_EQ(flagsAt(0, 3), 0);

    clear();
    writePathOneSidedProfile(grid, kTriangle, profile, 3, 1);
    EXPECT_EQ(valueAt(0, 0), stored(0.25f)) << "closed: the closing side ends there at second";
    EXPECT_EQ(valueAt(1, 0), stored(1 / 6.0f * 0.75f));
    EXPECT_EQ(valueAt(0, 3), stored(0.5f));
    EXPECT_EQ(valueAt(0, 6), stored(0.75f));
}

TEST_F(WriterTest, AnAbsentProfileIsItsConstantAtEveryAnchor) {
    const AnchorValues profileA[] = {{0.2f, 0.4f, 0.1f}, {0.9f, 0.6f, 0.3f}, {0.5f, 0.8f, 0.7f}};
    const AnchorValues profileB[] = {{1.5f, 1.0f, 2.0f}, {0.5f, 1.2f, 0.8f}, {1.1f, 0.6f, 1.9f}};
    const float valueA = 0.35f, valueB = 1.25f;
    const AnchorValues flatA[] = {
        {valueA, valueA, valueA}, {valueA, valueA, valueA}, {valueA, valueA, valueA}};
    const AnchorValues flatB[] = {
        {valueB, valueB, valueB}, {valueB, valueB, valueB}, {valueB, valueB, valueB}};
    struct Case {
        const char* reason;
        std::function<void(PlacedGrid&)> write;
        std::function<void(PlacedGrid&)> same;
    };
    const Case cases[] = {
        {"both absent: the constant writer",
         [&](PlacedGrid& g) { writePathTwoSidedProfiles(g, kCurve, nullptr, valueA, nullptr, valueB, 3, 1); },
         [&](PlacedGrid& g) { writePathTwoSidedConstants(g, kCurve, valueA, valueB, 3, 1); }},
        {"side A absent",
         [&](PlacedGrid& g) { writePathTwoSidedProfiles(g, kCurve, nullptr, valueA, profileB, 0, 3, 1); },
         [&](PlacedGrid& g) { writePathTwoSidedProfiles(g, kCurve, flatA, 0, profileB, 0, 3, 1); }},
        {"side B absent",
         [&](PlacedGrid& g) { writePathTwoSidedProfiles(g, kCurve, profileA, 0, nullptr, valueB, 3, 0); },
         [&](PlacedGrid& g) { writePathTwoSidedProfiles(g, kCurve, profileA, 0, flatB, 0, 3, 0); }},
    };
    for (const Case& c : cases) {
        clear();
        c.same(grid);
        const Snapshot expected = snapshot();
        ASSERT_GT(fixedCells().size(), 20u) << c.reason;
        clear();
        c.write(grid);
        EXPECT_TRUE(snapshot() == expected) << c.reason;
    }

    // With both profiles given, each side follows its own.
    clear();
    writePathTwoSidedProfiles(grid, kCurve, profileA, valueA, profileB, valueB, 3, 0);
    const Snapshot both = snapshot();
    clear();
    writePathTwoSidedProfiles(grid, kCurve, profileA, valueA, nullptr, valueB, 3, 0);
    EXPECT_FALSE(snapshot() == both);
}
