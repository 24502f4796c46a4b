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

// The fast sweep carries the neighbour it has just written in a register
// (`fresh`: the previous column going forward, the next column going back)
// so the chain from one cell to the next never waits on a store reaching the
// load that reads it back. Only a flag byte of exactly 0 takes the interior
// path; edge cells are few and go the long way through memory.
template <bool hasBias, bool forward>
void sweep(ValueGrid& grid, int32_t weightTerm) {
    int32_t* v = grid.values;
    const uint8_t* flags = grid.flags;
    const int32_t* bias = grid.bias;
    const int32_t w = grid.width;
    const int32_t n = grid.cellCount;
    const int32_t first = forward ? 0 : n - 1;
    const int32_t step = forward ? 1 : -1;
    int64_t fresh = 0;  // the ring's first cell never reads it
    for (int32_t k = first; forward ? k < n : k >= 0; k += step) {
        const uint8_t flag = flags[k];
        int64_t value = v[k];
        if (flag == 0) {
            const int64_t settled = int64_t{v[k - w]} + v[k + w] + v[k + step];
            const int64_t source = hasBias ? int64_t{weightTerm} + bias[k] : int64_t{weightTerm};
            value = relaxedValue((settled + fresh) >> 2, source, value);
            v[k] = static_cast<int32_t>(value);
        } else if (!(flag & kFixedFlag)) {
            const int64_t source = hasBias ? int64_t{weightTerm} + bias[k] : int64_t{weightTerm};
            value = relaxedValue(edgeMean(grid, k), source, value);
            v[k] = static_cast<int32_t>(value);
        }
        fresh = value;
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
        v[k] = static_cast<int32_t>(relaxedValue(mean, source, v[k]));
    }
}
