#include "curves/BoundaryWriters.h"

#include "base/Failure.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

// Boundary writers - Chords
// =========================
//
// A chord is walked along its major axis (rows when |dy| > |dx|, else columns),
// one grid line at a time from ceil(s0) in the chord's direction until the
// counter ceil(s0) - floor(s1), stepped alongside, reaches the step itself.
// Going up that visits the integers inside [s0, s1]; going down it visits one
// line beyond a non-integer end on each side, where t leaves [0, 1] and the
// position and value are extended along the chord's line.

namespace {

constexpr double kFixedScale = ValueOne;

// A floor or ceiling as a line number. Every line beyond 2^40 either way lies
// outside any grid, so the clamp changes nothing that is written before the
// walk leaves the grid; it only keeps the conversion defined.
int64_t lineNumber(float integral) {
    constexpr float limit = 1099511627776.0f;
    return static_cast<int64_t>(std::clamp(integral, -limit, limit));
}

// The stored form of a value, clamped to [0, 1.0]; values within it are
// stored exactly as scaled and truncated. A value that overflowed to
// infinity fails the chord.
int32_t fixedValue(float v) {
    const double f = static_cast<double>(v) * kFixedScale;
    require(std::isfinite(f));
    return truncateToValue(std::clamp(f, 0.0, kFixedScale));
}

// The grid seen from one chord: the lines of its major axis and the cells
// across them, as document positions, and the strides that turn a
// (line, cell) pair into an entry of the planes.
struct ChordFrame {
    int32_t* values;
    uint8_t* flags;
    int64_t firstLine;
    int64_t endLine;
    double firstCell;  // cell positions stay in double until they are known to be inside
    double endCell;
    int64_t cellOrigin;
    int64_t lineStride;
    int64_t cellStride;

    ChordFrame(PlacedGrid& grid, bool rowsMajor) : values(grid.values), flags(grid.flags) {
        require(values != nullptr && flags != nullptr);
        const int64_t columnsBegin = grid.originX;
        const int64_t columnsEnd = columnsBegin + grid.width;
        const int64_t rowsBegin = grid.originY;
        const int64_t rowsEnd = rowsBegin + grid.rows();
        firstLine = rowsMajor ? rowsBegin : columnsBegin;
        endLine = rowsMajor ? rowsEnd : columnsEnd;
        cellOrigin = rowsMajor ? columnsBegin : rowsBegin;
        firstCell = static_cast<double>(cellOrigin);
        endCell = static_cast<double>(rowsMajor ? columnsEnd : rowsEnd);
        lineStride = rowsMajor ? grid.width : 1;
        cellStride = rowsMajor ? 1 : grid.width;
    }

    // Column and row are each tested, so a point beside the grid fails instead
    // of landing in a neighbouring row; a cell that is not a number fails too.
    void store(int64_t line, double cell, int32_t fixed) const {
        if (line < firstLine || line >= endLine || !(cell >= firstCell && cell < endCell)) raiseCode(kCant);
        const int64_t entry =
            (line - firstLine) * lineStride + (static_cast<int64_t>(cell) - cellOrigin) * cellStride;
        values[entry] = fixed;
        flags[entry] |= kFixedFlag;
    }
};

// A chord seen along its axes: s along the major axis, u across it.
struct ChordAxes {
    bool rowsMajor;  // rows when |dy| > |dx|; equal magnitudes step columns
    float s0;
    float s1;
    float d;
    float u0;
    float du;

    ChordAxes(float x0, float x1, float y0, float y1, float dx, float dy)
        : rowsMajor(std::fabs(dy) > std::fabs(dx)),
          s0(rowsMajor ? y0 : x0),
          s1(rowsMajor ? y1 : x1),
          d(rowsMajor ? dy : dx),
          u0(rowsMajor ? x0 : y0),
          du(rowsMajor ? dx : dy) {}

    // Hands each line visited to `visit` with its t and the u where the chord's
    // line crosses it.
    template <class Visit>
    void walk(Visit&& visit) const {
        const int64_t s = d < 0 ? -1 : 1;
        int64_t k = lineNumber(std::ceil(s0));
        int64_t n = k - lineNumber(std::floor(s1));
        if (n == s) return;
        do {
            const float t = (static_cast<float>(k) - s0) / d;
            const float u = t * du + u0;
            visit(k, t, u);
            k += s;
            n += s;
        } while (n != s);
    }
};

// A chord whose differences are both below the smallest normal float draws
// nothing, like one of zero length: its lines are at most one apart, and a
// line away from s0 the step (k - s0) / d of a subnormal d is infinite, which
// times a zero difference across is not a number. From the smallest normal d
// on, t stays finite.
bool tooShortToStep(float dx, float dy) {
    return std::fabs(dx) < std::numeric_limits<float>::min() &&
           std::fabs(dy) < std::numeric_limits<float>::min();
}

bool finitePoints(float x0, float x1, float y0, float y1) {
    return std::isfinite(x0) && std::isfinite(x1) && std::isfinite(y0) && std::isfinite(y1);
}

}  // namespace

