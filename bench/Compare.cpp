// sorvel_compare: the same Laplace problems through the solver and through its
// peers, in one process and one run, single-threaded. Peers: inpainting
// (Telea and Navier-Stokes, radius 3) and a direct sparse solve (supernodal
// Cholesky). Prints one line per result:
//   compare WORKLOAD PEER time_ratio=R rms_lsb=E max_lsb=M
//   sweep SIZE isa=NAME fast_over_plain=R      (and sweep_bias, with a bias plane;
//                                              a level's 7 sweeps as the solver runs them)
//   stream SIZE ns_per_cell=X                 (the floor: one vectorized pass a cell)
//   sweep 4096 over_stream=R, solve 4096 over_stream=R, memory peak_over_level0=P
//   pipeline paths|art SIZE over_stream=R     (one whole call through the module)
//   scaling exponent=X   (the art pipeline end to end, 1024 to 8192 squared)
//   batch art 400 jobs=4 over_jobs1=R   (400 small SVG files through the
//                        command line's batch, -j 1 over -j 4 on four cores)
// Every R is a median time over another median, both sides run alternately:
// 5 runs each, 3 for a peer slower than 10 s. E and M are errors against the
// converged solution in 8-bit steps. `--sweeps` runs the stream, sweep, solve
// and memory lines only; `--pipelines` the stream and pipeline lines only;
// `--scaling` the scaling line only; `--batch` the batch line only. `--hashes` prints, instead of times, a
// hash of the raster each pipeline makes at 512, 1024 and 4096 squared:
//   hash paths|art SIZE fnv1a=H
// so that a change meant to be faster can be shown to leave every byte.
#include "BenchHost.h"
#include "Scenes.h"
#include "client/SorvelClient.h"
#include "loader/ModuleLoader.h"
#include "render/PngExport.h"
#include "Workloads.h"
#include "solver/Relaxation.h"
#include "solver/Solver.h"

#include <Eigen/CholmodSupport>
#include <Eigen/Sparse>
#include <opencv2/core.hpp>
#include <opencv2/photo.hpp>

#include <dlfcn.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsOf(const std::function<void()>& run) {
    const Clock::time_point start = Clock::now();
    run();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The medians of two sides run one after the other, `runs` times: what they
// share of the machine's state (caches, clock, neighbours' load) drifts alike.
// Both sides `runs` times, or 3 when the first side's first run took longer
// than `slow` seconds.
struct Medians {
    double first, second;
    int runs;
    double ratio() const { return first / second; }
};

Medians interleaved(int runs, const std::function<double()>& first, const std::function<double()>& second,
                    double slow = 1e300) {
    std::vector<double> a, b;
    for (int i = 0; i < runs; ++i) {
        a.push_back(first());
        b.push_back(second());
        if (i == 0 && a[0] > slow) runs = 3;
    }
    return {median(a), median(b), runs};
}

// Which library answers the BLAS calls of the direct solve, as the loader
// bound them, and OpenBLAS's own description where it is the one.
void printBlas() {
    void* gemm = dlsym(RTLD_DEFAULT, "dgemm_");
    Dl_info info{};
    const char* file = gemm && dladdr(gemm, &info) && info.dli_fname ? info.dli_fname : "none";
    char resolved[4096];
    if (realpath(file, resolved)) file = resolved;
    using ConfigFn = char* (*)();
    auto config = reinterpret_cast<ConfigFn>(dlsym(RTLD_DEFAULT, "openblas_get_config"));
    std::printf("# blas: %s (%s)\n", file, config ? config() : "not OpenBLAS");
}

// Compare - Stream
// ================

// The floor of any sweep: one pass that reads a value and a flag and writes
// the value back, 9 bytes a cell as a sweep moves them, vectorized. The
// clones let the loader pick the widest vectors the processor has.
__attribute__((target_clones("avx2", "default"))) void streamOnce(int32_t* __restrict v,
                                                                  const uint8_t* __restrict f, int32_t n) {
    for (int32_t k = 0; k < n; ++k) {
        const int32_t keep = -int32_t(f[k] & kFixedFlag);
        v[k] = (v[k] & keep) | (((v[k] >> 1) + 1) & ~keep);
    }
}

