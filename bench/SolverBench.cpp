// The solver's hot path and whole solves, on grids with a realistic mask:
// lines and blobs of fixed cells, about a tenth of the grid.
#include "BenchHost.h"
#include "service/Defaults.h"
#include "solver/Relaxation.h"
#include "solver/Solver.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

struct Lcg {
    uint32_t state;
    uint32_t next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
};

// Fixes lines (about 4 % of the cells) and round blobs (about 6 %) with
// values in [0, ValueOne]; leaves every other cell unfixed at 0.
void paintMask(ValueGrid& grid, uint32_t seed) {
    Lcg random{seed};
    const int32_t w = grid.width, h = grid.rows();
    for (int32_t k = 0; k < grid.cellCount; ++k) {
        grid.values[k] = 0;
        grid.flags[k] = 0;
    }
    auto fix = [&](int32_t x, int32_t y, int32_t value) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        grid.values[y * w + x] = value;
        grid.flags[y * w + x] = kFixedFlag;
    };
    // Slanted lines two cells thick, one per 50 rows.
    for (int32_t line = 0; line < h / 50 + 1; ++line) {
        const int32_t y0 = static_cast<int32_t>(random.next() % h);
        const int32_t value = static_cast<int32_t>(random.next() % ValueOne);
        for (int32_t x = 0; x < w; ++x) {
            fix(x, (y0 + x / 4) % h, value);
            fix(x, (y0 + x / 4 + 1) % h, value);
        }
    }
    // Blobs of radius h / 40 until about 6 % of the grid is covered.
    const int32_t radius = h / 40 > 2 ? h / 40 : 2;
    const int64_t blobs = int64_t{grid.cellCount} * 6 / 100 / (3 * radius * radius) + 1;
    for (int64_t b = 0; b < blobs; ++b) {
        const int32_t cx = static_cast<int32_t>(random.next() % w), cy = static_cast<int32_t>(random.next() % h);
        const int32_t value = static_cast<int32_t>(random.next() % ValueOne);
        for (int32_t y = -radius; y <= radius; ++y)
            for (int32_t x = -radius; x <= radius; ++x)
                if (x * x + y * y <= radius * radius) fix(cx + x, cy + y, value);
    }
    grid.markEdges();
}

double fixedShare(const ValueGrid& grid) {
    int64_t fixed = 0;
    for (int32_t k = 0; k < grid.cellCount; ++k) fixed += grid.flags[k] & kFixedFlag;
    return double(fixed) / grid.cellCount;
}

// A side x side grid with values and flags from the host, not yet painted.
ValueGrid squareGrid(int64_t side) {
    ValueGrid grid;
    grid.setSize(static_cast<int32_t>(side), static_cast<int32_t>(side));
    grid.allocateValues(false);
    grid.allocateFlags(false);
    return grid;
}

// One sweep over the whole grid, alternating direction as the solver does.
void BM_RelaxSweep(benchmark::State& state) {
    BenchHost bench;
    ValueGrid grid = squareGrid(state.range(0));
    paintMask(grid, 7u);
    const int32_t weightTerm = static_cast<int32_t>(0.0356 * ValueOne);
    bool forward = true;
    for (auto _ : state) {
        relaxSweep(grid, weightTerm, forward);
        forward = !forward;
        benchmark::ClobberMemory();
    }
    state.counters["fixed_share"] = fixedShare(grid);
    // Seconds per cell update: shown with an SI prefix (n = nanoseconds).
    state.counters["time_per_cell"] = benchmark::Counter(double(grid.cellCount),
                                                         benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
    grid.freeAll();
}
BENCHMARK(BM_RelaxSweep)->Arg(256)->Arg(1024)->Arg(4096)->Unit(benchmark::kMicrosecond);

// Reports cells per second and the peak of host memory held during the solve
// as a ratio to the bytes of level 0's planes.
template <class Solve>
void runWholeSolve(benchmark::State& state, Solve&& solve) {
    BenchHost bench;
    ValueGrid grid = squareGrid(state.range(0));
    const double level0Bytes = double(bench.host.liveBytes());
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        paintMask(grid, 11u);
        bench.host.resetPeak();
        state.ResumeTiming();
        solve(grid);
        const double held = double(bench.host.peakBytes());
        if (held > peak) peak = held;
    }
    state.counters["cells_per_s"] = benchmark::Counter(double(grid.cellCount), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_over_level0"] = peak / level0Bytes;
    grid.freeAll();
}

void BM_SolveWithParamsFeather(benchmark::State& state) {
    SorvelParams params{};
    setFeatherDefaults(&params, 3.0f, 1.0f, 0.25f);
    runWholeSolve(state, [&](ValueGrid& grid) {
        ProgressMeter meter{0, 0, 0, 1};
        estimateWork(grid, meter, params.iterations, params.maxDepth);
        meter.counting = 0;
        benchmark::DoNotOptimize(solveWithParams(grid, params, meter));
    });
}
BENCHMARK(BM_SolveWithParamsFeather)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

void BM_SolveWithSettingsFiveSweeps(benchmark::State& state) {
    SolveSettings settings;
    settings.weight = 0.0;
    settings.iterations = 5;
    settings.maxDepth = -1;
    runWholeSolve(state, [&](ValueGrid& grid) { benchmark::DoNotOptimize(solveWithSettings(grid, settings)); });
}
BENCHMARK(BM_SolveWithSettingsFiveSweeps)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
