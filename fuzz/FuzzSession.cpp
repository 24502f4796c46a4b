#include "FuzzSession.h"

#include "client/PathBuilders.h"
#include "loader/ModuleLoader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fuzz {

const ArtHandle kSentinel = reinterpret_cast<ArtHandle>(uintptr_t{0x5EE});

harness::Host& host() {
    static harness::Host* theHost = new harness::Host;  // lives as long as the process
    return *theHost;
}

harness::SorvelClient& client() {
    static harness::SorvelClient* theClient =
        new harness::SorvelClient(host(), harness::executableFolder() + "Sorvel.ztp");
    return *theClient;
}

void fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

float anyFloat(FuzzedDataProvider& data, float scale) {
    switch (data.ConsumeIntegralInRange<int>(0, 7)) {
    case 0: {
        const uint32_t bits = data.ConsumeIntegral<uint32_t>();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    case 1: return data.ConsumeFloatingPoint<float>();
    default: return data.ConsumeFloatingPointInRange<float>(-scale, scale);
    }
}

SorvelParams anyParams(FuzzedDataProvider& data) {
    const SorvelSuite& suite = client().suite();
    SorvelParams params;
    std::memset(&params, 0, sizeof params);
    const float resolution = data.ConsumeBool() ? 1.0f : anyFloat(data, 4.0f);
    switch (data.ConsumeIntegralInRange<int>(0, 2)) {
    case 0: suite.setFeatherDefaults(&params, anyFloat(data, 30.0f), resolution, anyFloat(data, 1.0f)); break;
    case 1: suite.setColorDefaults(&params, anyFloat(data, 30.0f), resolution); break;
    default: suite.setFalloffDefaults(&params, resolution); break;
    }
    if (data.ConsumeBool()) params.falloffDistance = anyFloat(data, 100.0f);
    if (data.ConsumeBool()) params.featherAmount = anyFloat(data, 1.0f);
    if (data.ConsumeBool()) params.flags = data.ConsumeIntegral<uint16_t>();
    if (data.ConsumeBool()) params.maxDepth = data.ConsumeIntegral<int16_t>();
    if (data.ConsumeBool()) params.iterations = data.ConsumeIntegral<int16_t>();
    if (params.iterations > kMaxIterations) params.iterations = kMaxIterations;
    return params;
}

void checkAnswer(ResultCode answer, ArtHandle result, bool mayReturnAtOnce) {
    harness::Document& document = host().document();
    if (answer != 0) {
        require(result == nullptr, "a failure code with a result that is not null");
        return;
    }
    if (result == kSentinel) {
        require(mayReturnAtOnce, "success without a result");
        return;
    }
    const harness::RasterArt* raster = document.rasterArt(result);
    require(raster != nullptr, "success whose result is not a raster art");
    require(raster->width() > 0 && raster->height() > 0, "a raster art without pixels");
    require(!raster->planes.empty(), "a raster art without planes");
    for (const std::vector<uint8_t>& plane : raster->planes) {
        require(plane.size() == static_cast<std::size_t>(raster->width()) * raster->height(),
                "a plane that does not hold exactly the raster's pixels");
    }
    document.removeArt(result);
}

void checkNothingLeft(std::size_t artsBefore) {
    require(host().leakReport().empty(), "a block left live");
    require(host().document().artCount() == artsBefore, "an art left behind");
    require(host().document().artSetCount() == 0, "an art set left behind");
}

void checkNextCall() {
    harness::Document& document = host().document();
    const ArtHandle line = harness::addPolyline(document, {{0, 0}, {8, 0}});
    SorvelParams params;
    client().suite().setFalloffDefaults(&params, 1.0f);
    params.iterations = 4;
    PathProfiles profiles{};
    profiles.falloffA.constant = profiles.falloffB.constant = 2.0f;
    profiles.pathValue.constant = 1.0f;
    ArtHandle made = nullptr;
    const ResultCode answer =
        client().suite().diffusePaths(&line, 1, &params, &profiles, nullptr, nullptr, &made);
    require(answer == 0 && document.rasterArt(made) != nullptr, "the next call failed");
    document.removeArt(made);
    document.removeArt(line);
}

void forgetRecords() {
    harness::Host& h = host();
    h.clearCallLog();
    h.clearSuiteLog();
    h.blocks().clearAllocationLabels();
    h.clearAlerts();
    h.clearNotifiers();
    h.clearProgressReports();
    h.clearAboutBoxes();
}

}  // namespace fuzz
