// The per-cell conversion of raster output through a table, written once: the
// plain loop runs it for every cell, the vector loop for the cells past its
// last whole vector.
#pragma once

#include <cstdint>

inline uint8_t pixelThrough(int32_t value, const uint8_t* table) {
    return table[static_cast<uint8_t>(static_cast<uint32_t>(value) >> 21)];
}

// RasterOutput_avx512.cpp, built with -mavx512bw -mavx512vbmi: run only where
// the processor has both.
void valuesToPixelsThroughVbmi(uint8_t* pixels, const int32_t* values, int32_t count, const uint8_t* table);
