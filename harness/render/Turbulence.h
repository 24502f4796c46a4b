// feTurbulence's noise: the filter effects module's lattice of random
// gradients (its own random number generator, seeded by the primitive's
// seed), summed over octaves as turbulence (of absolute values) or fractal
// noise, optionally stitched so that the tile repeats without seams.
#pragma once

#include "document/Filter.h"

#include <array>
#include <cstdint>

namespace harness {

class TurbulenceNoise {
public:
    explicit TurbulenceNoise(double seed);

    // The sum over octaves of channel `channel` (0 … 3: r, g, b, a) at the
    // user space point (x, y); turbulence sums lie in 0 … about 1, fractal
    // noise sums in about -1 … 1.
    double sum(int channel, double x, double y, const Turbulence& t) const;

private:
    static constexpr int kSize = 0x100;
    std::array<int32_t, kSize + kSize + 2> lattice_{};
    std::array<std::array<std::array<double, 2>, kSize + kSize + 2>, 4> gradients_{};

    struct Stitch {
        int64_t width = 0, height = 0, wrapX = 0, wrapY = 0;
    };
    double noise(int channel, double x, double y, const Stitch* stitch) const;
};

}  // namespace harness
