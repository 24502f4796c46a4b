// The shaping passes in WebAssembly's 128-bit lanes, two double lanes a
// step: the same operations in the same order as the plain code, each
// correctly rounded and none contracted. The lanes' unsigned conversions and
// saturating truncation are exactly the scalar ones (a NaN truncates to 0,
// as truncateToValue has it); the last cells take the plain code.
#include "solver/ShapingCells.h"

#include <wasm_simd128.h>

namespace {

v128_t load(const int32_t* p) { return wasm_v128_load(p); }
void store(int32_t* p, v128_t v) { wasm_v128_store(p, v); }

// Two results in the low lanes of each of `low` and `high`, as four.
v128_t joinLow(v128_t low, v128_t high) { return wasm_i32x4_shuffle(low, high, 0, 1, 4, 5); }

// The upper two 32-bit lanes moved down, for the conversions of the low two.
v128_t upperLanes(v128_t v) { return wasm_i32x4_shuffle(v, v, 2, 3, 2, 3); }

// falloffWeight on two lanes, its tests taken from the last to the first so
// that the first that holds decides; a NaN passes every test and keeps 1.
v128_t falloffWeights(v128_t distance) {
    const v128_t x = wasm_f64x2_mul(wasm_f64x2_splat(2.5), distance);
    v128_t w = wasm_f64x2_splat(1.0);
    w = wasm_v128_bitselect(wasm_f64x2_splat(0.0), w, wasm_f64x2_lt(x, wasm_f64x2_splat(0.0)));
    const v128_t fall = wasm_f64x2_div(wasm_f64x2_splat(2.0), wasm_f64x2_mul(x, x));
    w = wasm_v128_bitselect(fall, w, wasm_f64x2_ge(x, wasm_f64x2_splat(1.4143)));
    return wasm_v128_bitselect(wasm_f64x2_splat(0.0), w,
                               wasm_f64x2_ge(distance, wasm_f64x2_splat(10000000000.0)));
}

// Two biases from the low two single-precision distances.
v128_t falloffBiasPair(v128_t d, v128_t m) {
    return wasm_i32x4_trunc_sat_f64x2_zero(
        wasm_f64x2_mul(falloffWeights(wasm_f64x2_promote_low_f32x4(d)), m));
}

// Two eased values from the low two lanes of v.
v128_t easePair(v128_t v) {
    const v128_t b = wasm_f64x2_mul(wasm_f64x2_convert_low_u32x4(v), wasm_f64x2_splat(kPerValueOne));
    const v128_t lift = wasm_f64x2_sub(wasm_f64x2_splat(3.0), wasm_f64x2_mul(b, b));
    return wasm_i32x4_trunc_sat_f64x2_zero(
        wasm_f64x2_mul(lift, wasm_f64x2_mul(b, wasm_f64x2_splat(kHalfValueOne))));
}

v128_t easeFour(v128_t v) { return joinLow(easePair(v), easePair(upperLanes(v))); }

v128_t productPair(v128_t v, v128_t other) {
    const v128_t product =
        wasm_f64x2_mul(wasm_f64x2_convert_low_u32x4(other), wasm_f64x2_convert_low_u32x4(v));
    return wasm_i32x4_trunc_sat_f64x2_zero(wasm_f64x2_mul(product, wasm_f64x2_splat(kPerValueOne)));
}

// The low 8 bits of each value shifted right by 21 bits.
v128_t pixelsOf(v128_t eased) { return wasm_v128_and(wasm_u32x4_shr(eased, 21), wasm_i32x4_splat(0xFF)); }

void falloffBiasCellsSimd128(int32_t* values, int32_t count, float s, float m) {
    const v128_t scale = wasm_f32x4_splat(s);
    const v128_t factor = wasm_f64x2_splat(static_cast<double>(m));
    int32_t k = 0;
    for (; k + 4 <= count; k += 4) {
        const v128_t d = wasm_f32x4_mul(wasm_f32x4_convert_u32x4(load(values + k)), scale);
        store(values + k, joinLow(falloffBiasPair(d, factor), falloffBiasPair(upperLanes(d), factor)));
    }
    for (; k < count; ++k) values[k] = falloffBiasCell(values[k], s, m);
}

void easeCellsSimd128(int32_t* values, int32_t count) {
    int32_t k = 0;
    for (; k + 4 <= count; k += 4) store(values + k, easeFour(load(values + k)));
    for (; k < count; ++k) values[k] = easeCell(values[k]);
}

void easedPixelsSimd128(const int32_t* values, uint8_t* pixels, int32_t count) {
    int32_t k = 0;
    for (; k + 16 <= count; k += 16) {
        const v128_t a = pixelsOf(easeFour(load(values + k))), b = pixelsOf(easeFour(load(values + k + 4)));
        const v128_t c = pixelsOf(easeFour(load(values + k + 8))),
                     d = pixelsOf(easeFour(load(values + k + 12)));
        // Every lane holds 0 to 255: the saturating narrows keep it.
        wasm_v128_store(pixels + k, wasm_u8x16_narrow_i16x8(wasm_u16x8_narrow_i32x4(a, b),
                                                            wasm_u16x8_narrow_i32x4(c, d)));
    }
    for (; k < count; ++k) pixels[k] = easedPixel(values[k]);
}

void productCellsSimd128(int32_t* values, const int32_t* other, int32_t count) {
    int32_t k = 0;
    for (; k + 4 <= count; k += 4) {
        const v128_t v = load(values + k), o = load(other + k);
        store(values + k, joinLow(productPair(v, o), productPair(upperLanes(v), upperLanes(o))));
    }
    for (; k < count; ++k) values[k] = productCell(values[k], other[k]);
}

}  // namespace

const ShapingLoops kSimd128ShapingLoops{falloffBiasCellsSimd128, easeCellsSimd128, easedPixelsSimd128,
                                        productCellsSimd128};
