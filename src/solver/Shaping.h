// The numeric pieces around the solver: the falloff weight, the solver's
// settings and the cell-wise operations the path pipeline applies before and
// after its solves. Every value is in the grids' fixed point (ValueOne = 1.0).
// The cell-wise passes run vector loops where the sweeps do (activeSweepIsa())
// and plain loops otherwise, with the same bits either way.
#pragma once

#include <sorvel/SorvelSuite.h>
#include "solver/ValueGrid.h"

#include <cstdint>

struct SolveSettings {
    double weight = 0.0;        // added as weight x ValueOne to every update; x4 per coarser level
    int32_t invertMask = 0;     // carried for the caller; the solver never reads it
    int32_t iterations = 0;     // relaxation sweeps per level
    uint32_t reservedReal = 0;  // raw bits of the parameter record's reservedReal; read by nothing
    int32_t maxDepth = 0;       // coarser levels still allowed: 0 none, negative no limit
};

// 1 up to a distance of just under 0.566, then 0.32 / d^2; 0 for negative
// distances and from 1e10 on. A NaN passes every test and gives 1.
double falloffWeight(double distance);

// The weight is the falloff weight of falloffDistance, negated unless
// positiveWeight is set; iterations and maxDepth are sign-extended.
SolveSettings settingsFromParams(const SorvelParams& params);

// Turns each value, in place, into the falloff weight of (value x scale x 2^-29)
// times -2^29 (times +2^29 when `positive`). Returns the values plane.
int32_t* toFalloffBias(ValueGrid& grid, float scale, bool positive);

// coverBounds on `placed`, then lends it `previous`'s values, turned into
// falloff bias, as its bias plane. The plane stays owned by `previous`.
// No values in `previous`: no bias. A size other than placed's raises 'CANT'
// with placed's planes left allocated.
void createPlacedWithBias(PlacedGrid& placed, const GridBounds& bounds, ValueGrid& previous, float scale);

// The fixed-point product of the two grids, cell by cell, into `grid`.
// Requires equal width and cell count ('CANT' otherwise).
void multiplyBy(ValueGrid& grid, const ValueGrid& other);

// ValueOne x b x (3 - b^2) / 2 for every cell with b = value / ValueOne:
// 0 and ValueOne stay put, everything between is lifted.
void easeValues(ValueGrid& grid);

// easeValues and then the pixels of a tile as wide as the grid in one pass:
// pixel k is the eased value of cell k shifted right by 21 bits (its low 8
// bits), for every cell; the grid's values are left as they are.
void easeIntoPixels(const ValueGrid& grid, uint8_t* pixels);
