// Grid values into pixels through a 256-byte table with AVX-512's byte
// permutes (VBMI): 64 pixels a step, each table[(value >> 21) & 255] as the
// plain loop gives it; the last cells take the plain arithmetic.
#include "service/RasterOutputCells.h"

#include <immintrin.h>

void valuesToPixelsThroughVbmi(uint8_t* pixels, const int32_t* values, int32_t count, const uint8_t* table) {
    const __m512i t0 = _mm512_loadu_si512(table), t1 = _mm512_loadu_si512(table + 64);
    const __m512i t2 = _mm512_loadu_si512(table + 128), t3 = _mm512_loadu_si512(table + 192);
    int32_t k = 0;
    for (; k + 64 <= count; k += 64) {
        // Sixteen values a quarter, each its low 8 bits from bit 21 on.
        __m512i index = _mm512_castsi128_si512(
            _mm512_cvtepi32_epi8(_mm512_srli_epi32(_mm512_loadu_si512(values + k), 21)));
        index = _mm512_inserti32x4(
            index, _mm512_cvtepi32_epi8(_mm512_srli_epi32(_mm512_loadu_si512(values + k + 16), 21)), 1);
        index = _mm512_inserti32x4(
            index, _mm512_cvtepi32_epi8(_mm512_srli_epi32(_mm512_loadu_si512(values + k + 32), 21)), 2);
        index = _mm512_inserti32x4(
            index, _mm512_cvtepi32_epi8(_mm512_srli_epi32(_mm512_loadu_si512(values + k + 48), 21)), 3);
        // The low seven bits pick from each half of the table, the top bit between them.
        const __m512i low = _mm512_permutex2var_epi8(t0, index, t1);
        const __m512i high = _mm512_permutex2var_epi8(t2, index, t3);
        _mm512_storeu_si512(pixels + k, _mm512_mask_blend_epi8(_mm512_movepi8_mask(index), low, high));
    }
    for (; k < count; ++k) pixels[k] = pixelThrough(values[k], table);
}
