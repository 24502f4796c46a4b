/* The client plug-in's one use of the suite: a soft glow around a path. */
#ifndef GLOW_H
#define GLOW_H

#include <sorvel/SorvelSuite.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A new raster art in which `path` is full white, fading to black `distance`
   points away on both sides. Returns the suite's code; the art in *result. */
ResultCode makeGlow(const SorvelSuite* suite, ArtHandle path, float distance, ArtHandle* result);

#ifdef __cplusplus
}
#endif

#endif