// Its own planes, so that a pass leaves the grids it is compared with alone;
// about 2 % of the cells fixed.
class Stream {
public:
    explicit Stream(int32_t side) : values_(std::size_t(side) * side, 0), flags_(values_.size(), 0) {
        for (std::size_t k = 0; k < flags_.size(); k += 50) flags_[k] = kFixedFlag;
        once();
    }
    int32_t cells() const { return static_cast<int32_t>(values_.size()); }
    double once() {
        return secondsOf([&] { streamOnce(values_.data(), flags_.data(), cells()); });
    }

private:
    std::vector<int32_t> values_;
    std::vector<uint8_t> flags_;
};

// The cost of a pass a cell, printed once for each size.
void printStream(int32_t side) {
    Stream stream(side);
    std::vector<double> times;
    for (int i = 0; i < 9; ++i) times.push_back(stream.once());
    std::printf("stream %d ns_per_cell=%.3f\n", side, median(times) * 1e9 / stream.cells());
    std::fflush(stdout);
}

SolveSettings defaultSettings(int32_t iterations = 7) {
    SolveSettings settings;
    settings.weight = 0.0;
    settings.iterations = iterations;
    settings.maxDepth = -1;
    return settings;
}

// A result in [0, 1] per cell.
using Field = std::vector<double>;

struct Error {
    double rms, max;
};

Error errorOf(const Field& result, const Field& converged) {
    double sum = 0, worst = 0;
    for (std::size_t k = 0; k < result.size(); ++k) {
        const double e = std::fabs(result[k] - converged[k]) * 255.0;
        sum += e * e;
        worst = std::max(worst, e);
    }
    return {std::sqrt(sum / result.size()), worst};
}

Field fieldOf(const ValueGrid& grid) {
    Field field(grid.cellCount);
    for (int32_t k = 0; k < grid.cellCount; ++k) field[k] = double(grid.values[k]) / ValueOne;
    return field;
}

// Compare - Peers
// ===============

// The fixed cells as an 8-bit picture (value >> 21, as the art pipeline reads
// pixels) and the cells to fill as the mask.
struct InpaintInput {
    cv::Mat picture, mask;
};

InpaintInput inpaintInput(const ValueGrid& grid) {
    const int side = grid.width;
    InpaintInput input{cv::Mat(side, side, CV_8UC1), cv::Mat(side, side, CV_8UC1)};
    for (int32_t k = 0; k < grid.cellCount; ++k) {
        const bool fixed = grid.flags[k] & kFixedFlag;
        input.picture.data[k] = fixed ? static_cast<uint8_t>(grid.values[k] >> 21) : 0;
        input.mask.data[k] = fixed ? 0 : 255;
    }
    return input;
}

Field inpaint(const InpaintInput& input, int method) {
    cv::Mat out;
    cv::inpaint(input.picture, input.mask, out, 3.0, method);
    Field field(out.total());
    for (std::size_t k = 0; k < field.size(); ++k) field[k] = out.data[k] / 255.0;
    return field;
}

