// feTurbulence's noise: seeds as the filter effects module brings them into
// its generator's range, sums in their ranges, tiles that repeat without a
// seam when stitched, and octaves past any visible one not summed.
#include "render/Turbulence.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

harness::Turbulence noiseOf(bool fractal, double frequency, int32_t octaves) {
    harness::Turbulence t;
    t.fractalNoise = fractal;
    t.baseFrequencyX = t.baseFrequencyY = frequency;
    t.octaves = octaves;
    return t;
}

// Whether two noises agree at every point of a grid over (0, 0) … (100, 100).
bool agree(const harness::TurbulenceNoise& a, const harness::TurbulenceNoise& b,
           const harness::Turbulence& t) {
    for (double x = 0.5; x < 100; x += 7.3) {
        for (double y = 0.5; y < 100; y += 5.1) {
            for (int c = 0; c < 4; ++c) {
                if (a.sum(c, x, y, t) != b.sum(c, x, y, t)) return false;
            }
        }
    }
    return true;
}

}  // namespace

TEST(Turbulence, SeedsAreTruncatedAndBroughtIntoTheGeneratorsRange) {
    const harness::Turbulence t = noiseOf(false, 0.05, 2);
    struct Case {
        double seed, same, other;
    } cases[] = {
        {2.9, 2, 3},                            // toward zero
        {-7.8, -7, -8}, {0, 1, 2},              // 0 and below: 1 - seed
        {-1, 2, 1},     {1e12, 2147483646, 7},  // past the range: its top
    };
    for (const Case& c : cases) {
        const harness::TurbulenceNoise noise(c.seed);
        EXPECT_TRUE(agree(noise, harness::TurbulenceNoise(c.same), t)) << c.seed;
        EXPECT_FALSE(agree(noise, harness::TurbulenceNoise(c.other), t)) << c.seed;
    }
}

TEST(Turbulence, SumsLieInTheirRangesAndVaryOverThePlane) {
    const harness::TurbulenceNoise noise(4);
    for (bool fractal : {false, true}) {
        const harness::Turbulence t = noiseOf(fractal, 0.04, 4);
        double least = INFINITY, most = -INFINITY;
        for (double x = 0; x < 200; x += 1.7) {
            for (double y = 0; y < 200; y += 2.3) {
                const double v = noise.sum(0, x, y, t);
                least = std::fmin(least, v), most = std::fmax(most, v);
            }
        }
        EXPECT_GE(least, fractal ? -1.0 : 0.0) << fractal;
        EXPECT_LE(most, 1.0) << fractal;
        EXPECT_GT(most - least, 0.5) << fractal << ": noise, not a constant";
        if (fractal) {
            EXPECT_LT(least, -0.2) << "fractal noise keeps its sign";
        }
    }
    // On the lattice's points gradient noise is 0.
    EXPECT_EQ(noise.sum(1, 50, 100, noiseOf(true, 0.02, 1)), 0.0);
}

TEST(Turbulence, AStitchedTileRepeatsWithoutASeam) {
    const harness::TurbulenceNoise noise(11);
    struct Case {
        double tileX, tileY, width, height, frequency;
        int32_t octaves;
    } cases[] = {
        {0, 0, 100, 60, 0.05, 1},
        {20, 10, 80, 50, 0.047, 3},  // a frequency that fits no whole number of cells
        {-30, 5, 45, 45, 0.11, 4},
    };
    for (const Case& c : cases) {
        harness::Turbulence t = noiseOf(true, c.frequency, c.octaves);
        t.tileX = c.tileX, t.tileY = c.tileY, t.tileWidth = c.width, t.tileHeight = c.height;
        for (bool stitched : {true, false}) {
            t.stitch = stitched;
            // Along each edge, the noise just inside it is the noise at the
            // opposite edge: laid side by side, tiles meet without a seam.
            constexpr double kInside = 1e-9;
            double worst = 0;
            for (double k = 0.05; k < 1; k += 0.1) {
                const double x = c.tileX + k * c.width, y = c.tileY + k * c.height;
                const double right = c.tileX + c.width - kInside, bottom = c.tileY + c.height - kInside;
                worst = std::fmax(worst, std::fabs(noise.sum(2, right, y, t) - noise.sum(2, c.tileX, y, t)));
                worst = std::fmax(worst, std::fabs(noise.sum(2, x, bottom, t) - noise.sum(2, x, c.tileY, t)));
            }
            if (stitched) {
                EXPECT_LT(worst, 1e-6) << c.tileX << " " << c.width;
            } else {
                EXPECT_GT(worst, 0.05) << c.tileX << " " << c.width;
            }
        }
    }
}

TEST(Turbulence, OctavesPastTheLastVisibleOneAreNotSummed) {
    // A billion octaves come to what 24 give, within half a colour step.
    const harness::TurbulenceNoise noise(1);
    for (bool fractal : {false, true}) {
        const harness::Turbulence many = noiseOf(fractal, 0.05, 1000000000);
        const harness::Turbulence enough = noiseOf(fractal, 0.05, 24);
        for (double x : {3.0, 41.5, 97.25}) {
            EXPECT_NEAR(noise.sum(0, x, x / 2, many), noise.sum(0, x, x / 2, enough), 0.5 / 255) << x;
        }
    }
    // Octaves that still show are summed.
    for (int32_t octaves = 1; octaves < 9; ++octaves) {
        EXPECT_NE(noise.sum(0, 3.3, 1.1, noiseOf(false, 0.05, octaves)),
                  noise.sum(0, 3.3, 1.1, noiseOf(false, 0.05, octaves + 1)))
            << octaves;
    }
    EXPECT_EQ(noise.sum(0, 3.3, 1.1, noiseOf(false, 0.05, 0)), 0.0) << "no octave, no noise";
}
