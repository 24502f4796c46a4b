// A soak run: 10,000 calls through the built module file, alternating path
// and art diffusion on small scenes, each raster art removed again. At the
// end the harness must hold as many live blocks, arts, art sets and suites in
// use as at the start, and the resident memory must not have grown past a
// small bound; prints the calls per second and the memory before and after.
// Exit code 0 when all of that holds, 1 otherwise.
#include "Host.h"
#include "HarnessCounts.h"
#include "ResidentMemory.h"
#include "client/PathBuilders.h"
#include "client/SorvelClient.h"
#include "loader/ModuleLoader.h"

#include <sorvel/SorvelSuite.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kCalls = 10000;
// Calls before the first reading, so that the allocator's pools and the
// harness's records have reached their working size.
constexpr int kWarmUpCalls = 200;
constexpr int64_t kGrowthBound = int64_t{1} << 20;

class SoakScenes {
public:
    SoakScenes(harness::Host& host, const SorvelSuite& suite) : host_(host), suite_(suite) {
        harness::Document& document = host.document();
        // Two curves with different distances on their two sides: all three
        // path grids are made, about 90 x 60 cells.
        paths_ = {harness::addSmoothPath(document, {{0, 0}, {20, 18}, {45, 4}, {60, 20}}),
                  harness::addPolyline(document, {{5, 30}, {55, 34}})};
        profiles_.falloffA.constant = 4;
        profiles_.falloffB.constant = 8;
        profiles_.pathValue.constant = 1;
        profiles_.spreadPathValue = 1;
        suite.setFalloffDefaults(&pathParams_, 1);
        // An ellipse and a star through the colour set: three planes of about
        // 40 x 18 pixels, whose work estimate stays below the one that makes
        // the host record progress (the harness keeps every report).
        arts_ = {harness::addEllipse(document, {0, 0}, 12, 8, {200, 60, 30}),
                 harness::addStar(document, {20, 0}, 9, 4, 5, {40, 90, 220})};
        suite.setColorDefaults(&artParams_, 3, 1);
    }

    // Call k of the run: even calls diffuse the paths, odd ones the art.
    bool call(int k) {
        ArtHandle art = nullptr;
        const ResultCode code = k % 2 == 0
                                    ? suite_.diffusePaths(paths_.data(), static_cast<int32_t>(paths_.size()),
                                                          &pathParams_, &profiles_, nullptr, nullptr, &art)
                                    : suite_.diffuseArt(arts_.data(), static_cast<int32_t>(arts_.size()),
                                                        &artParams_, 0, nullptr, &art);
        if (code != 0 || !art) {
            std::fprintf(stderr, "call %d (%s) answered %d\n", k, k % 2 == 0 ? "paths" : "art", code);
            return false;
        }
        host_.document().removeArt(art);
        // The harness records every host call and every block's label; those
        // records grow with the run by design and are let go as it goes.
        host_.clearCallLog();
        host_.blocks().clearAllocationLabels();
        return true;
    }

private:
    harness::Host& host_;
    const SorvelSuite& suite_;
    std::vector<ArtHandle> paths_;
    std::vector<ArtHandle> arts_;
    PathProfiles profiles_{};
    SorvelParams pathParams_{};
    SorvelParams artParams_{};
};

double megabytes(int64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

}  // namespace

int main() {
    harness::Host host;
    harness::SorvelClient client(host, harness::executableFolder() + "Sorvel.ztp");
    SoakScenes scenes(host, client.suite());

    for (int k = 0; k < kWarmUpCalls; ++k) {
        if (!scenes.call(k)) return 1;
    }
    const HarnessCounts before = harnessCountsOf(host);
    const int64_t residentBefore = residentBytes();

    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < kCalls; ++k) {
        if (!scenes.call(k)) return 1;
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

    const HarnessCounts after = harnessCountsOf(host);
    const int64_t residentAfter = residentBytes();
    const int64_t growth = residentAfter - residentBefore;

    std::printf("calls: %d (%d path, %d art) in %.2f s: %.0f calls per second\n", kCalls, kCalls / 2,
                kCalls / 2, elapsed.count(), kCalls / elapsed.count());
    std::printf("resident memory: %.2f MB before, %.2f MB after, grown %.2f MB (bound %.2f MB)\n",
                megabytes(residentBefore), megabytes(residentAfter), megabytes(growth),
                megabytes(kGrowthBound));
    bool held = countsHeld(before, after);
    if (residentBefore == 0 || growth >= kGrowthBound) {
        std::printf("FAILED: resident memory grew past the bound\n");
        held = false;
    }
    return held ? 0 : 1;
}