// The same problem as a linear system over the unfixed cells: each holds the
// mean of the neighbours it has (zero flux across the border), fixed cells
// are the given data.
Field directSolve(const ValueGrid& grid) {
    const int32_t w = grid.width, h = grid.rows(), n = grid.cellCount;
    std::vector<int32_t> index(n, -1);
    int32_t unknowns = 0;
    for (int32_t k = 0; k < n; ++k)
        if (!(grid.flags[k] & kFixedFlag)) index[k] = unknowns++;
    std::vector<Eigen::Triplet<double>> entries;
    entries.reserve(std::size_t(unknowns) * 5);
    Eigen::VectorXd rhs = Eigen::VectorXd::Zero(unknowns);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const int32_t k = y * w + x, i = index[k];
            if (i < 0) continue;
            int degree = 0;
            auto neighbour = [&](int32_t nx, int32_t ny) {
                if (nx < 0 || ny < 0 || nx >= w || ny >= h) return;
                ++degree;
                const int32_t m = ny * w + nx;
                if (index[m] >= 0)
                    entries.emplace_back(i, index[m], -1.0);
                else
                    rhs[i] += double(grid.values[m]) / ValueOne;
            };
            neighbour(x - 1, y);
            neighbour(x + 1, y);
            neighbour(x, y - 1);
            neighbour(x, y + 1);
            entries.emplace_back(i, i, double(degree));
        }
    Eigen::SparseMatrix<double> matrix(unknowns, unknowns);
    matrix.setFromTriplets(entries.begin(), entries.end());
    Eigen::CholmodSupernodalLLT<Eigen::SparseMatrix<double>> cholesky(matrix);
    if (cholesky.info() != Eigen::Success) {
        std::fprintf(stderr, "sorvel_compare: the direct solve failed\n");
        std::exit(1);
    }
    const Eigen::VectorXd solution = cholesky.solve(rhs);
    Field field(n);
    for (int32_t k = 0; k < n; ++k)
        field[k] = index[k] >= 0 ? solution[index[k]] : double(grid.values[k]) / ValueOne;
    return field;
}

// Compare - Runs
// ==============

struct Peer {
    const char* name;
    int maxSide;
    std::function<Field(const ValueGrid&)> run;
};

void compareWorkload(const Workload& workload, int32_t side) {
    ValueGrid grid = squareGrid(side);
    auto solveOnce = [&] {
        workload.paint(grid, 5u);
        return secondsOf([&] { solveWithSettings(grid, defaultSettings()); });
    };
    const bool withPeers = side <= 1024;
    // The converged solution: the direct solve where it runs, else the
    // solver itself with 200 sweeps a level.
    workload.paint(grid, 5u);
    Field converged;
    if (withPeers) {
        converged = directSolve(grid);
    } else {
        solveWithSettings(grid, defaultSettings(200));
        converged = fieldOf(grid);
    }

    std::vector<double> own;
    for (int i = 0; i < 5; ++i) own.push_back(solveOnce());
    const Field result = fieldOf(grid);
    const Error ownError = errorOf(result, converged);
    const std::string name = std::string(workload.name) + "_" + std::to_string(side);
    std::printf("compare %s sorvel time_ratio=1 rms_lsb=%.3f max_lsb=%.3f\n", name.c_str(), ownError.rms,
                ownError.max);
    // The solve's own median, run after itself: beside a peer it runs after
    // the peer, which leaves the caches to it cold.
    std::printf("# %s sorvel alone: %.4f s, %zu runs\n", name.c_str(), median(own), own.size());
    std::fflush(stdout);
    if (!withPeers) {
        grid.freeAll();
        return;
    }
    workload.paint(grid, 5u);
    const InpaintInput input = inpaintInput(grid);
    const Peer peers[] = {
        {"opencv_telea", 1024, [&](const ValueGrid&) { return inpaint(input, cv::INPAINT_TELEA); }},
        {"opencv_ns", 1024, [&](const ValueGrid&) { return inpaint(input, cv::INPAINT_NS); }},
        {"cholmod", 1024, [&](const ValueGrid& g) { return directSolve(g); }},
    };
    for (const Peer& peer : peers) {
        Field field;
        auto theirs = [&] {
            workload.paint(grid, 5u);
            return secondsOf([&] { field = peer.run(grid); });
        };
        const Medians m = interleaved(5, theirs, solveOnce, 10.0);
        const Error error = errorOf(field, converged);
        std::printf("compare %s %s time_ratio=%.1f rms_lsb=%.3f max_lsb=%.3f\n", name.c_str(), peer.name,
                    m.ratio(), error.rms, error.max);
        std::printf("# %s %s: %.4f s, sorvel %.4f s, %d runs each\n", name.c_str(), peer.name, m.first,
                    m.second, m.runs);
        std::fflush(stdout);
    }
    grid.freeAll();
}

