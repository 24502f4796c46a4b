// One Gauss-Seidel sweep with over-relaxation by 1.5, in place. The sweep
// the solver uses has a fast path for interior cells; the plain sweep
// classifies every cell the long way and is the reference the fast one must
// match bit for bit.
#pragma once

#include "solver/ValueGrid.h"

#include <cstdint>

// The arithmetic of one cell update, shared by every path: `mean` is the
// neighbour mean, `source` the weight term plus the cell's bias. Everything
// is 64-bit, so nothing wraps before the clamp; the result is in [0, ValueOne].
inline int64_t relaxedValue(int64_t mean, int64_t source, int64_t old) {
    int64_t c = mean + source;
    // c + ((c - old) >> 1) over-relaxes by 1.5; the half step rounds toward minus infinity.
    c += (c - old) >> 1;
    // Values rarely leave the range, so a predicted branch keeps the clamp
    // off the chain from one cell to the next (a pair of cmovs sits on it).
    if (__builtin_expect(static_cast<uint64_t>(c) > static_cast<uint64_t>(ValueOne), 0)) c = c < 0 ? 0 : ValueOne;
    return c;
}

// The neighbour mean of the unfixed edge cell k: only neighbours that exist
// count, and the cell's row and column follow from its index alone.
int64_t edgeMean(const ValueGrid& grid, int32_t k);

// One sweep over every unfixed cell, forward (increasing index) or backward,
// adding `weightTerm` (the weight x ValueOne, truncated) to each update. The
// ring must be marked: a flag byte of 0 is taken to have all four neighbours.
void relaxSweep(ValueGrid& grid, int32_t weightTerm, bool forward);
void relaxSweepReference(ValueGrid& grid, int32_t weightTerm, bool forward);
