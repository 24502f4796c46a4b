// Cubic stepping: a cubic channel is cut into 2^level equal parameter steps
// and walked by forward differences, so each point costs three additions.
// The writers step x, y and their value channels in lock-step at one level.
#pragma once

#include <sorvel/SorvelSuite.h>

#include <cstdint>
#include <initializer_list>

// One channel of a cubic segment: start, first control, second control, end.
// Coordinates are in grid units; values are fractions of 1.0.
struct CubicControls {
    float p0;
    float p1;
    float p2;
    float p3;
};

// The subdivision level of one channel. At the bias of -2 that every caller
// passes, it is the smallest k >= 0 with 4^k >= 3 D, where D is the channel's
// largest second difference, max(|p2 - 2 p1 + p0|, |p3 - 2 p2 + p1|); the chords
// then stay within a quarter unit of the curve. Two units of bias move the level
// by one. Never fails and never turns a non-finite number into an integer: the
// level is capped at 64, which CubicStepper::start refuses like any level from
// 32 on. Controls that are not finite give no meaningful level; the walkers
// refuse them before stepping.
int32_t subdivisionLevel(const CubicControls& controls, int32_t levelBias);

// The level of a segment: the largest subdivisionLevel (bias -2) over the
// channels stepped together.
int32_t segmentLevel(std::initializer_list<CubicControls> channels);

// Forward differences of one channel. Use: start; next (the value at t = 0);
// then while more, next (t = k / steps for k = 1 ... steps).
struct CubicStepper {
    uint32_t steps = 0;  // 2^level
    uint32_t index = 0;  // values yielded so far
    double value = 0;    // at the current parameter
    double delta1 = 0;
    double delta2 = 0;
    double delta3 = 0;  // constant for a cubic

    // 'CANT' unless 0 <= level < 32.
    void start(const CubicControls& controls, int32_t level);

    // The value at the current parameter, rounded to single precision; then
    // one step on. Each difference is advanced from its value before the step.
    float next() {
        const double current = value;
        ++index;
        value += delta1;
        delta1 += delta2;
        delta2 += delta3;
        return static_cast<float>(current);
    }

    bool more() const { return index <= steps; }
};

// The range of a profile: startRange on its first entry, extendRange on each
// later one. All three members of an entry are taken alike.
void startRange(const AnchorValues& entry, float& min, float& max);
void extendRange(const AnchorValues& entry, float& min, float& max);
