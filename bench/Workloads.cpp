#include "Workloads.h"

#include "curves/BoundaryWriters.h"
#include "solver/Shaping.h"
#include "solver/Solver.h"

#include <algorithm>
#include <cmath>

namespace {

struct Random {
    uint64_t state;
    uint32_t next() {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return static_cast<uint32_t>(state >> 32);
    }
    double unit() { return next() / 4294967296.0; }
    double in(double low, double high) { return low + (high - low) * unit(); }
};

void clear(ValueGrid& grid) {
    for (int32_t k = 0; k < grid.cellCount; ++k) {
        grid.values[k] = 0;
        grid.flags[k] = 0;
    }
}

}  // namespace

void paintTwoSidedCurves(ValueGrid& grid, uint32_t seed) {
    clear(grid);
    Random random{seed};
    PlacedGrid placed;
    static_cast<ValueGrid&>(placed) = grid;
    const double side = std::min(grid.width, grid.rows());
    // A circle of radius r fixes about 2 x 2 pi r cells; 2 % of the grid needs
    // 0.02 side^2 / (4 pi r) of them.
    const double meanRadius = side / 9.0;
    const int circles = static_cast<int>(0.02 * side * side / (4.0 * M_PI * meanRadius)) + 1;
    for (int i = 0; i < circles; ++i) {
        const double r = random.in(0.5, 1.5) * meanRadius;
        const double cx = random.in(r + 2, grid.width - r - 3), cy = random.in(r + 2, grid.rows() - r - 3);
        const float inside = static_cast<float>(random.unit()), outside = static_cast<float>(random.unit());
        const int chords = static_cast<int>(2 * M_PI * r / 4) + 8;
        for (int j = 0; j < chords; ++j) {
            const double a0 = 2 * M_PI * j / chords, a1 = 2 * M_PI * (j + 1) / chords;
            writeChordTwoSided(placed, float(cx + r * std::cos(a0)), float(cx + r * std::cos(a1)),
                               float(cy + r * std::sin(a0)), float(cy + r * std::sin(a1)), inside, inside,
                               outside, outside);
        }
    }
    grid.markEdges();
}

void paintSparsePoints(ValueGrid& grid, uint32_t seed) {
    clear(grid);
    Random random{seed};
    for (int32_t i = 0; i < grid.cellCount / 1000 + 1; ++i) {
        const int32_t k = static_cast<int32_t>(random.next() % uint32_t(grid.cellCount));
        grid.values[k] = static_cast<int32_t>(random.next() % (ValueOne + 1u));
        grid.flags[k] = kFixedFlag;
    }
    grid.markEdges();
}

void paintArtMask(ValueGrid& grid, uint32_t seed) {
    clear(grid);
    Random random{seed};
    const int32_t w = grid.width, h = grid.rows();
    const double side = std::min(w, h);
    // Discs of mean radius side / 10 until about 13 % of the area is covered.
    const int discs = static_cast<int>(0.13 * side * side / (M_PI * side * side / 100.0) * 1.1) + 1;
    for (int i = 0; i < discs; ++i) {
        const double r = random.in(0.5, 1.3) * side / 10, cx = random.in(0, w), cy = random.in(0, h);
        const double shade0 = random.unit(), shade1 = random.unit();
        for (int32_t y = std::max(0, int32_t(cy - r - 1)); y < std::min(h, int32_t(cy + r + 2)); ++y)
            for (int32_t x = std::max(0, int32_t(cx - r - 1)); x < std::min(w, int32_t(cx + r + 2)); ++x) {
                const double coverage = std::clamp(r + 0.5 - std::hypot(x - cx, y - cy), 0.0, 1.0);
                if (coverage <= 0) continue;
                // An 8-bit pixel over black, as the art pipeline reads it.
                const double shade = shade0 + (shade1 - shade0) * (y - (cy - r)) / (2 * r);
                const int32_t pixel =
                    static_cast<int32_t>(std::lround(255 * coverage * std::clamp(shade, 0.0, 1.0)));
                const int32_t k = y * w + x;
                grid.values[k] = std::max(grid.values[k], pixel << 21);
                grid.flags[k] = kFixedFlag;
            }
    }
    grid.markEdges();
}

void paintFalloffWithBias(ValueGrid& grid, int32_t* bias, uint32_t seed) {
    // The distance field: the curves solved at weight 0, read as distances of
    // up to 20 cells, turned into falloff bias in place.
    paintTwoSidedCurves(grid, seed);
    SolveSettings settings;
    settings.iterations = 7;
    settings.maxDepth = -1;
    // Solved without a bias plane: `bias` holds nothing yet, and a solve reads
    // the bias plane of any grid that has one.
    ValueGrid unbiased = grid;
    unbiased.bias = nullptr;
    solveWithSettings(unbiased, settings);
    ValueGrid distances = grid;
    distances.values = bias;
    for (int32_t k = 0; k < grid.cellCount; ++k) bias[k] = grid.values[k];
    toFalloffBias(distances, 20.0f, false);
    paintTwoSidedCurves(grid, seed + 1);
}

ValueGrid squareGrid(int32_t side, bool withBias) {
    ValueGrid grid;
    grid.setSize(side, side);
    grid.allocateValues(false);
    grid.allocateFlags(false);
    if (withBias) grid.allocateBias(false);
    return grid;
}

double fixedShare(const ValueGrid& grid) {
    int64_t fixed = 0;
    for (int32_t k = 0; k < grid.cellCount; ++k) fixed += grid.flags[k] & kFixedFlag;
    return double(fixed) / grid.cellCount;
}
