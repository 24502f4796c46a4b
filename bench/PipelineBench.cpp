// Both pipelines end to end through the built module file, as a client calls
// them: paths or filled shapes in the harness's document, one call of the
// suite per iteration, the raster art removed again. Each scene is sized so
// that its raster is about SIZE x SIZE pixels.
#include "Host.h"
#include "client/PathBuilders.h"
#include "client/SorvelClient.h"
#include "loader/ModuleLoader.h"

#include <sorvel/SorvelSuite.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Curves crossing the square, with falloffs of 8 and 24 units on their two
// sides: the grid covers the square and a margin of 1.2 x 24 around it.
std::vector<ArtHandle> crossingCurves(harness::Document& document, float side) {
    const float inner = side - 2 * 1.2f * 24;
    std::vector<ArtHandle> paths;
    for (int k = 0; k < 6; ++k) {
        std::vector<PathPoint> points;
        for (int j = 0; j <= 8; ++j) {
            const float t = j / 8.0f;
            const float wave = 0.5f + 0.4f * static_cast<float>(std::sin(2 * kPi * (t * 1.5 + k / 6.0)));
            points.push_back(k % 2 ? PathPoint{t * inner, wave * inner} : PathPoint{wave * inner, t * inner});
        }
        paths.push_back(harness::addSmoothPath(document, points));
    }
    return paths;
}

void BM_DiffusePaths_CrossingCurves(benchmark::State& state) {
    harness::Host host;
    harness::SorvelClient client(host, harness::executableFolder() + "Sorvel.ztp");
    const std::vector<ArtHandle> paths = crossingCurves(host.document(), static_cast<float>(state.range(0)));
    SorvelParams params{};
    client.suite().setFalloffDefaults(&params, 1.0f);
    PathProfiles profiles{};
    profiles.falloffA.constant = 8;
    profiles.falloffB.constant = 24;
    profiles.pathValue.constant = 1;
    profiles.spreadPathValue = 1;
    for (auto _ : state) {
        ArtHandle art = nullptr;
        if (client.suite().diffusePaths(paths.data(), static_cast<int32_t>(paths.size()), &params, &profiles,
                                        nullptr, nullptr, &art) != 0) {
            state.SkipWithError("diffusePaths failed");
            break;
        }
        host.document().removeArt(art);
    }
    state.counters["pixels"] = static_cast<double>(state.range(0)) * static_cast<double>(state.range(0));
}
BENCHMARK(BM_DiffusePaths_CrossingCurves)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

}  // namespace
