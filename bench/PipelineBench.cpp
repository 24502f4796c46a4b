// Both pipelines end to end through the built module file, as a client calls
// them: paths or filled shapes in the harness's document, one call of the
// suite per iteration, the raster art removed again. Each scene is sized so
// that its raster is about SIZE x SIZE pixels.
#include "Host.h"
#include "Scenes.h"
#include "client/SorvelClient.h"
#include "loader/ModuleLoader.h"

#include <sorvel/SorvelSuite.h>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_DiffusePaths_CrossingCurves(benchmark::State& state) {
    harness::Host host;
    harness::SorvelClient client(host, harness::executableFolder() + "Sorvel.ztp");
    const std::vector<ArtHandle> paths = crossingCurves(host.document(), static_cast<float>(state.range(0)));
    SorvelParams params{};
    client.suite().setFalloffDefaults(&params, 1.0f);
    PathProfiles profiles = crossingCurvesProfiles();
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
BENCHMARK(BM_DiffusePaths_CrossingCurves)->Arg(512)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

void BM_DiffuseArt_FeatherFilledShapes(benchmark::State& state) {
    harness::Host host;
    harness::SorvelClient client(host, harness::executableFolder() + "Sorvel.ztp");
    const std::vector<ArtHandle> arts = filledShapes(host.document(), static_cast<float>(state.range(0)));
    SorvelParams params{};
    client.suite().setFeatherDefaults(&params, 8, 1, 0.25f);
    for (auto _ : state) {
        ArtHandle art = nullptr;
        if (client.suite().diffuseArt(arts.data(), static_cast<int32_t>(arts.size()), &params, 0, nullptr,
                                      &art) != 0) {
            state.SkipWithError("diffuseArt failed");
            break;
        }
        host.document().removeArt(art);
    }
    state.counters["pixels"] = static_cast<double>(state.range(0)) * static_cast<double>(state.range(0));
}
BENCHMARK(BM_DiffuseArt_FeatherFilledShapes)->Arg(512)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

}  // namespace
