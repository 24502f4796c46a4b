// A group's filter (document/Filter.h) run over its rendering. Inside the
// rasterizer, and its tests.
//
// Pictures are premultiplied red, green, blue and alpha of 0 … 1 in single
// precision over a box of the frame's pixels. Each primitive writes inside its
// region only (transparent elsewhere) and reads its inputs converted into the
// colour space it works in (sRGB or linear light, by the sRGB transfer curve
// on straight colour); the last primitive's result, back in sRGB, is the
// filter's. Gaussian blurs of a deviation of 2 pixels or more are three box
// blurs (of the width the filter effects module gives), finer ones a kernel
// of 3 deviations each side; offsets move by whole pixels (rounded); a
// drop shadow is its input's alpha blurred, moved, coloured and laid under the
// input; morphology takes the least (erode) or greatest (dilate) value of
// each channel in a rectangle of the radii, rounded to pixels; turbulence is
// noise (Turbulence.h) at each pixel's top left corner in the element's user
// space. Outside the box everything is transparent.
#pragma once

#include "document/Filter.h"
#include "render/Rasterizer.h"

#include <cstdint>
#include <vector>

namespace harness {

struct FilterImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<float> rgba;  // four a pixel, row 0 first
};

// Where a picture's box lies in the frame: its top left pixel.
struct FilterPlace {
    const PixelFrame* frame = nullptr;
    int32_t left = 0;
    int32_t top = 0;
};

// The pictures one filter holds at once, in bytes, for a box of `pixels`.
std::size_t filterBytes(const Filter& filter, std::size_t pixels);

FilterImage applyFilter(const Filter& filter, const FilterImage& source, const FilterPlace& place);

}  // namespace harness
