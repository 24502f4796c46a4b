// The grids the pipelines hand the solver, made at any size for the
// benchmarks and the peer comparison: fixed cells from two-sided curves, from
// sparse points and from the rendering of filled shapes. Each fills the values
// and flags of a grid with host planes, and marks the ring.
#pragma once

#include "solver/ValueGrid.h"

#include <cstdint>

// Closed curves written by the two-sided boundary writers, a different value
// on each side, about 2 % of the cells; every other cell unfixed at 0.
void paintTwoSidedCurves(ValueGrid& grid, uint32_t seed);
// One cell in a thousand fixed at a random value.
void paintSparsePoints(ValueGrid& grid, uint32_t seed);
// Filled discs, anti-aliased at their rims, shaded by a gradient: the art
// pipeline's mask, about 13 % of the cells fixed.
void paintArtMask(ValueGrid& grid, uint32_t seed);

using PaintWorkload = void (*)(ValueGrid&, uint32_t);
struct Workload {
    const char* name;
    PaintWorkload paint;
};
constexpr Workload kWorkloads[] = {
    {"curves", paintTwoSidedCurves},
    {"points", paintSparsePoints},
    {"art_mask", paintArtMask},
};

// The path pipeline's value solve: `grid` painted with curves, and `bias`
// (a plane of the same size) holding the falloff bias of a smooth distance
// field, as the pipeline derives it from its first solve.
void paintFalloffWithBias(ValueGrid& grid, int32_t* bias, uint32_t seed);
// The weight term of that solve: a negative falloff weight.
constexpr double kFalloffWeight = -0.02;

// A side x side grid with values and flags (and bias) from the host, not yet painted.
ValueGrid squareGrid(int32_t side, bool withBias = false);

// The share of cells whose fixed bit is set.
double fixedShare(const ValueGrid& grid);