void writeChordOneSided(PlacedGrid& grid, float x0, float x1, float y0, float y1, float value0,
                        float value1) {
    require(finitePoints(x0, x1, y0, y1) && std::isfinite(value0) && std::isfinite(value1));
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    if (tooShortToStep(dx, dy)) return;
    const ChordAxes axes(x0, x1, y0, y1, dx, dy);
    const ChordFrame frame(grid, axes.rowsMajor);
    const float dv = value1 - value0;
    axes.walk([&](int64_t line, float t, float u) {
        // The cell whose centre is nearest, halves going up.
        const double cell = std::floor(static_cast<double>(u) + 0.5);
        frame.store(line, cell, fixedValue(t * dv + value0));
    });
}

void writeChordTwoSided(PlacedGrid& grid, float x0, float x1, float y0, float y1, float a0, float a1,
                        float b0, float b1) {
    require(finitePoints(x0, x1, y0, y1) && std::isfinite(a0) && std::isfinite(a1) && std::isfinite(b0) &&
            std::isfinite(b1));
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    if (tooShortToStep(dx, dy)) return;
    const ChordAxes axes(x0, x1, y0, y1, dx, dy);
    const ChordFrame frame(grid, axes.rowsMajor);
    // Side A lies toward (-dy, dx): the lower column when travelling up the
    // rows, the upper row when travelling right along the columns.
    const double offsetA = (axes.rowsMajor == (axes.d > 0)) ? 0.0 : 1.0;
    const double offsetB = 1.0 - offsetA;
    const float da = a1 - a0;
    const float db = b1 - b0;
    axes.walk([&](int64_t line, float t, float u) {
        // m and m + 1 are the cells whose centres bracket u.
        const double m = std::floor(static_cast<double>(u - 0.5f) + 0.5);
        frame.store(line, m + offsetA, fixedValue(t * da + a0));
        frame.store(line, m + offsetB, fixedValue(t * db + b0));
    });
}

// Boundary writers - Segments
// ===========================
//
// x, y and the value channels are stepped together at the segment's level, and
// consecutive points are joined by chords; a segment of level L is 2^L chords
// sharing their end points exactly.

namespace {

bool finiteControls(const CubicControls& c) {
    return std::isfinite(c.p0) && std::isfinite(c.p1) && std::isfinite(c.p2) && std::isfinite(c.p3);
}

// Values are fractions of 1.0: a value channel near [0, 1] needs a level of 2
// or 3, while one whose controls swing millions of times past it would step
// up to 2^31 chords of a curve that is stored clamped. Those are refused.
constexpr int32_t kValueLevelLimit = 12;

int32_t steppedLevel(std::initializer_list<CubicControls> geometry,
                     std::initializer_list<CubicControls> values) {
    const int32_t valueLevel = segmentLevel(values);
    require(valueLevel <= kValueLevelLimit);
    return std::max(segmentLevel(geometry), valueLevel);
}

}  // namespace

void writeSegmentOneSided(PlacedGrid& grid, const CubicControls& x, const CubicControls& y,
                          const CubicControls& v) {
    require(finiteControls(x) && finiteControls(y) && finiteControls(v));
    const int32_t level = steppedLevel({x, y}, {v});
    CubicStepper sx, sy, sv;
    sx.start(x, level);
    sy.start(y, level);
    sv.start(v, level);
    float x0 = sx.next(), y0 = sy.next(), v0 = sv.next();
    while (sx.more()) {
        const float x1 = sx.next(), y1 = sy.next(), v1 = sv.next();
        writeChordOneSided(grid, x0, x1, y0, y1, v0, v1);
        x0 = x1;
        y0 = y1;
        v0 = v1;
    }
}

// A constant is a cubic whose controls are all equal: it needs no level of
// its own and steps exactly, so the constant walkers are the value walkers.
void writeSegmentOneSidedConstant(PlacedGrid& grid, const CubicControls& x, const CubicControls& y,
                                  float value) {
    writeSegmentOneSided(grid, x, y, CubicControls{value, value, value, value});
}

