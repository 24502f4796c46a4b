// The solver's sweep and whole solves on the grids the pipelines make: fixed
// cells from two-sided curves at weight 0, the same with the falloff weight
// and a bias plane, and the art pipeline's mask. Every sweep runs once per
// instruction set this machine supports, the plain reference included.
#include "BenchHost.h"
#include "Workloads.h"
#include "service/Defaults.h"
#include "solver/CoarseLevel.h"
#include "solver/Relaxation.h"
#include "solver/Solver.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

void setTimePerCell(benchmark::State& state, const ValueGrid& grid, int32_t sweeps = 1) {
    state.counters["fixed_share"] = fixedShare(grid);
    // Seconds per cell update: shown with an SI prefix (n = nanoseconds).
    state.counters["time_per_cell"] =
        benchmark::Counter(double(grid.cellCount) * sweeps,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

struct SweepWorkload {
    const char* name;
    bool bias;
    double weight;
    PaintWorkload paint;  // without bias
};
const SweepWorkload kSweepWorkloads[] = {
    {"curves_weight0", false, 0.0, paintTwoSidedCurves},
    {"falloff_bias", true, kFalloffWeight, nullptr},
    {"art_mask_weight0", false, 0.0, paintArtMask},
};

// The workload's grid in the state the first sweeps of a solve leave, and
// its weight term.
ValueGrid sweptGrid(const SweepWorkload& workload, int32_t side, int32_t& weightTerm) {
    ValueGrid grid = squareGrid(side, workload.bias);
    if (workload.bias) {
        paintFalloffWithBias(grid, grid.bias, 7u);
    } else {
        workload.paint(grid, 7u);
    }
    weightTerm = static_cast<int32_t>(workload.weight * ValueOne);
    for (int i = 0; i < 2; ++i) relaxSweepWith(SweepIsa::plain, grid, weightTerm, i % 2 == 0);
    return grid;
}

// One sweep over the whole grid, alternating direction as the solver does.
void sweepBenchmark(benchmark::State& state, const SweepWorkload& workload, SweepIsa isa) {
    BenchHost bench;
    int32_t weightTerm = 0;
    ValueGrid grid = sweptGrid(workload, static_cast<int32_t>(state.range(0)), weightTerm);
    bool forward = true;
    for (auto _ : state) {
        relaxSweepWith(isa, grid, weightTerm, forward);
        forward = !forward;
        benchmark::ClobberMemory();
    }
    setTimePerCell(state, grid);
    grid.freeAll();
}

// The seven sweeps of one level as the solver runs them: time_per_cell is a
// sweep's share.
constexpr int32_t kLevelSweeps = 7;

void levelBenchmark(benchmark::State& state, const SweepWorkload& workload, SweepIsa isa) {
    BenchHost bench;
    int32_t weightTerm = 0;
    ValueGrid grid = sweptGrid(workload, static_cast<int32_t>(state.range(0)), weightTerm);
    for (auto _ : state) {
        relaxLevelWith(isa, grid, weightTerm, kLevelSweeps);
        benchmark::ClobberMemory();
    }
    setTimePerCell(state, grid, kLevelSweeps);
    grid.freeAll();
}

// Reports cells per second and the peak of host memory held during the solve
// as a ratio to the bytes of level 0's planes.
template <class Solve>
void runWholeSolve(benchmark::State& state, PaintWorkload paint, Solve&& solve) {
    BenchHost bench;
    ValueGrid grid = squareGrid(static_cast<int32_t>(state.range(0)));
    const double level0Bytes = double(bench.host.liveBytes());
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        paint(grid, 11u);
        bench.host.resetPeak();
        state.ResumeTiming();
        solve(grid);
        const double held = double(bench.host.peakBytes());
        if (held > peak) peak = held;
    }
    state.counters["cells_per_s"] =
        benchmark::Counter(double(grid.cellCount), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_over_level0"] = peak / level0Bytes;
    grid.freeAll();
}

// The art pipeline's feather: its default parameters through solveWithParams.
void BM_SolveFeather_ArtMask(benchmark::State& state) {
    SorvelParams params{};
    setFeatherDefaults(&params, 3.0f, 1.0f, 0.25f);
    runWholeSolve(state, paintArtMask, [&](ValueGrid& grid) {
        ProgressMeter meter{0, 0, 0, 1};
        estimateWork(grid, meter, params.iterations, params.maxDepth);
        meter.counting = 0;
        benchmark::DoNotOptimize(solveWithParams(grid, params, meter));
    });
}
BENCHMARK(BM_SolveFeather_ArtMask)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

// The path pipeline's solve at weight 0 with five sweeps and every level.
void BM_SolveWeight0FiveSweeps_Curves(benchmark::State& state) {
    SolveSettings settings;
    settings.weight = 0.0;
    settings.iterations = 5;
    settings.maxDepth = -1;
    runWholeSolve(state, paintTwoSidedCurves,
                  [&](ValueGrid& grid) { benchmark::DoNotOptimize(solveWithSettings(grid, settings)); });
}
BENCHMARK(BM_SolveWeight0FiveSweeps_Curves)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

// The solves sorvel_compare times against its peers: weight 0, seven sweeps
// and every level, on each of its workloads.
void BM_SolveAsCompared(benchmark::State& state, PaintWorkload paint) {
    SolveSettings settings;
    settings.weight = 0.0;
    settings.iterations = 7;
    settings.maxDepth = -1;
    runWholeSolve(state, paint,
                  [&](ValueGrid& grid) { benchmark::DoNotOptimize(solveWithSettings(grid, settings)); });
}
BENCHMARK_CAPTURE(BM_SolveAsCompared, curves, paintTwoSidedCurves)
    ->Arg(1024)
    ->Arg(4096)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SolveAsCompared, points, paintSparsePoints)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SolveAsCompared, art_mask, paintArtMask)->Arg(1024)->Unit(benchmark::kMillisecond);

