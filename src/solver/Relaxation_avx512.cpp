// The fast sweep with AVX-512: bands of one vector of sixteen rows, and for
// levels in band order bands of two, whose two chains of updates a step keep
// the lanes busy where one would wait on the other. Built with -mavx512f and
// run only where the processor has it (Relaxation.cpp chooses).
// Lane masks are kept as vectors of all-ones lanes, as the template expects;
// the mask registers only carry them from a compare to a blend.
#include "solver/LevelBands.h"

#include <immintrin.h>

namespace {

struct Avx512Lanes {
    using Value = __m512i;
    static constexpr int32_t count = 16;

    static Value splat(int32_t x) { return _mm512_set1_epi32(x); }
    static Value load(const int32_t* p) { return _mm512_loadu_si512(p); }
    static void store(int32_t* p, Value x) { _mm512_storeu_si512(p, x); }
    static Value add(Value a, Value b) { return _mm512_add_epi32(a, b); }
    static Value sub(Value a, Value b) { return _mm512_sub_epi32(a, b); }
    static Value shiftRight(Value a, int bits) { return _mm512_srai_epi32(a, static_cast<unsigned>(bits)); }
    static Value min(Value a, Value b) { return _mm512_min_epi32(a, b); }
    static Value max(Value a, Value b) { return _mm512_max_epi32(a, b); }
    static Value clampToValue(Value c) { return min(max(c, _mm512_setzero_si512()), splat(ValueOne)); }
    static Value bitAnd(Value a, Value b) { return _mm512_and_si512(a, b); }
    static Value bitOr(Value a, Value b) { return _mm512_or_si512(a, b); }
    static Value bitAndNot(Value a, Value b) { return _mm512_andnot_si512(a, b); }  // ~a & b
    static Value lanesOf(__mmask16 mask) { return _mm512_maskz_mov_epi32(mask, _mm512_set1_epi32(-1)); }
    static Value equal(Value a, Value b) { return lanesOf(_mm512_cmpeq_epi32_mask(a, b)); }
    static Value greater(Value a, Value b) { return lanesOf(_mm512_cmpgt_epi32_mask(a, b)); }
    static Value select(Value mask, Value a, Value b) {
        return _mm512_mask_blend_epi32(_mm512_test_epi32_mask(mask, mask), b, a);
    }
    static bool anyBits(Value a) { return _mm512_test_epi32_mask(a, a) != 0; }

    // A lane over, across the whole register in one step.
    static Value shiftUp(Value v, Value above) { return _mm512_alignr_epi32(v, above, 15); }
    static Value shiftDown(Value v, Value below) { return _mm512_alignr_epi32(below, v, 1); }

    // 4 x 4 blocks within each 128-bit lane, then the lanes themselves
    // transposed as a 4 x 4 matrix.
    static void transpose(Value (&r)[16]) {
        Value t[16], u[16];
        for (int i = 0; i < 8; ++i) {
            t[2 * i] = _mm512_unpacklo_epi32(r[2 * i], r[2 * i + 1]);
            t[2 * i + 1] = _mm512_unpackhi_epi32(r[2 * i], r[2 * i + 1]);
        }
        for (int i = 0; i < 4; ++i) {
            u[4 * i] = _mm512_unpacklo_epi64(t[4 * i], t[4 * i + 2]);
            u[4 * i + 1] = _mm512_unpackhi_epi64(t[4 * i], t[4 * i + 2]);
            u[4 * i + 2] = _mm512_unpacklo_epi64(t[4 * i + 1], t[4 * i + 3]);
            u[4 * i + 3] = _mm512_unpackhi_epi64(t[4 * i + 1], t[4 * i + 3]);
        }
        // Lane i of u[4 i + m] holds rows 4 i ... 4 i + 3 of column 4 L + m in lane L.
        for (int m = 0; m < 4; ++m) {
            const Value v0 = _mm512_shuffle_i32x4(u[m], u[4 + m], 0x44);
            const Value v1 = _mm512_shuffle_i32x4(u[m], u[4 + m], 0xEE);
            const Value v2 = _mm512_shuffle_i32x4(u[8 + m], u[12 + m], 0x44);
            const Value v3 = _mm512_shuffle_i32x4(u[8 + m], u[12 + m], 0xEE);
            r[m] = _mm512_shuffle_i32x4(v0, v2, 0x88);
            r[4 + m] = _mm512_shuffle_i32x4(v0, v2, 0xDD);
            r[8 + m] = _mm512_shuffle_i32x4(v1, v3, 0x88);
            r[12 + m] = _mm512_shuffle_i32x4(v1, v3, 0xDD);
        }
    }

    // Sixteen bytes as sixteen lanes.
    static Value loadBytes(const uint8_t* p) {
        return _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    }

    // A 16 x 16 tile of bytes: rows in[j] to columns out[i], in four rounds
    // of interleaving.
    static void transposeBytes(const uint8_t* const (&in)[16], uint8_t* const (&out)[16]) {
        __m128i a[16], b[16];
        for (int j = 0; j < 16; ++j) a[j] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in[j]));
        // Interleaving rows j and j + 8 moves the byte at row r, column c to
        // row (2 r + c / 8) mod 16 (rounded), column (2 c + r / 8) mod 16:
        // both 4-bit indices, read as one 8-bit one, turn left by a bit. Four
        // rounds swap them.
        for (int round = 0; round < 4; ++round) {
            for (int j = 0; j < 8; ++j) {
                b[2 * j] = _mm_unpacklo_epi8(a[j], a[j + 8]);
                b[2 * j + 1] = _mm_unpackhi_epi8(a[j], a[j + 8]);
            }
            for (int j = 0; j < 16; ++j) a[j] = b[j];
        }
        for (int i = 0; i < 16; ++i) _mm_storeu_si128(reinterpret_cast<__m128i*>(out[i]), a[i]);
    }

    // Sixteen rows of sixteen flag bytes: each row widened, then transposed.
    static void loadFlags(const uint8_t* const (&rows)[16], Value (&out)[16]) {
        for (int j = 0; j < 16; ++j)
            out[j] = _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[j])));
        transpose(out);
    }
};

}  // namespace

void relaxSweepAvx512(ValueGrid& grid, int32_t weightTerm, bool forward) {
    sweepInBands<Avx512Lanes, 1>(grid, weightTerm, forward);
}

const BandKit& bandKitAvx512() {
    static constexpr BandKit kit = bandKitOf<LevelBands<Avx512Lanes, 2>>();
    return kit;
}
