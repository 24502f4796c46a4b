// One step of the multigrid chain: a fine grid paired with the coarse grid
// made from it. The coarse data are the fine grid's fixed values averaged
// 2 x 2, not residuals; the coarse solution becomes the fine start.
#pragma once

#include "solver/ValueGrid.h"

#include <cstdint>

struct CoarseLevel {
    ValueGrid* fine = nullptr;  // borrowed
    ValueGrid coarse;           // planes owned by the level
    int32_t halfWidth = 0;      // coarse columns that have fine children
    int32_t mainRows = 0;       // coarse rows that have fine children
    int32_t candidate = 0;      // value of the last successful hole test
};

// Sizes the coarse grid by setSize(width / 2, rows / 2) and allocates its
// values and flags (and bias when the fine grid has one), none of them
// cleared. A failed allocation raises the host's code with nothing left held.
CoarseLevel makeCoarseLevel(ValueGrid& fine);

// Moves the fine grid's fixed values, flags and bias to the coarse grid and
// fills holes beside value steps. Main cells without a fixed child are
// written unfixed with value 0, so no result depends on the host's memory.
// True when the coarse grid still has unfixed or remainder cells to solve;
// it then carries edge marks.
bool restrict(CoarseLevel& level);

// Every unfixed fine cell takes the value of its coarse parent.
void prolong(CoarseLevel& level);
// The same for fine rows [first, end) only.
void prolongRows(CoarseLevel& level, int32_t first, int32_t end);

// Releases the coarse values, flags and bias, each if present.
void releaseCoarse(CoarseLevel& level);
