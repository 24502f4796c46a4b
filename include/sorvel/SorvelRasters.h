/* The rasters the suite makes, as a client can predict them before a call:
   the size of the raster art it will get, the memory the solve will take.
   The module itself sizes its rasters with these, so prediction and result
   cannot drift apart. Rectangles are in art units, y up; all arithmetic is
   the module's own, in single precision where it says so. Plain C. */
#ifndef SORVEL_SORVELRASTERS_H
#define SORVEL_SORVELRASTERS_H

#include <math.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Slot 5 (diffusePaths) grows the paths' bounds on each side by this many
   times the largest falloff distance of the profiles. */
#define kSorvelPathMarginFactor 1.2f

/* Slot 4 (diffuseArt) grows the artwork's bounds by this many units on each
   side with kSorvelPadBounds. */
#define kSorvelPadBoundsUnits 2.0f

/* The margin slot 5 adds on each side for a largest falloff distance. */
static inline float SorvelPathMargin(float largestFalloff) {
    return largestFalloff * kSorvelPathMarginFactor;
}

/* One side of slot 5's raster art, in pixels (one per art unit): the paths'
   extent from `low` to `high` grown by `margin` (in single precision), each
   edge truncated toward zero. */
static inline double SorvelPathRasterSide(float low, float high, float margin) {
    const float grownLow = low - margin;
    const float grownHigh = high + margin;
    return trunc((double)grownHigh) - trunc((double)grownLow);
}

/* One side of the solver's grid over the extent from `low` to `high`: whole
   cells (the low edge floored, the high one raised), rounded up to an even
   count, since each coarser level halves it. */
static inline double SorvelGridSide(double low, double high) {
    const double side = ceil(high) - floor(low);
    return side + fmod(side, 2.0);
}

#ifdef __cplusplus
}
#endif

#endif
