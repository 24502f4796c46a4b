// The cell-wise arithmetic of the shaping passes, written once: the plain
// loops of Shaping.cpp run it for every cell, the vector loops for the cells
// past their last whole vector. The vector loops evaluate the same operations
// in the same order, each correctly rounded and none contracted, so that
// every cell gets the same bits whichever loop ran it.
#pragma once

#include "solver/ValueGrid.h"

#include <cstdint>

// The double nearest to 1 / ValueOne.
constexpr double kPerValueOne = 1.862645152700404e-9;
// ValueOne / 2, the factor of the ease curve.
constexpr double kHalfValueOne = 268435455.5;

double falloffWeight(double distance);

// The falloff bias of one value: `s` is the scale times 2^-29, `m` is -2^29
// or +2^29 (both exact in single precision).
inline int32_t falloffBiasCell(int32_t value, float s, float m) {
    const float d = static_cast<float>(static_cast<uint32_t>(value)) * s;
    const double w = falloffWeight(static_cast<double>(d));
    return static_cast<int32_t>(w * static_cast<double>(m));
}

inline int32_t easeCell(int32_t value) {
    const double b = static_cast<double>(static_cast<uint32_t>(value)) * kPerValueOne;
    return truncateToValue((3.0 - b * b) * (b * kHalfValueOne));
}

// The pixel of an eased value: its low 8 bits from bit 21 on, as a tile takes it.
inline uint8_t easedPixel(int32_t value) {
    return static_cast<uint8_t>(static_cast<uint32_t>(easeCell(value)) >> 21);
}

inline int32_t productCell(int32_t value, int32_t other) {
    const double product =
        static_cast<double>(static_cast<uint32_t>(other)) * static_cast<double>(static_cast<uint32_t>(value));
    return truncateToValue(product * kPerValueOne);
}

// One instruction set's loops over `count` cells, each giving every cell the
// bits of the cell function above it (easedPixels: easedPixel).
struct ShapingLoops {
    void (*falloffBias)(int32_t* values, int32_t count, float s, float m);
    void (*ease)(int32_t* values, int32_t count);
    void (*easedPixels)(const int32_t* values, uint8_t* pixels, int32_t count);
    void (*product)(int32_t* values, const int32_t* other, int32_t count);
};

// Shaping_avx2.cpp (built with -mavx2) and Shaping_avx512.cpp (-mavx512f) on
// x86-64, run only where the processor has the set; Shaping_wasm.cpp
// (-msimd128) in the page's program only, which defines SORVEL_SIMD128_CELLS.
extern const ShapingLoops kAvx2ShapingLoops;
extern const ShapingLoops kAvx512ShapingLoops;
extern const ShapingLoops kSimd128ShapingLoops;