// Restriction of level 0 to level 1, hole filling included: the first step
// of every solve with more than one level.
void restrictRepeatedly(benchmark::State& state, ValueGrid& grid) {
    CoarseLevel level = makeCoarseLevel(grid);
    for (auto _ : state) {
        benchmark::DoNotOptimize(restrict(level));
        benchmark::ClobberMemory();
    }
    setTimePerCell(state, grid);
    releaseCoarse(level);
    grid.freeAll();
}

void BM_Restrict(benchmark::State& state, PaintWorkload paint) {
    BenchHost bench;
    ValueGrid grid = squareGrid(static_cast<int32_t>(state.range(0)));
    paint(grid, 11u);
    restrictRepeatedly(state, grid);
}
BENCHMARK_CAPTURE(BM_Restrict, curves, paintTwoSidedCurves)
    ->Arg(1024)
    ->Arg(4096)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Restrict, art_mask, paintArtMask)->Arg(1024)->Arg(4096)->Unit(benchmark::kMicrosecond);

// The value field's levels: a bias plane restricted beside the values.
void BM_RestrictWithBias(benchmark::State& state) {
    BenchHost bench;
    ValueGrid grid = squareGrid(static_cast<int32_t>(state.range(0)), true);
    paintFalloffWithBias(grid, grid.bias, 11u);
    restrictRepeatedly(state, grid);
}
BENCHMARK(BM_RestrictWithBias)->Arg(1024)->Arg(4096)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    for (const SweepWorkload& workload : kSweepWorkloads)
        for (SweepIsa isa : kSweepIsas) {
            if (!sweepIsaSupported(isa)) continue;
            const std::string name = std::string("BM_RelaxSweep_") + workload.name + "/" + sweepIsaName(isa);
            benchmark::RegisterBenchmark(name.c_str(), sweepBenchmark, workload, isa)
                ->Arg(256)
                ->Arg(1024)
                ->Arg(4096)
                ->Unit(benchmark::kMicrosecond);
            const std::string level = std::string("BM_RelaxLevel_") + workload.name + "/" + sweepIsaName(isa);
            benchmark::RegisterBenchmark(level.c_str(), levelBenchmark, workload, isa)
                ->Arg(256)
                ->Arg(1024)
                ->Arg(4096)
                ->Unit(benchmark::kMicrosecond);
        }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
