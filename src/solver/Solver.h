// The multigrid solver: fills every unfixed cell of a grid with the mean of
// its neighbours plus the source term, by a coarse-to-fine cascade of
// in-place relaxation sweeps. Fixed cells never change; the outer ring has
// zero-flux borders; results stay in [0, ValueOne].
#pragma once

#include <sorvel/SorvelSuite.h>
#include "solver/ProgressMeter.h"
#include "solver/Shaping.h"
#include "solver/ValueGrid.h"

#include <cstdint>

// Solves with the settings of `params` and the caller's meter. Requires an
// even width and row count ('CANT' before the grid is touched), marks the
// ring, and returns the sweeps done on level 0 (fewer when cancelled there).
int32_t solveWithParams(ValueGrid& grid, const SorvelParams& params, ProgressMeter& meter);

// The same with the caller's settings and a meter of its own that stays in
// counting mode: the host is never asked about cancelling.
int32_t solveWithSettings(ValueGrid& grid, const SolveSettings& settings);

// Adds amountPerCell x cellCount for every level that has a coarser level
// below it, down to a level one wide or one high or the depth budget.
void estimateWork(const ValueGrid& grid, ProgressMeter& meter, int32_t amountPerCell, int32_t depth);

// The cascade below the entries; the grid's ring must be marked.
int32_t solveLevel(ValueGrid& grid, const SolveSettings& settings, ProgressMeter& meter);
// `iterations` sweeps, alternating direction, forward first; polls for a
// cancel after every sweep and returns the sweeps done.
int32_t relax(ValueGrid& grid, const SolveSettings& settings, ProgressMeter& meter);
// The same, with rows that the first sweep gives their start (all of them
// when no sweep runs).
struct RowStarts;
int32_t relax(ValueGrid& grid, const SolveSettings& settings, ProgressMeter& meter, RowStarts* starts);
// Linear fills of a level one cell wide or one row high.
void fillColumn(ValueGrid& grid);
void fillRow(ValueGrid& grid);
