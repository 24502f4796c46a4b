#include "solver/Shaping.h"

#include "base/Failure.h"
#include "solver/Relaxation.h"
#include "solver/ShapingCells.h"

#include <cstring>

namespace {

// The cell-wise passes follow the sweeps' instruction set: the vector loops
// where the sweeps run AVX2 (those of AVX-512 where the processor has it,
// as the solver's wide grids take it) or AVX-512, and in WebAssembly's
// 128-bit lanes where the sweeps run in those (the sse2 sweep there); the
// plain loops (null) otherwise: a test that holds a whole pipeline against
// the plain sweep holds it against these too.
const ShapingLoops* vectorLoops() {
    const SweepIsa isa = activeSweepIsa();
#if SORVEL_SIMD128_CELLS
    return isa == SweepIsa::sse2 ? &kSimd128ShapingLoops : nullptr;
#else
    if (isa != SweepIsa::avx2 && isa != SweepIsa::avx512) return nullptr;
    if (sweepIsaSupported(SweepIsa::avx512)) return &kAvx512ShapingLoops;
    return sweepIsaSupported(SweepIsa::avx2) ? &kAvx2ShapingLoops : nullptr;
#endif
}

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
    if (const ShapingLoops* loops = vectorLoops())
        loops->falloffBias(values, grid.cellCount, s, m);
    else
        for (int32_t k = 0; k < grid.cellCount; ++k) values[k] = falloffBiasCell(values[k], s, m);
    return values;
}

void createPlacedWithBias(PlacedGrid& placed, const GridBounds& bounds, ValueGrid& previous, float scale) {
    placed.coverBounds(bounds);
    if (!previous.values) return;
    require(previous.width == placed.width && previous.cellCount == placed.cellCount);
    // Borrowed, not copied: releasePlaced never frees a bias plane.
    placed.bias = toFalloffBias(previous, scale, false);
}

void multiplyBy(ValueGrid& grid, const ValueGrid& other) {
    require(grid.width == other.width && grid.cellCount == other.cellCount);
    if (const ShapingLoops* loops = vectorLoops())
        loops->product(grid.values, other.values, grid.cellCount);
    else
        for (int32_t k = 0; k < grid.cellCount; ++k)
            grid.values[k] = productCell(grid.values[k], other.values[k]);
}

void easeValues(ValueGrid& grid) {
    if (const ShapingLoops* loops = vectorLoops())
        loops->ease(grid.values, grid.cellCount);
    else
        for (int32_t k = 0; k < grid.cellCount; ++k) grid.values[k] = easeCell(grid.values[k]);
}

void easeIntoPixels(const ValueGrid& grid, uint8_t* pixels) {
    if (const ShapingLoops* loops = vectorLoops())
        loops->easedPixels(grid.values, pixels, grid.cellCount);
    else
        for (int32_t k = 0; k < grid.cellCount; ++k) pixels[k] = easedPixel(grid.values[k]);
}