// The seven sweeps of one level as the solver runs them, a sweep's share,
// against another side, run alternately `runs` times each, from the state
// the first sweeps of a solve leave.
constexpr int32_t kLevelSweeps = 7;

Medians levelAgainst(ValueGrid& grid, SweepIsa isa, int32_t weightTerm, int runs,
                     const std::function<double()>& other) {
    auto once = [&] {
        return secondsOf([&] { relaxLevelWith(isa, grid, weightTerm, kLevelSweeps); }) / kLevelSweeps;
    };
    return interleaved(runs, once, other);
}

void compareSweeps(BenchHost& bench) {
    for (bool bias : {false, true})
        for (int32_t side : {256, 1024, 4096}) {
            ValueGrid grid = squareGrid(side, bias);
            if (bias)
                paintFalloffWithBias(grid, grid.bias, 3u);
            else
                paintTwoSidedCurves(grid, 3u);
            const int32_t weightTerm = static_cast<int32_t>((bias ? kFalloffWeight : 0.0) * ValueOne);
            const int runs = side >= 4096 ? 5 : side >= 1024 ? 15 : 101;
            for (int i = 0; i < 2; ++i) relaxSweepReference(grid, weightTerm, i % 2 == 0);
            for (SweepIsa isa : kSweepIsas) {
                if (isa == SweepIsa::plain || !sweepIsaSupported(isa)) continue;
                const Medians m = levelAgainst(grid, isa, weightTerm, runs, [&] {
                    return secondsOf(
                               [&] { relaxLevelWith(SweepIsa::plain, grid, weightTerm, kLevelSweeps); }) /
                           kLevelSweeps;
                });
                std::printf("%s %d isa=%s fast_over_plain=%.2f\n", bias ? "sweep_bias" : "sweep", side,
                            sweepIsaName(isa), 1.0 / m.ratio());
            }
            if (side == 4096 && !bias) {
                Stream stream(side);
                const Medians m =
                    levelAgainst(grid, sweepIsaFor(grid), weightTerm, runs, [&] { return stream.once(); });
                std::printf("sweep 4096 over_stream=%.2f\n", m.ratio());
            }
            std::fflush(stdout);
            grid.freeAll();
        }

    ValueGrid grid = squareGrid(4096);
    const double level0 = double(bench.host.liveBytes());
    Stream stream(4096);
    double peak = 0;
    const Medians m = interleaved(
        5,
        [&] {
            paintTwoSidedCurves(grid, 3u);
            bench.host.resetPeak();
            const double seconds = secondsOf([&] { solveWithSettings(grid, defaultSettings()); });
            peak = std::max(peak, double(bench.host.peakBytes()));
            return seconds;
        },
        [&] { return stream.once(); });
    std::printf("solve 4096 over_stream=%.1f\n", m.ratio());
    std::printf("memory peak_over_level0=%.3f\n", peak / level0);
    grid.freeAll();
}

// Compare - Pipelines
// ===================

