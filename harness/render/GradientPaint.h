// What a paint puts on each pixel: a solid colour with its alpha, or a
// gradient's colour looked up per pixel. Inside the rasterizer only.
#pragma once

#include "document/Artwork.h"
#include "document/PathGeometry.h"
#include "render/Rasterizer.h"

#include <cstdint>
#include <vector>

namespace harness {

// A straight (not premultiplied) colour, its gray and its alpha, 0 … 255.
struct Shade {
    uint8_t rgb[3];
    uint8_t gray;
    uint8_t alpha;
};

// A fraction 0 … 1 as a byte, rounded; anything above 0 is at least 1, so
// that a faint paint still touches the pixels it covers. Not a number is 0.
uint8_t unitByte(double fraction);

class PaintSource {
public:
    // `geometry`: the painted art's tight bounds (for bounding-box units).
    PaintSource(const Paint& paint, const PathBox& geometry, const PixelFrame& frame);

    // False for a paint that puts nothing anywhere.
    bool paints() const { return paints_; }
    // The shade at the centre of the pixel in column x, row y.
    Shade at(int32_t x, int32_t y) const;
    // A solid paint has one shade everywhere, flatShade().
    bool flat() const { return !gradient_; }
    const Shade& flatShade() const { return flat_; }

private:
    double offsetAt(double x, double y) const;

    static constexpr int kTableSize = 1024;

    bool paints_ = false;
    bool gradient_ = false;
    Shade flat_{};
    std::vector<Shade> table_;                // kTableSize shades, offset k / (kTableSize − 1)
    Gradient geometry_;                       // the gradient's own coordinates (focal point held inside)
    double inverse_[6] = {1, 0, 0, 1, 0, 0};  // pixel centre → gradient space
};

}  // namespace harness
