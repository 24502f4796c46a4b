// The fast sweep with SSE2 alone, which every x86-64 processor has: bands of
// two vectors of four rows. Signed 32-bit minimum and maximum come later in
// the instruction set, so they are made of a compare and masks here.
#include "solver/LevelBands.h"

#include <emmintrin.h>

#include <cstring>

namespace {

struct Sse2Lanes {
    using Value = __m128i;
    static constexpr int32_t count = 4;

    static Value splat(int32_t x) { return _mm_set1_epi32(x); }
    static Value load(const int32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void store(int32_t* p, Value x) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), x); }
    static Value add(Value a, Value b) { return _mm_add_epi32(a, b); }
    static Value sub(Value a, Value b) { return _mm_sub_epi32(a, b); }
    static Value shiftRight(Value a, int bits) { return _mm_srai_epi32(a, bits); }
    static Value bitAnd(Value a, Value b) { return _mm_and_si128(a, b); }
    static Value bitOr(Value a, Value b) { return _mm_or_si128(a, b); }
    static Value bitAndNot(Value a, Value b) { return _mm_andnot_si128(a, b); }  // ~a & b
    static Value equal(Value a, Value b) { return _mm_cmpeq_epi32(a, b); }
    static Value greater(Value a, Value b) { return _mm_cmpgt_epi32(a, b); }
    static Value select(Value mask, Value a, Value b) {
        return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
    }
    static Value min(Value a, Value b) { return select(greater(a, b), b, a); }
    static Value max(Value a, Value b) { return select(greater(a, b), a, b); }
    static Value clampToValue(Value c) {
        // Negative lanes to 0 by their own sign; then, below 2^31, a lane above
        // ValueOne (all ones in its low 29 bits) ORed with its all-ones compare
        // and masked is ValueOne, and any other lane is itself.
        const Value positive = _mm_andnot_si128(_mm_srai_epi32(c, 31), c);
        const Value one = splat(ValueOne);
        return _mm_and_si128(_mm_or_si128(positive, _mm_cmpgt_epi32(positive, one)), one);
    }
    static bool anyBits(Value a) {
        return _mm_movemask_epi8(_mm_cmpeq_epi32(a, _mm_setzero_si128())) != 0xFFFF;
    }

    static Value shiftUp(Value v, Value above) {
        const __m128 a = _mm_castsi128_ps(above), x = _mm_castsi128_ps(v);
        const __m128 t = _mm_shuffle_ps(a, x, _MM_SHUFFLE(0, 0, 3, 3));  // above3 above3 v0 v0
        return _mm_castps_si128(_mm_shuffle_ps(t, x, _MM_SHUFFLE(2, 1, 2, 0)));
    }
    static Value shiftDown(Value v, Value below) {
        const __m128 b = _mm_castsi128_ps(below), x = _mm_castsi128_ps(v);
        const __m128 t = _mm_shuffle_ps(x, b, _MM_SHUFFLE(0, 0, 3, 3));  // v3 v3 below0 below0
        return _mm_castps_si128(_mm_shuffle_ps(x, t, _MM_SHUFFLE(2, 0, 2, 1)));
    }

    static void transpose(Value (&r)[4]) {
        const Value t0 = _mm_unpacklo_epi32(r[0], r[1]), t1 = _mm_unpackhi_epi32(r[0], r[1]);
        const Value t2 = _mm_unpacklo_epi32(r[2], r[3]), t3 = _mm_unpackhi_epi32(r[2], r[3]);
        r[0] = _mm_unpacklo_epi64(t0, t2);
        r[1] = _mm_unpackhi_epi64(t0, t2);
        r[2] = _mm_unpacklo_epi64(t1, t3);
        r[3] = _mm_unpackhi_epi64(t1, t3);
    }

    // Four bytes as four lanes.
    static Value loadBytes(const uint8_t* p) {
        int32_t bytes;
        std::memcpy(&bytes, p, sizeof bytes);
        const Value zero = _mm_setzero_si128();
        return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero), zero);
    }

    // A 4 x 4 tile of bytes: rows in[j] to columns out[i].
    static void transposeBytes(const uint8_t* const (&in)[4], uint8_t* const (&out)[4]) {
        Value r[4];
        for (int j = 0; j < 4; ++j) {
            int32_t bytes;
            std::memcpy(&bytes, in[j], sizeof bytes);
            r[j] = _mm_cvtsi32_si128(bytes);
        }
        Value columns = _mm_unpacklo_epi16(_mm_unpacklo_epi8(r[0], r[1]), _mm_unpacklo_epi8(r[2], r[3]));
        for (int i = 0; i < 4; ++i) {
            const int32_t bytes = _mm_cvtsi128_si32(columns);
            std::memcpy(out[i], &bytes, sizeof bytes);
            columns = _mm_srli_si128(columns, 4);
        }
    }

    // Four rows of four flag bytes, transposed as bytes and widened with zeros.
    static void loadFlags(const uint8_t* const (&rows)[4], Value (&out)[4]) {
        Value a[4];
        for (int j = 0; j < 4; ++j) {
            int32_t bytes;
            std::memcpy(&bytes, rows[j], sizeof bytes);
            a[j] = _mm_cvtsi32_si128(bytes);
        }
        const Value steps = _mm_unpacklo_epi16(_mm_unpacklo_epi8(a[0], a[1]), _mm_unpacklo_epi8(a[2], a[3]));
        const Value zero = _mm_setzero_si128();
        const Value low = _mm_unpacklo_epi8(steps, zero), high = _mm_unpackhi_epi8(steps, zero);
        out[0] = _mm_unpacklo_epi16(low, zero);
        out[1] = _mm_unpackhi_epi16(low, zero);
        out[2] = _mm_unpacklo_epi16(high, zero);
        out[3] = _mm_unpackhi_epi16(high, zero);
    }
};

}  // namespace

void relaxSweepSse2(ValueGrid& grid, int32_t weightTerm, bool forward) {
    sweepInBands<Sse2Lanes, 2>(grid, weightTerm, forward);
}

const BandKit& bandKitSse2() {
    static constexpr BandKit kit = bandKitOf<LevelBands<Sse2Lanes, 2>>();
    return kit;
}