// A whole call of either pipeline through the module file, as
// sorvel_bench's pipeline benchmarks make it, against passes of its size.
void comparePipelines() {
    harness::Host host;
    harness::SorvelClient client(host, harness::executableFolder() + "Sorvel.ztp");
    harness::Document& document = host.document();
    for (int32_t side : {1024, 4096}) {
        Stream stream(side);
        auto callOnce = [&](const std::function<int32_t(ArtHandle*)>& call) {
            ArtHandle art = nullptr;
            const double seconds = secondsOf([&] {
                if (call(&art) != 0) {
                    std::fprintf(stderr, "sorvel_compare: a pipeline failed at %d\n", side);
                    std::exit(1);
                }
            });
            document.removeArt(art);
            return seconds;
        };

        const std::vector<ArtHandle> paths = crossingCurves(document, static_cast<float>(side));
        SorvelParams pathParams{};
        client.suite().setFalloffDefaults(&pathParams, 1.0f);
        PathProfiles profiles = crossingCurvesProfiles();
        const Medians pathRuns = interleaved(
            5,
            [&] {
                return callOnce([&](ArtHandle* art) {
                    return client.suite().diffusePaths(paths.data(), static_cast<int32_t>(paths.size()),
                                                       &pathParams, &profiles, nullptr, nullptr, art);
                });
            },
            [&] { return stream.once(); });
        std::printf("pipeline paths %d over_stream=%.1f\n", side, pathRuns.ratio());
        std::printf("# pipeline paths %d: %.4f s\n", side, pathRuns.first);
        for (ArtHandle art : paths) document.removeArt(art);

        const std::vector<ArtHandle> arts = filledShapes(document, static_cast<float>(side));
        SorvelParams artParams{};
        client.suite().setFeatherDefaults(&artParams, 8, 1, 0.25f);
        const Medians artRuns = interleaved(
            5,
            [&] {
                return callOnce([&](ArtHandle* art) {
                    return client.suite().diffuseArt(arts.data(), static_cast<int32_t>(arts.size()),
                                                     &artParams, 0, nullptr, art);
                });
            },
            [&] { return stream.once(); });
        std::printf("pipeline art %d over_stream=%.1f\n", side, artRuns.ratio());
        std::printf("# pipeline art %d: %.4f s\n", side, artRuns.first);
        for (ArtHandle art : arts) document.removeArt(art);
        std::fflush(stdout);
    }
}

// Compare - Hashes
// ================

uint64_t fnv1a(const std::vector<uint8_t>& bytes, uint64_t hash = 14695981039346656037ull) {
    for (uint8_t b : bytes) hash = (hash ^ b) * 1099511628211ull;
    return hash;
}

// Both pipelines' rasters as the document shows them, at each size, the
// scenes and parameters of comparePipelines.
void printPipelineHashes() {
    harness::Host host;
    harness::SorvelClient client(host, harness::executableFolder() + "Sorvel.ztp");
    harness::Document& document = host.document();
    auto print = [&](const char* pipeline, int32_t side, ResultCode code, ArtHandle art) {
        if (code != 0) {
            std::fprintf(stderr, "sorvel_compare: the %s pipeline failed at %d\n", pipeline, side);
            std::exit(1);
        }
        const harness::Picture picture = harness::orientedPixels(document, art);
        std::printf("hash %s %d %dx%dx%d fnv1a=%016llx\n", pipeline, side, picture.width, picture.height,
                    picture.channels, static_cast<unsigned long long>(fnv1a(picture.bytes)));
        std::fflush(stdout);
        document.removeArt(art);
    };
    for (int32_t side : {512, 1024, 4096}) {
        const std::vector<ArtHandle> paths = crossingCurves(document, static_cast<float>(side));
        SorvelParams pathParams{};
        client.suite().setFalloffDefaults(&pathParams, 1.0f);
        PathProfiles profiles = crossingCurvesProfiles();
        ArtHandle art = nullptr;
        ResultCode code = client.suite().diffusePaths(paths.data(), static_cast<int32_t>(paths.size()),
                                                      &pathParams, &profiles, nullptr, nullptr, &art);
        print("paths", side, code, art);
        for (ArtHandle path : paths) document.removeArt(path);

        const std::vector<ArtHandle> arts = filledShapes(document, static_cast<float>(side));
        for (bool color : {false, true}) {
            SorvelParams artParams{};
            if (color)
                client.suite().setColorDefaults(&artParams, 8, 1);
            else
                client.suite().setFeatherDefaults(&artParams, 8, 1, 0.25f);
            art = nullptr;
            code = client.suite().diffuseArt(arts.data(), static_cast<int32_t>(arts.size()), &artParams, 0,
                                             nullptr, &art);
            print(color ? "art-color" : "art", side, code, art);
        }
        for (ArtHandle shape : arts) document.removeArt(shape);
    }
}

