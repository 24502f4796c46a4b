#include "solver/Solver.h"

#include "base/Failure.h"
#include "base/Guard.h"
#include "solver/CoarseLevel.h"
#include "solver/Relaxation.h"

#include <cmath>

namespace {

void requireSolvable(const ValueGrid& grid) {
    require(grid.width > 0 && grid.cellCount > 0 && grid.values && grid.flags);
    require(grid.width % 2 == 0 && grid.cellCount % grid.width == 0 && grid.rows() % 2 == 0);
}

// Levels this wide are prolonged band by band by their first sweep, which
// keeps the coarse planes until it has passed: one pass over the level less.
// Narrower levels stay in the cache, where that pass costs little, and the
// band of scratch held beside their coarse planes would raise the solve's
// peak of memory above that of the chain of levels.
constexpr int32_t kStartsInSweepFromWidth = 1024;

// A budget that is negative never reaches 0; it is left as it is so that no
// number of levels can take it past the lowest integer.
int32_t oneLevelDeeper(int32_t depth) { return depth > 0 ? depth - 1 : depth; }

// Both 1-D fills walk the cells in index order, which is the line's order
// whether the grid is one cell wide or one row high.
void fillLine(ValueGrid& grid) {
    int32_t* v = grid.values;
    const uint8_t* flags = grid.flags;
    const int32_t n = grid.cellCount;
    auto fixed = [&](int32_t k) { return (flags[k] & kFixedFlag) != 0; };

    int32_t k = 0;
    while (k < n && !fixed(k)) ++k;
    if (k == n) return;
    for (int32_t j = 0; j < k; ++j) v[j] = v[k];
    for (;;) {
        while (k < n && fixed(k)) ++k;
        if (k == n) return;
        const int32_t before = k - 1;
        int32_t after = k;
        while (after < n && !fixed(after)) ++after;
        if (after == n) {
            for (int32_t j = k; j < n; ++j) v[j] = v[before];
            return;
        }
        const int32_t distance = after - before;
        require(distance >= 2);
        // Single precision with repeated addition: the accumulated rounding is part of the result.
        const float a = static_cast<float>(static_cast<uint32_t>(v[before]));
        const float b = static_cast<float>(static_cast<uint32_t>(v[after]));
        const float step = (b - a) / static_cast<float>(distance);
        float s = a;
        for (int32_t j = k; j < after; ++j) {
            s = s + step;
            v[j] = truncateToValue(s);
        }
        k = after;
    }
}

}  // namespace

int32_t solveWithParams(ValueGrid& grid, const SorvelParams& params, ProgressMeter& meter) {
    const SolveSettings settings = settingsFromParams(params);
    requireSolvable(grid);
    grid.markEdges();
    return solveLevel(grid, settings, meter);
}

int32_t solveWithSettings(ValueGrid& grid, const SolveSettings& settings) {
    ProgressMeter meter{0, 0, 0, 1};
    requireSolvable(grid);
    grid.markEdges();
    return solveLevel(grid, settings, meter);
}

void estimateWork(const ValueGrid& grid, ProgressMeter& meter, int32_t amountPerCell, int32_t depth) {
    if (grid.width <= 1 || grid.rows() <= 1 || depth == 0) return;
    ValueGrid coarse;
    coarse.setSize(grid.width / 2, grid.rows() / 2);
    estimateWork(coarse, meter, amountPerCell, oneLevelDeeper(depth));
    meter.addWork(int64_t{grid.cellCount} * amountPerCell);
}

int32_t solveLevel(ValueGrid& grid, const SolveSettings& settings, ProgressMeter& meter) {
    if (grid.width == 1) {
        fillColumn(grid);
        return 0;
    }
    if (grid.rows() == 1) {
        fillRow(grid);
        return 0;
    }
    // A NaN weight is not below 1, so it makes no coarse level.
    if (std::fabs(settings.weight) < 1.0 && settings.maxDepth != 0) {
        CoarseLevel level = makeCoarseLevel(grid);
        try {
            if (restrict(level)) {
                SolveSettings coarser = settings;
                coarser.maxDepth = oneLevelDeeper(settings.maxDepth);
                coarser.weight = settings.weight * 4.0;
                solveLevel(level.coarse, coarser, meter);
                if (grid.width >= kStartsInSweepFromWidth && !meter.cancelled) {
                    RowStarts starts;
                    starts.give = [](void* context, int32_t first, int32_t end) {
                        prolongRows(*static_cast<CoarseLevel*>(context), first, end);
                    };
                    starts.context = &level;
                    starts.rows = grid.rows();
                    const int32_t done = relax(grid, settings, meter, &starts);
                    releaseCoarse(level);
                    return done;
                }
                prolong(level);
            }
            releaseCoarse(level);
        } catch (...) {
            // Also after a failed release: what the host did not take back is still held.
            releaseQuietly([&] { releaseCoarse(level); });
            throw;
        }
    }
    if (meter.cancelled) return 0;
    return relax(grid, settings, meter);
}

int32_t relax(ValueGrid& grid, const SolveSettings& settings, ProgressMeter& meter) {
    return relax(grid, settings, meter, nullptr);
}

int32_t relax(ValueGrid& grid, const SolveSettings& settings, ProgressMeter& meter, RowStarts* starts) {
    if (settings.iterations <= 0) {
        if (starts) starts->all();
        return 0;
    }
    const double scaled = settings.weight * ValueOne;
    // Every weight the cascade makes is below 4 in magnitude; anything else
    // (or a NaN) has no 32-bit weight term.
    require(std::fabs(scaled) < 2147483648.0);
    const int32_t weightTerm = static_cast<int32_t>(scaled);
    LevelSweeps sweeps(grid, sweepIsaFor(grid), starts);
    for (int32_t i = 0; i < settings.iterations; ++i) {
        sweeps.sweep(weightTerm, i % 2 == 0, i == settings.iterations - 1);
        if (meter.pollCancel()) {
            sweeps.finish();
            return i + 1;
        }
        meter.showProgress();
        meter.addWork(grid.cellCount);
    }
    sweeps.finish();
    return settings.iterations;
}

void fillColumn(ValueGrid& grid) { fillLine(grid); }
void fillRow(ValueGrid& grid) { fillLine(grid); }