void writeSegmentTwoSided(PlacedGrid& grid, const CubicControls& x, const CubicControls& y,
                          const CubicControls& a, const CubicControls& b) {
    require(finiteControls(x) && finiteControls(y) && finiteControls(a) && finiteControls(b));
    const int32_t level = steppedLevel({x, y}, {a, b});
    CubicStepper sx, sy, sa, sb;
    sx.start(x, level);
    sy.start(y, level);
    sa.start(a, level);
    sb.start(b, level);
    float x0 = sx.next(), y0 = sy.next(), a0 = sa.next(), b0 = sb.next();
    while (sx.more()) {
        const float x1 = sx.next(), y1 = sy.next(), a1 = sa.next(), b1 = sb.next();
        writeChordTwoSided(grid, x0, x1, y0, y1, a0, a1, b0, b1);
        x0 = x1;
        y0 = y1;
        a0 = a1;
        b0 = b1;
    }
}

void writeSegmentTwoSidedConstants(PlacedGrid& grid, const CubicControls& x, const CubicControls& y,
                                   float valueA, float valueB) {
    writeSegmentTwoSided(grid, x, y, CubicControls{valueA, valueA, valueA, valueA},
                         CubicControls{valueB, valueB, valueB, valueB});
}

// Boundary writers - Paths
// ========================

namespace {

CubicControls xControls(const PathSegment& from, const PathSegment& to) {
    return {from.anchor.x, from.outHandle.x, to.inHandle.x, to.anchor.x};
}

CubicControls yControls(const PathSegment& from, const PathSegment& to) {
    return {from.anchor.y, from.outHandle.y, to.inHandle.y, to.anchor.y};
}

// The value cubic from anchor `from` to anchor `to`. Only the path's first
// segment starts at `third`; every other one starts where the previous ended.
CubicControls profileControls(const AnchorValues* profile, int32_t from, int32_t to, bool pathStart) {
    const AnchorValues& start = profile[from];
    const AnchorValues& end = profile[to];
    return {pathStart ? start.third : start.second, start.second, end.first, end.second};
}

CubicControls sideControls(const AnchorValues* profile, float constant, int32_t from, int32_t to,
                           bool pathStart) {
    if (!profile) return {constant, constant, constant, constant};
    return profileControls(profile, from, to, pathStart);
}

// Calls write(from, to, pathStart) for the segments of the path in order; a
// closed path of one anchor has only its closing segment, which is also its first.
template <class WriteSegment>
void walkPath(const PathSegment* segments, int32_t count, int32_t closed, WriteSegment&& write) {
    require(count >= 1 && segments != nullptr);
    for (int32_t i = 1; i < count; ++i) write(i - 1, i, i == 1);
    if (closed != 0) write(count - 1, 0, count == 1);
}

}  // namespace

void writePathOneSidedConstant(PlacedGrid& grid, const PathSegment* segments, float value, int32_t count,
                               int32_t closed) {
    walkPath(segments, count, closed, [&](int32_t from, int32_t to, bool) {
        writeSegmentOneSidedConstant(grid, xControls(segments[from], segments[to]),
                                     yControls(segments[from], segments[to]), value);
    });
}

void writePathOneSidedProfile(PlacedGrid& grid, const PathSegment* segments, const AnchorValues* profile,
                              int32_t count, int32_t closed) {
    require(profile != nullptr);
    walkPath(segments, count, closed, [&](int32_t from, int32_t to, bool pathStart) {
        writeSegmentOneSided(grid, xControls(segments[from], segments[to]),
                             yControls(segments[from], segments[to]),
                             profileControls(profile, from, to, pathStart));
    });
}

void writePathTwoSidedProfiles(PlacedGrid& grid, const PathSegment* segments, const AnchorValues* profileA,
                               float valueA, const AnchorValues* profileB, float valueB, int32_t count,
                               int32_t closed) {
    walkPath(segments, count, closed, [&](int32_t from, int32_t to, bool pathStart) {
        writeSegmentTwoSided(grid, xControls(segments[from], segments[to]),
                             yControls(segments[from], segments[to]),
                             sideControls(profileA, valueA, from, to, pathStart),
                             sideControls(profileB, valueB, from, to, pathStart));
    });
}

void writePathTwoSidedConstants(PlacedGrid& grid, const PathSegment* segments, float valueA, float valueB,
                                int32_t count, int32_t closed) {
    walkPath(segments, count, closed, [&](int32_t from, int32_t to, bool) {
        writeSegmentTwoSidedConstants(grid, xControls(segments[from], segments[to]),
                                      yControls(segments[from], segments[to]), valueA, valueB);
    });
}