// The art pipeline through the module file, from 1024 to 8192 squared: the
// slope of log time over log cells, fitted by least squares.
void measureArtScaling() {
    harness::Host host;
    harness::SorvelClient client(host, harness::executableFolder() + "Sorvel.ztp");
    SorvelParams params{};
    client.suite().setFeatherDefaults(&params, 8, 1, 0.25f);
    std::vector<double> x, y;
    for (int32_t side : {1024, 2048, 4096, 8192}) {
        const std::vector<ArtHandle> arts = filledShapes(host.document(), static_cast<float>(side));
        std::vector<double> times;
        for (int run = 0; run < (side <= 2048 ? 7 : 3); ++run) {
            ArtHandle art = nullptr;
            times.push_back(secondsOf([&] {
                if (client.suite().diffuseArt(arts.data(), static_cast<int32_t>(arts.size()), &params, 0,
                                              nullptr, &art) != 0) {
                    std::fprintf(stderr, "sorvel_compare: diffuseArt failed at %d\n", side);
                    std::exit(1);
                }
            }));
            host.document().removeArt(art);
        }
        for (ArtHandle art : arts) host.document().removeArt(art);
        x.push_back(std::log(double(side) * side));
        y.push_back(std::log(median(times)));
        std::printf("# art pipeline %d: %.3f s\n", side, median(times));
    }
    const double n = double(x.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t k = 0; k < x.size(); ++k) sx += x[k], sy += y[k], sxx += x[k] * x[k], sxy += x[k] * y[k];
    std::printf("scaling exponent=%.3f\n", (n * sxy - sx * sy) / (n * sxx - sx * sx));
}

// Compare - Batches
// =================

// Small scenes of the kind icon sets hold: a 72-point square with a
// background, a few filled shapes and a stroked curve, each file its own.
std::string smallScene(int n) {
    auto colour = [](uint32_t k) {
        char text[8];
        std::snprintf(text, sizeof text, "#%06x", (k * 2654435761u) & 0xffffffu);
        return std::string(text);
    };
    std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"72\" height=\"72\" viewBox=\"0 0 72 72\">\n";
    svg += "<rect x=\"4\" y=\"4\" width=\"64\" height=\"64\" rx=\"12\" fill=\"" + colour(n) + "\"/>\n";
    for (int k = 0; k < 3; ++k) {
        const int x = 14 + (n * 7 + k * 17) % 40, y = 14 + (n * 11 + k * 23) % 40, r = 5 + (n + k) % 9;
        svg += "<circle cx=\"" + std::to_string(x) + "\" cy=\"" + std::to_string(y) + "\" r=\"" +
               std::to_string(r) + "\" fill=\"" + colour(n * 3 + k + 1) + "\"/>\n";
    }
    svg += "<path d=\"M12 " + std::to_string(50 + n % 10) + " C 24 30, 48 " + std::to_string(70 - n % 20) +
           ", 60 40\" fill=\"none\" stroke=\"" + colour(n + 7) + "\" stroke-width=\"3\"/>\n</svg>\n";
    return svg;
}

// The cores a batch runs on: the first this process may use and the next
// three the machine has, so that a run pinned to one core still measures
// four.
std::vector<int> batchCores() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    int first = 0;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &allowed)) {
                first = c;
                break;
            }
    const long online = std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
    std::vector<int> cores;
    for (int k = 0; k < 4; ++k) cores.push_back(static_cast<int>((first + k) % online));
    return cores;
}

struct BatchRun {
    double seconds, user, system;
};

