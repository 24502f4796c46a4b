#include "curves/CubicStepper.h"

#include "base/Failure.h"

#include <algorithm>
#include <cmath>

int32_t subdivisionLevel(const CubicControls& c, int32_t levelBias) {
    // Each first difference in single precision, halved in double; the halved
    // second differences are then a quarter of p2 - 2 p1 + p0 and p3 - 2 p2 + p1.
    const double e0 = static_cast<double>(c.p1 - c.p0) * 0.5;
    const double e1 = static_cast<double>(c.p2 - c.p1) * 0.5;
    const double e2 = static_cast<double>(c.p3 - c.p2) * 0.5;
    const double s0 = (e1 - e0) * 0.5;
    const double s1 = (e2 - e1) * 0.5;
    const double m = std::max(std::fabs(s0), std::fabs(s1));
    if (!(m > 0)) return 0;
    const double inverseLn4 = 1.0 / std::log(4.0);
    const double d = std::log(3.0 * m) * inverseLn4 - levelBias * 0.5;
    if (!(d > 0)) return 0;
    // Any level from 32 on is refused by start alike; the cap keeps an infinite
    // d (a second difference that overflowed) from being converted to an integer.
    if (!(d < 64)) return 64;
    return static_cast<int32_t>(std::ceil(d));
}

int32_t segmentLevel(std::initializer_list<CubicControls> channels) {
    int32_t level = 0;
    for (const CubicControls& channel : channels) level = std::max(level, subdivisionLevel(channel, -2));
    return level;
}

void CubicStepper::start(const CubicControls& c, int32_t level) {
    require(level >= 0 && level < 32);
    steps = uint32_t{1} << level;
    index = 0;
    // 2^-level, 4^-level and 8^-level, formed through exp and ln.
    const double ln05 = std::log(0.5);
    const double h1 = std::exp(level * ln05);
    const double h2 = std::exp((2 * level) * ln05);
    const double h3 = std::exp((3 * level) * ln05);
    // The power basis p0 + a t + b t^2 + c t^3, in single precision.
    const float a = (c.p1 - c.p0) * 3.0f;
    const float b = ((c.p2 - c.p1 * 2.0f) + c.p0) * 3.0f;
    const float cc = (c.p3 - (c.p2 - c.p1) * 3.0f) - c.p0;
    const double A = h1 * a;
    const double B = h2 * b;
    const double C = h3 * cc;
    value = c.p0;
    delta1 = (B + A) + C;
    delta2 = 2 * B + 6 * C;
    delta3 = 6 * C;
}

namespace {

void takeIn(float member, float& min, float& max) {
    if (member < min)
        min = member;
    else if (member > max)
        max = member;
}

}  // namespace

void startRange(const AnchorValues& entry, float& min, float& max) {
    min = entry.first;
    max = entry.first;
    takeIn(entry.second, min, max);
    takeIn(entry.third, min, max);
}

void extendRange(const AnchorValues& entry, float& min, float& max) {
    takeIn(entry.first, min, max);
    takeIn(entry.second, min, max);
    takeIn(entry.third, min, max);
}
