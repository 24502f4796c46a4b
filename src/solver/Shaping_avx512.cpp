// The shaping passes with AVX-512, eight double lanes a step: the same
// operations in the same order as the plain code, each correctly rounded and
// none contracted; the last cells take the plain code.
#include "solver/ShapingCells.h"

#include <immintrin.h>

namespace {

__m256i load(const int32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
void store(int32_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

// truncateToValue on eight lanes: the conversion gives 0x80000000 for a NaN
// and anything out of range, which is right from -2^31 down only.
__m256i truncateToValues(__m512d x) {
    const __m512i truncated = _mm512_castsi256_si512(_mm512_cvttpd_epi32(x));
    const __mmask16 high = _mm512_cmp_pd_mask(x, _mm512_set1_pd(2147483647.0), _CMP_GE_OQ);
    const __mmask16 number = _mm512_cmp_pd_mask(x, x, _CMP_ORD_Q);
    const __m512i clamped = _mm512_mask_mov_epi32(truncated, high, _mm512_set1_epi32(2147483647));
    return _mm512_castsi512_si256(_mm512_maskz_mov_epi32(number, clamped));
}

// falloffWeight on eight lanes, its tests taken from the last to the first
// so that the first that holds decides; a NaN passes every test and keeps 1.
__m512d falloffWeights(__m512d distance) {
    const __m512d x = _mm512_mul_pd(_mm512_set1_pd(2.5), distance);
    __m512d w = _mm512_set1_pd(1.0);
    w = _mm512_mask_mov_pd(w, _mm512_cmp_pd_mask(x, _mm512_setzero_pd(), _CMP_LT_OQ), _mm512_setzero_pd());
    const __m512d fall = _mm512_div_pd(_mm512_set1_pd(2.0), _mm512_mul_pd(x, x));
    w = _mm512_mask_mov_pd(w, _mm512_cmp_pd_mask(x, _mm512_set1_pd(1.4143), _CMP_GE_OQ), fall);
    return _mm512_mask_mov_pd(w, _mm512_cmp_pd_mask(distance, _mm512_set1_pd(10000000000.0), _CMP_GE_OQ),
                              _mm512_setzero_pd());
}

__m256i easeEight(__m256i v) {
    const __m512d b = _mm512_mul_pd(_mm512_cvtepu32_pd(v), _mm512_set1_pd(kPerValueOne));
    const __m512d lift = _mm512_sub_pd(_mm512_set1_pd(3.0), _mm512_mul_pd(b, b));
    return truncateToValues(_mm512_mul_pd(lift, _mm512_mul_pd(b, _mm512_set1_pd(kHalfValueOne))));
}

void falloffBiasCellsAvx512(int32_t* values, int32_t count, float s, float m) {
    const __m512 scale = _mm512_set1_ps(s);
    const __m512d factor = _mm512_set1_pd(static_cast<double>(m));
    int32_t k = 0;
    for (; k + 16 <= count; k += 16) {
        const __m512i v = _mm512_loadu_si512(values + k);
        // Unsigned to single precision rounds once, as the scalar conversion does.
        const __m512 d = _mm512_mul_ps(_mm512_cvtepu32_ps(v), scale);
        const __m256i low = _mm512_cvttpd_epi32(
            _mm512_mul_pd(falloffWeights(_mm512_cvtps_pd(_mm512_castps512_ps256(d))), factor));
        const __m256i high = _mm512_cvttpd_epi32(_mm512_mul_pd(
            falloffWeights(_mm512_cvtps_pd(_mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(d), 1)))),
            factor));
        _mm512_storeu_si512(values + k, _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1));
    }
    for (; k < count; ++k) values[k] = falloffBiasCell(values[k], s, m);
}

void easeCellsAvx512(int32_t* values, int32_t count) {
    int32_t k = 0;
    for (; k + 8 <= count; k += 8) store(values + k, easeEight(load(values + k)));
    for (; k < count; ++k) values[k] = easeCell(values[k]);
}

void easedPixelsAvx512(const int32_t* values, uint8_t* pixels, int32_t count) {
    int32_t k = 0;
    for (; k + 16 <= count; k += 16) {
        const __m512i eased = _mm512_inserti64x4(_mm512_castsi256_si512(easeEight(load(values + k))),
                                                 easeEight(load(values + k + 8)), 1);
        // The low 8 bits of each shifted value: a truncating narrow.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + k),
                         _mm512_cvtepi32_epi8(_mm512_srli_epi32(eased, 21)));
    }
    for (; k < count; ++k) pixels[k] = easedPixel(values[k]);
}

void productCellsAvx512(int32_t* values, const int32_t* other, int32_t count) {
    int32_t k = 0;
    for (; k + 8 <= count; k += 8) {
        const __m512d product =
            _mm512_mul_pd(_mm512_cvtepu32_pd(load(other + k)), _mm512_cvtepu32_pd(load(values + k)));
        store(values + k, truncateToValues(_mm512_mul_pd(product, _mm512_set1_pd(kPerValueOne))));
    }
    for (; k < count; ++k) values[k] = productCell(values[k], other[k]);
}

}  // namespace

const ShapingLoops kAvx512ShapingLoops{falloffBiasCellsAvx512, easeCellsAvx512, easedPixelsAvx512,
                                       productCellsAvx512};
