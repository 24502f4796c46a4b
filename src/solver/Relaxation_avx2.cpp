// The fast sweep with AVX2: bands of two vectors of eight rows. Built with
// -mavx2 and run only where the processor has it (Relaxation.cpp chooses).
#include "solver/LevelBands.h"

#include <immintrin.h>

namespace {

struct Avx2Lanes {
    using Value = __m256i;
    static constexpr int32_t count = 8;

    static Value splat(int32_t x) { return _mm256_set1_epi32(x); }
    static Value load(const int32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void store(int32_t* p, Value x) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), x); }
    static Value add(Value a, Value b) { return _mm256_add_epi32(a, b); }
    static Value sub(Value a, Value b) { return _mm256_sub_epi32(a, b); }
    static Value shiftRight(Value a, int bits) { return _mm256_srai_epi32(a, bits); }
    static Value min(Value a, Value b) { return _mm256_min_epi32(a, b); }
    static Value max(Value a, Value b) { return _mm256_max_epi32(a, b); }
    static Value clampToValue(Value c) { return min(max(c, _mm256_setzero_si256()), splat(ValueOne)); }
    static Value bitAnd(Value a, Value b) { return _mm256_and_si256(a, b); }
    static Value bitOr(Value a, Value b) { return _mm256_or_si256(a, b); }
    static Value bitAndNot(Value a, Value b) { return _mm256_andnot_si256(a, b); }  // ~a & b
    static Value equal(Value a, Value b) { return _mm256_cmpeq_epi32(a, b); }
    static Value greater(Value a, Value b) { return _mm256_cmpgt_epi32(a, b); }
    static Value select(Value mask, Value a, Value b) { return _mm256_blendv_epi8(b, a, mask); }
    static bool anyBits(Value a) { return !_mm256_testz_si256(a, a); }

    // A lane over: a swap of halves brings the lane that crosses the middle,
    // and a byte shift within each half does the rest.
    static Value shiftUp(Value v, Value above) {
        return _mm256_alignr_epi8(v, _mm256_permute2x128_si256(v, above, 0x03), 12);
    }
    static Value shiftDown(Value v, Value below) {
        return _mm256_alignr_epi8(_mm256_permute2x128_si256(v, below, 0x21), v, 4);
    }

    static void transpose(Value (&r)[8]) {
        const Value t0 = _mm256_unpacklo_epi32(r[0], r[1]), t1 = _mm256_unpackhi_epi32(r[0], r[1]);
        const Value t2 = _mm256_unpacklo_epi32(r[2], r[3]), t3 = _mm256_unpackhi_epi32(r[2], r[3]);
        const Value t4 = _mm256_unpacklo_epi32(r[4], r[5]), t5 = _mm256_unpackhi_epi32(r[4], r[5]);
        const Value t6 = _mm256_unpacklo_epi32(r[6], r[7]), t7 = _mm256_unpackhi_epi32(r[6], r[7]);
        const Value u0 = _mm256_unpacklo_epi64(t0, t2), u1 = _mm256_unpackhi_epi64(t0, t2);
        const Value u2 = _mm256_unpacklo_epi64(t1, t3), u3 = _mm256_unpackhi_epi64(t1, t3);
        const Value u4 = _mm256_unpacklo_epi64(t4, t6), u5 = _mm256_unpackhi_epi64(t4, t6);
        const Value u6 = _mm256_unpacklo_epi64(t5, t7), u7 = _mm256_unpackhi_epi64(t5, t7);
        r[0] = _mm256_permute2x128_si256(u0, u4, 0x20);
        r[1] = _mm256_permute2x128_si256(u1, u5, 0x20);
        r[2] = _mm256_permute2x128_si256(u2, u6, 0x20);
        r[3] = _mm256_permute2x128_si256(u3, u7, 0x20);
        r[4] = _mm256_permute2x128_si256(u0, u4, 0x31);
        r[5] = _mm256_permute2x128_si256(u1, u5, 0x31);
        r[6] = _mm256_permute2x128_si256(u2, u6, 0x31);
        r[7] = _mm256_permute2x128_si256(u3, u7, 0x31);
    }

    // Eight bytes as eight lanes.
    static Value loadBytes(const uint8_t* p) {
        return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    }

    // An 8 x 8 tile of bytes transposed in three rounds of interleaving:
    // register m holds the tile's columns 2 m and 2 m + 1.
    static void transposeToPairs(const uint8_t* const (&rows)[8], __m128i (&pairs)[4]) {
        __m128i a[8];
        for (int j = 0; j < 8; ++j) a[j] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows[j]));
        const __m128i t0 = _mm_unpacklo_epi8(a[0], a[1]), t1 = _mm_unpacklo_epi8(a[2], a[3]);
        const __m128i t2 = _mm_unpacklo_epi8(a[4], a[5]), t3 = _mm_unpacklo_epi8(a[6], a[7]);
        const __m128i u0 = _mm_unpacklo_epi16(t0, t1), u1 = _mm_unpackhi_epi16(t0, t1);
        const __m128i u2 = _mm_unpacklo_epi16(t2, t3), u3 = _mm_unpackhi_epi16(t2, t3);
        pairs[0] = _mm_unpacklo_epi32(u0, u2);
        pairs[1] = _mm_unpackhi_epi32(u0, u2);
        pairs[2] = _mm_unpacklo_epi32(u1, u3);
        pairs[3] = _mm_unpackhi_epi32(u1, u3);
    }

    // Rows in[j] of a tile of bytes to columns out[i].
    static void transposeBytes(const uint8_t* const (&in)[8], uint8_t* const (&out)[8]) {
        __m128i pairs[4];
        transposeToPairs(in, pairs);
        for (int m = 0; m < 4; ++m) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out[2 * m]), pairs[m]);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out[2 * m + 1]),
                             _mm_unpackhi_epi64(pairs[m], pairs[m]));
        }
    }

    // Eight rows of eight flag bytes, transposed as bytes and then widened
    // one step at a time.
    static void loadFlags(const uint8_t* const (&rows)[8], Value (&out)[8]) {
        __m128i steps[4];
        transposeToPairs(rows, steps);
        for (int m = 0; m < 4; ++m) {
            out[2 * m] = _mm256_cvtepu8_epi32(steps[m]);
            out[2 * m + 1] = _mm256_cvtepu8_epi32(_mm_unpackhi_epi64(steps[m], steps[m]));
        }
    }
};

}  // namespace

void relaxSweepAvx2(ValueGrid& grid, int32_t weightTerm, bool forward) {
    sweepInBands<Avx2Lanes, 2>(grid, weightTerm, forward);
}

const BandKit& bandKitAvx2() {
    static constexpr BandKit kit = bandKitOf<LevelBands<Avx2Lanes, 2>>();
    return kit;
}
