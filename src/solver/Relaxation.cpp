#include "solver/Relaxation.h"

int64_t edgeMean(const ValueGrid& grid, int32_t k) {
    const int32_t* v = grid.values;
    const int32_t w = grid.width;
    const int64_t up = k >= w ? v[k - w] : 0;                       // previous row
    const int64_t down = k < grid.cellCount - w ? v[k + w] : 0;     // next row
    if (k < w) {
        if (k == 0) return (down + v[k + 1]) >> 1;
        if (k == w - 1) return (down + v[k - 1]) >> 1;
        return (down + v[k + 1] + v[k - 1]) / 3;
    }
    if (k >= grid.cellCount - w) {
        if (k == grid.cellCount - w) return (up + v[k + 1]) / 2;
        if (k == grid.cellCount - 1) return (up + v[k - 1]) / 2;
        return (up + v[k + 1] + v[k - 1]) / 3;
    }
    if (k % w == 0) return (down + up + v[k + 1]) / 3;
    return (down + up + v[k - 1]) / 3;
}

namespace {

// The interior mean; the three neighbours not written by the step before
// are summed first so the chain through the fresh one stays short.
inline int64_t interiorMean(const int32_t* v, int32_t k, int32_t w, bool forward) {
    const int64_t fresh = forward ? v[k - 1] : v[k + 1];
    const int64_t settled = int64_t{v[k - w]} + v[k + w] + (forward ? v[k + 1] : v[k - 1]);
    return (settled + fresh) >> 2;
}

template <bool hasBias, bool forward>
void sweep(ValueGrid& grid, int32_t weightTerm) {
    int32_t* v = grid.values;
    const uint8_t* flags = grid.flags;
    const int32_t* bias = grid.bias;
    const int32_t w = grid.width;
    const int32_t n = grid.cellCount;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t k = forward ? i : n - 1 - i;
        const uint8_t flag = flags[k];
        if (flag & kFixedFlag) continue;
        const int64_t source = hasBias ? int64_t{weightTerm} + bias[k] : int64_t{weightTerm};
        // Only a flag byte of exactly 0 is an interior cell.
        const int64_t mean = flag == 0 ? interiorMean(v, k, w, forward) : edgeMean(grid, k);
        v[k] = relaxedValue(mean, source, v[k]);
    }
}

}  // namespace

void relaxSweep(ValueGrid& grid, int32_t weightTerm, bool forward) {
    if (grid.bias)
        forward ? sweep<true, true>(grid, weightTerm) : sweep<true, false>(grid, weightTerm);
    else
        forward ? sweep<false, true>(grid, weightTerm) : sweep<false, false>(grid, weightTerm);
}

void relaxSweepReference(ValueGrid& grid, int32_t weightTerm, bool forward) {
    int32_t* v = grid.values;
    const int32_t w = grid.width;
    for (int32_t i = 0; i < grid.cellCount; ++i) {
        const int32_t k = forward ? i : grid.cellCount - 1 - i;
        if (grid.flags[k] & kFixedFlag) continue;
        int64_t mean;
        if (grid.flags[k] == 0)
            mean = (int64_t{v[k - w]} + v[k + w] + v[k - 1] + v[k + 1]) >> 2;
        else
            mean = edgeMean(grid, k);
        int64_t source = weightTerm;
        if (grid.bias) source += grid.bias[k];
        v[k] = relaxedValue(mean, source, v[k]);
    }
}
