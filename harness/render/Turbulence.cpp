/*
 * Computes seeded gradient noise and sums octaves of it for one channel at one point. The
 * constructor turns the seed into a shuffled lattice and a table of unit gradients per channel;
 * noise and sum only read them, so the same seed and point give the same value. sum chooses the
 * frequencies and, for a stitched tile, the wrap limits, then calls noise once per octave with
 * coordinates and limits doubled in step.
 */
#include "render/Turbulence.h"

#include <cmath>

namespace harness {

namespace {

constexpr int kMask = 0xff;
// Added to coordinates in noise and to the wrap limits in sum; the two must agree, or stitching
// wraps at the wrong cell.
constexpr int kPerlinN = 0x1000;

// The generator of the filter effects module: x' = 16807 x mod (2^31 - 1),
// by Schrage's method so that nothing overflows 32 bits.
constexpr int64_t kRandM = 2147483647, kRandA = 16807, kRandQ = 127773, kRandR = 2836;

int64_t firstSeed(double seed) {
    // The seed is truncated toward zero, then brought into 1 … m - 1.
    int64_t s =
        std::isfinite(seed) ? static_cast<int64_t>(std::fmax(-1e15, std::fmin(1e15, std::trunc(seed)))) : 0;
    // Zero becomes 1 and -5 becomes 6; a state of 0 would make nextRandom return the same value
    // for ever.
    if (s <= 0) s = -(s % (kRandM - 1)) + 1;
    if (s > kRandM - 1) s = kRandM - 1;
    return s;
}

int64_t nextRandom(int64_t s) {
    int64_t r = kRandA * (s % kRandQ) - kRandR * (s / kRandQ);
    // For s = 127773 the difference is 0 - 2836, and adding kRandM gives 2147480811, which is
    // 16807 × 127773.
    if (r <= 0) r += kRandM;
    return r;
}

double sCurve(double t) { return t * t * (3 - 2 * t); }
double lerp(double t, double a, double b) { return a + t * (b - a); }

}  // namespace

// One random stream feeds all the gradients, channel by channel, and then the shuffle, so any
// change in the order or number of draws changes the noise of every seed.
TurbulenceNoise::TurbulenceNoise(double seedValue) {
    int64_t seed = firstSeed(seedValue);
    int i = 0;
    for (auto& channel : gradients_) {
        for (i = 0; i < kSize; ++i) {
            lattice_[static_cast<std::size_t>(i)] = i;
            auto& g = channel[static_cast<std::size_t>(i)];
            for (double& component : g) {
                seed = nextRandom(seed);
                component = static_cast<double>(seed % (kSize + kSize) - kSize) / kSize;
            }
            const double length = std::sqrt(g[0] * g[0] + g[1] * g[1]);
            if (length > 0) g[0] /= length, g[1] /= length;
        }
    }
    // i is still kSize from the last loop above, so this swaps entries kSize - 1 down to 1, each
    // with a random one, and the lattice stays a permutation.
    while (--i) {
        const int32_t k = lattice_[static_cast<std::size_t>(i)];
        seed = nextRandom(seed);
        const auto j = static_cast<std::size_t>(seed % kSize);
        lattice_[static_cast<std::size_t>(i)] = lattice_[j];
        lattice_[j] = k;
    }
    // The repeated entries let noise add a masked coordinate to a lattice value without masking
    // the sum again. k must ascend, since the last two copies read entries written at the start of
    // this loop.
    for (std::size_t k = 0; k < kSize + 2; ++k) {
        lattice_[kSize + k] = lattice_[k];
        for (auto& channel : gradients_) channel[kSize + k] = channel[k];
    }
}

double TurbulenceNoise::noise(int channel, double x, double y, const Stitch* stitch) const {
    // Far out the lattice repeats anyway; the clamp keeps the casts defined.
    constexpr double kFar = 4503599627370496.0;  // 2^52
    // The shift makes the cast below round down for coordinates from -4096 up: -0.25 becomes
    // 4095.75, cell 4095 with fraction 0.75.
    const double tx = std::fmax(-kFar, std::fmin(kFar, x + kPerlinN));
    const double ty = std::fmax(-kFar, std::fmin(kFar, y + kPerlinN));
    if (!(tx == tx) || !(ty == ty)) return 0;  // not a number
    int64_t bx0 = static_cast<int64_t>(tx), by0 = static_cast<int64_t>(ty);
    int64_t bx1 = bx0 + 1, by1 = by0 + 1;
    const double rx0 = tx - static_cast<double>(bx0), rx1 = rx0 - 1;
    const double ry0 = ty - static_cast<double>(by0), ry1 = ry0 - 1;
    if (stitch) {
        // Lattice points past the tile wrap to its start.
        if (bx0 >= stitch->wrapX) bx0 -= stitch->width;
        if (bx1 >= stitch->wrapX) bx1 -= stitch->width;
        if (by0 >= stitch->wrapY) by0 -= stitch->height;
        if (by1 >= stitch->wrapY) by1 -= stitch->height;
    }
    // Masking has to follow the wrap, which compares unmasked cell numbers.
    bx0 &= kMask, bx1 &= kMask, by0 &= kMask, by1 &= kMask;
    const auto& g = gradients_[static_cast<std::size_t>(channel)];
    auto at = [this](int64_t k) { return static_cast<std::size_t>(lattice_[static_cast<std::size_t>(k)]); };
    const std::size_t i = at(bx0), j = at(bx1);
    const auto& g00 = g[at(static_cast<int64_t>(i) + by0)];
    const auto& g10 = g[at(static_cast<int64_t>(j) + by0)];
    const auto& g01 = g[at(static_cast<int64_t>(i) + by1)];
    const auto& g11 = g[at(static_cast<int64_t>(j) + by1)];
    const double sx = sCurve(rx0), sy = sCurve(ry0);
    const double a = lerp(sx, rx0 * g00[0] + ry0 * g00[1], rx1 * g10[0] + ry0 * g10[1]);
    const double b = lerp(sx, rx0 * g01[0] + ry1 * g01[1], rx1 * g11[0] + ry1 * g11[1]);
    return lerp(sy, a, b);
}

double TurbulenceNoise::sum(int channel, double x, double y, const Turbulence& t) const {
    double fx = t.baseFrequencyX, fy = t.baseFrequencyY;
    Stitch stitch;
    const Stitch* stitching = nullptr;
    if (t.stitch && t.tileWidth > 0 && t.tileHeight > 0) {
        // The frequencies nearest (by ratio) that fit a whole number of
        // lattice cells in the tile, so that its edges meet.
        auto fitted = [](double f, double side) {
            // A zero frequency would give 0 / 0 below. With side 100 and f 0.025, low is 0.02 and
            // high 0.03; the ratios 1.25 and 1.2 choose 0.03. A low of 0 gives an infinite ratio,
            // so high is taken.
            if (f == 0) return f;
            const double low = std::floor(side * f) / side, high = std::ceil(side * f) / side;
            return f / low < high / f ? low : high;
        };
        fx = fitted(fx, t.tileWidth), fy = fitted(fy, t.tileHeight);
        auto whole = [](double v) { return static_cast<int64_t>(std::fmax(-1e9, std::fmin(1e9, v))); };
        stitch.width = whole(t.tileWidth * fx + 0.5);
        stitch.wrapX = whole(t.tileX * fx + kPerlinN + static_cast<double>(stitch.width));
        stitch.height = whole(t.tileHeight * fy + 0.5);
        stitch.wrapY = whole(t.tileY * fy + kPerlinN + static_cast<double>(stitch.height));
        stitching = &stitch;
    }
    double total = 0, ratio = 1;
    double vx = x * fx, vy = y * fy;
    const int32_t octaves = t.octaves < kMaxTurbulenceOctaves ? t.octaves : kMaxTurbulenceOctaves;
    for (int32_t octave = 0; octave < octaves; ++octave) {
        const double n = noise(channel, vx, vy, stitching);
        // Without fractalNoise each octave adds its absolute value, so the total is never
        // negative; no octaves give 0.
        total += (t.fractalNoise ? n : std::fabs(n)) / ratio;
        vx *= 2, vy *= 2, ratio *= 2;
        // A 3-cell tile at x = 0 starts with wrapX 4099; the next octave has width 6 and wrapX
        // 4102, again 4096 plus the width.
        if (stitching) {
            // Subtracting the lattice offset before doubling and adding it
            // after comes to subtracting it once.
            stitch.width *= 2, stitch.wrapX = 2 * stitch.wrapX - kPerlinN;
            stitch.height *= 2, stitch.wrapY = 2 * stitch.wrapY - kPerlinN;
        }
    }
    return total;
}

}  // namespace harness