// One run of `sorvel art` over every scene into `folder`, on `cores` cores.
BatchRun runBatch(const std::vector<std::string>& scenes, const std::string& folder, int jobs,
                  const std::vector<int>& cores) {
    std::vector<std::string> arguments = {harness::executableFolder() + "sorvel",
                                          "art",
                                          "--preset",
                                          "color",
                                          "--resolution",
                                          "4",
                                          "--quiet",
                                          "-j",
                                          std::to_string(jobs),
                                          "-o",
                                          folder + "/"};
    arguments.insert(arguments.end(), scenes.begin(), scenes.end());
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int k = 0; k < jobs && k < static_cast<int>(cores.size()); ++k) CPU_SET(cores[k], &set);
        sched_setaffinity(0, sizeof set, &set);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "sorvel_compare: the batch of %zu scenes failed\n", scenes.size());
        std::exit(1);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    auto time = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec * 1e-6; };
    return {seconds, time(usage.ru_utime), time(usage.ru_stime)};
}

// 400 small scenes through the command line's batch with -j 1 on one core
// and with -j 4 on four, alternately, 5 runs each: the speed-up.
void compareBatches() {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("sorvel_compare_batch_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "out");
    std::vector<std::string> scenes;
    for (int n = 0; n < 400; ++n) {
        const std::filesystem::path file = folder / ("icon" + std::to_string(n) + ".svg");
        std::ofstream(file) << smallScene(n);
        scenes.push_back(file.string());
    }
    const std::vector<int> cores = batchCores();
    const std::string out = (folder / "out").string();
    std::vector<BatchRun> one, four;
    runBatch(scenes, out, 4, cores);  // the files and the module into the page cache
    const Medians m = interleaved(
        5,
        [&] {
            one.push_back(runBatch(scenes, out, 1, cores));
            return one.back().seconds;
        },
        [&] {
            four.push_back(runBatch(scenes, out, 4, cores));
            return four.back().seconds;
        });
    std::printf("batch art 400 jobs=4 over_jobs1=%.2f\n", m.ratio());
    auto note = [](const char* what, const std::vector<BatchRun>& runs, double median) {
        double user = 0, system = 0;
        for (const BatchRun& r : runs) user += r.user, system += r.system;
        std::printf("# batch art 400 %s: %.3f s, %.2f ms a file; user %.3f s, system %.3f s a run\n", what,
                    median, median * 1e3 / 400, user / runs.size(), system / runs.size());
    };
    note("jobs=1", one, m.first);
    note("jobs=4", four, m.second);
    std::fflush(stdout);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace

int main(int argc, char** argv) {
    // Single-threaded peers: the linear algebra reads its thread count when
    // it loads, so the program starts itself again with it set.
    if (!std::getenv("OPENBLAS_NUM_THREADS")) {
        setenv("OPENBLAS_NUM_THREADS", "1", 1);
        setenv("OMP_NUM_THREADS", "1", 1);
        execv("/proc/self/exe", argv);
    }
    cv::setNumThreads(1);
    const std::string only = argc > 1 ? argv[1] : "";
    if (only == "--hashes") {
        printPipelineHashes();
        return 0;
    }
    if (only == "--batch") {
        compareBatches();
        return 0;
    }
    if (only == "--scaling") {
        measureArtScaling();
        return 0;
    }
    for (int32_t side : {1024, 4096}) printStream(side);
    if (only == "--pipelines") {
        comparePipelines();
        return 0;
    }
    const bool sweepsOnly = only == "--sweeps";
    {
        BenchHost bench;
        std::printf("# isa chosen: %s\n", sweepIsaName(chosenSweepIsa()));
        printBlas();
        compareSweeps(bench);
        if (sweepsOnly) return 0;
        for (int32_t side : {512, 1024, 2048, 4096})
            for (const Workload& workload : kWorkloads) compareWorkload(workload, side);
    }
    // One host at a time: the module gets a host of its own.
    comparePipelines();
    measureArtScaling();
    compareBatches();
    return 0;
}
