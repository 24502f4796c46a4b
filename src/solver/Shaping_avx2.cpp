// The shaping passes with AVX2, eight cells a step. Each step widens the
// cells as the plain code converts them (unsigned 32-bit integers to single
// or double precision, exactly as a scalar conversion rounds), then applies
// the same operations in the same order; the last cells take the plain code.
#include "solver/ShapingCells.h"

#include <immintrin.h>

namespace {

// Unsigned 32-bit lanes to single precision, rounded once as a scalar
// conversion rounds: the high and low halves convert exactly, and their sum
// is rounded a single time.
__m256 unsignedToFloat(__m256i v) {
    const __m256 high = _mm256_cvtepi32_ps(_mm256_srli_epi32(v, 16));
    const __m256 low = _mm256_cvtepi32_ps(_mm256_and_si256(v, _mm256_set1_epi32(0xFFFF)));
    return _mm256_add_ps(_mm256_mul_ps(high, _mm256_set1_ps(65536.0f)), low);
}

// Four unsigned 32-bit lanes to double precision, exactly: read as signed,
// the ones from 2^31 on come out 2^32 short.
__m256d unsignedToDouble(__m128i v) {
    const __m256d signedValue = _mm256_cvtepi32_pd(v);
    const __m256d negative = _mm256_cmp_pd(signedValue, _mm256_setzero_pd(), _CMP_LT_OQ);
    return _mm256_add_pd(signedValue, _mm256_and_pd(negative, _mm256_set1_pd(4294967296.0)));
}

// Four 64-bit lane masks as four 32-bit ones.
__m128i narrowMask(__m256d mask) {
    const __m256i evens =
        _mm256_permutevar8x32_epi32(_mm256_castpd_si256(mask), _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6));
    return _mm256_castsi256_si128(evens);
}

// truncateToValue on four lanes: the conversion gives 0x80000000 for a NaN
// and anything out of range, which is right from -2^31 down only.
__m128i truncateToValues(__m256d x) {
    const __m128i truncated = _mm256_cvttpd_epi32(x);
    const __m128i high = narrowMask(_mm256_cmp_pd(x, _mm256_set1_pd(2147483647.0), _CMP_GE_OQ));
    const __m128i nan = narrowMask(_mm256_cmp_pd(x, x, _CMP_UNORD_Q));
    const __m128i clamped = _mm_blendv_epi8(truncated, _mm_set1_epi32(2147483647), high);
    return _mm_andnot_si128(nan, clamped);
}

__m256i joinHalves(__m128i low, __m128i high) { return _mm256_set_m128i(high, low); }
__m128i lowHalf(__m256i v) { return _mm256_castsi256_si128(v); }
__m128i highHalf(__m256i v) { return _mm256_extracti128_si256(v, 1); }

__m256i load(const int32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
void store(int32_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

// falloffWeight on four lanes, its tests taken from the last to the first so
// that the first that holds decides; a NaN passes every test and keeps 1.
__m256d falloffWeights(__m256d distance) {
    const __m256d x = _mm256_mul_pd(_mm256_set1_pd(2.5), distance);
    __m256d w = _mm256_set1_pd(1.0);
    w = _mm256_blendv_pd(w, _mm256_setzero_pd(), _mm256_cmp_pd(x, _mm256_setzero_pd(), _CMP_LT_OQ));
    const __m256d fall = _mm256_div_pd(_mm256_set1_pd(2.0), _mm256_mul_pd(x, x));
    w = _mm256_blendv_pd(w, fall, _mm256_cmp_pd(x, _mm256_set1_pd(1.4143), _CMP_GE_OQ));
    return _mm256_blendv_pd(w, _mm256_setzero_pd(),
                            _mm256_cmp_pd(distance, _mm256_set1_pd(10000000000.0), _CMP_GE_OQ));
}

__m128i falloffBiasHalf(__m128 d, __m256d m) {
    return _mm256_cvttpd_epi32(_mm256_mul_pd(falloffWeights(_mm256_cvtps_pd(d)), m));
}

__m128i easeHalf(__m128i v) {
    const __m256d b = _mm256_mul_pd(unsignedToDouble(v), _mm256_set1_pd(kPerValueOne));
    const __m256d lift = _mm256_sub_pd(_mm256_set1_pd(3.0), _mm256_mul_pd(b, b));
    return truncateToValues(_mm256_mul_pd(lift, _mm256_mul_pd(b, _mm256_set1_pd(kHalfValueOne))));
}

__m128i productHalf(__m128i v, __m128i other) {
    const __m256d product = _mm256_mul_pd(unsignedToDouble(other), unsignedToDouble(v));
    return truncateToValues(_mm256_mul_pd(product, _mm256_set1_pd(kPerValueOne)));
}

void falloffBiasCellsAvx2(int32_t* values, int32_t count, float s, float m) {
    const __m256 scale = _mm256_set1_ps(s);
    const __m256d factor = _mm256_set1_pd(static_cast<double>(m));
    int32_t k = 0;
    for (; k + 8 <= count; k += 8) {
        const __m256 d = _mm256_mul_ps(unsignedToFloat(load(values + k)), scale);
        store(values + k, joinHalves(falloffBiasHalf(_mm256_castps256_ps128(d), factor),
                                     falloffBiasHalf(_mm256_extractf128_ps(d, 1), factor)));
    }
    for (; k < count; ++k) values[k] = falloffBiasCell(values[k], s, m);
}

void easeCellsAvx2(int32_t* values, int32_t count) {
    int32_t k = 0;
    for (; k + 8 <= count; k += 8) {
        const __m256i v = load(values + k);
        store(values + k, joinHalves(easeHalf(lowHalf(v)), easeHalf(highHalf(v))));
    }
    for (; k < count; ++k) values[k] = easeCell(values[k]);
}

void easedPixelsAvx2(const int32_t* values, uint8_t* pixels, int32_t count) {
    const __m128i lowBytes = _mm_set1_epi32(0xFF);
    int32_t k = 0;
    for (; k + 8 <= count; k += 8) {
        const __m256i v = load(values + k);
        // The low 8 bits of each shifted value, then narrowed without saturating.
        const __m128i low = _mm_and_si128(_mm_srli_epi32(easeHalf(lowHalf(v)), 21), lowBytes);
        const __m128i high = _mm_and_si128(_mm_srli_epi32(easeHalf(highHalf(v)), 21), lowBytes);
        const __m128i words = _mm_packus_epi32(low, high);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(pixels + k), _mm_packus_epi16(words, words));
    }
    for (; k < count; ++k) pixels[k] = easedPixel(values[k]);
}

void productCellsAvx2(int32_t* values, const int32_t* other, int32_t count) {
    int32_t k = 0;
    for (; k + 8 <= count; k += 8) {
        const __m256i v = load(values + k), o = load(other + k);
        store(values + k,
              joinHalves(productHalf(lowHalf(v), lowHalf(o)), productHalf(highHalf(v), highHalf(o))));
    }
    for (; k < count; ++k) values[k] = productCell(values[k], other[k]);
}

}  // namespace

const ShapingLoops kAvx2ShapingLoops{falloffBiasCellsAvx2, easeCellsAvx2, easedPixelsAvx2, productCellsAvx2};
