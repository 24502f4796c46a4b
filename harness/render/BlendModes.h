// The blend modes of a group (document/Artwork.h) on 8-bit straight colours.
// Inside the rasterizer, and its tests.
#pragma once

#include "document/Artwork.h"

#include <cstdint>

namespace harness {

// `source` becomes B(backdrop, source) of `mode` on colours of three
// channels of 0 … 1.
void blendChannels(BlendMode mode, const double* backdrop, double* source);

// `source` becomes B(backdrop, source) of `mode`, per channel for the
// separable modes and on the colour as a whole for hue, saturation, color
// and luminosity (luminosity 0.3 R + 0.59 G + 0.11 B). `colours` is 1 (a
// gray taken as a colour of three equal channels) or 3. Computed in double
// precision from c / 255 and rounded to the nearest byte.
void blendColour(BlendMode mode, const uint8_t* backdrop, uint8_t* source, int colours);

// The colour a source shows over a backdrop of alpha `backdropAlpha`:
// (1 − ab) source + ab B(backdrop, source), in integers rounded to the
// nearest; over nothing (ab = 0) the source itself. `source` is changed in place.
void mixOverBackdrop(BlendMode mode, const uint8_t* backdrop, unsigned backdropAlpha, uint8_t* source,
                     int colours);

}  // namespace harness
