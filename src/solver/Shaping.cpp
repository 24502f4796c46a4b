#include "solver/Shaping.h"

#include "base/Failure.h"

#include <cstring>

namespace {

// The double nearest to 1 / ValueOne.
constexpr double kPerValueOne = 1.862645152700404e-9;

}  // namespace

double falloffWeight(double distance) {
    if (distance >= 10000000000.0) return 0.0;
    const double x = 2.5 * distance;
    if (x >= 1.4143) return 2.0 / (x * x);
    // Written as "below zero" so that a NaN falls through to 1.
    if (x < 0.0) return 0.0;
    return 1.0;
}

SolveSettings settingsFromParams(const SorvelParams& params) {
    SolveSettings settings;
    settings.weight = falloffWeight(static_cast<double>(params.falloffDistance));
    // Negation flips the sign bit only, so a zero weight becomes -0.0.
    if (!(params.flags & kSorvelPositiveWeight)) settings.weight = -settings.weight;
    settings.invertMask = (params.flags & kSorvelInvertMask) ? 1 : 0;
    settings.iterations = params.iterations;
    std::memcpy(&settings.reservedReal, &params.reservedReal, sizeof settings.reservedReal);
    settings.maxDepth = params.maxDepth;
    return settings;
}

int32_t* toFalloffBias(ValueGrid& grid, float scale, bool positive) {
    // 2^-29 and 2^29 rather than ValueOne: both are exact in single precision.
    const float s = scale * (1.0f / 536870912.0f);
    const float m = positive ? 536870912.0f : -536870912.0f;
    int32_t* values = grid.values;
    for (int32_t k = 0; k < grid.cellCount; ++k) {
        const float d = static_cast<float>(static_cast<uint32_t>(values[k])) * s;
        const double w = falloffWeight(static_cast<double>(d));
        values[k] = static_cast<int32_t>(w * static_cast<double>(m));
    }
    return values;
}

void createPlacedWithBias(PlacedGrid& placed, const GridBounds& bounds, ValueGrid& previous,
                          float scale) {
    placed.coverBounds(bounds);
    if (!previous.values) return;
    require(previous.width == placed.width && previous.cellCount == placed.cellCount);
    // Borrowed, not copied: releasePlaced never frees a bias plane.
    placed.bias = toFalloffBias(previous, scale, false);
}

void multiplyBy(ValueGrid& grid, const ValueGrid& other) {
    require(grid.width == other.width && grid.cellCount == other.cellCount);
    for (int32_t k = 0; k < grid.cellCount; ++k) {
        const double product = static_cast<double>(static_cast<uint32_t>(other.values[k])) *
                               static_cast<double>(static_cast<uint32_t>(grid.values[k]));
        grid.values[k] = truncateToValue(product * kPerValueOne);
    }
}

void easeValues(ValueGrid& grid) {
    for (int32_t k = 0; k < grid.cellCount; ++k) {
        const double b = static_cast<double>(static_cast<uint32_t>(grid.values[k])) * kPerValueOne;
        // 268435455.5 is ValueOne / 2.
        grid.values[k] = truncateToValue((3.0 - b * b) * (b * 268435455.5));
    }
}
