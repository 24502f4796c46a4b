#include "FuzzSession.h"

#include "basic/WBBasicControl.h"
#include "client/PathBuilders.h"
#include "loader/ModuleLoader.h"

#include <iterator>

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

namespace {

using harness::Operation;

// Every operation a call may meet, releases left out (see planTrouble).
constexpr Operation kFaultable[] = {
    Operation::obtainSuite,       Operation::newBlock,          Operation::registerSuite,
    Operation::pinPlugin,         Operation::namePlugin,        Operation::registerNotifier,
    Operation::enterHostContext,  Operation::userCancelled,     Operation::reportProgress,
    Operation::showAlert,         Operation::makeUnicodeString, Operation::lookupIndexedString,
    Operation::showAboutBox,      Operation::hostStringSource,  Operation::createArt,
    Operation::readArtBounds,     Operation::createArtSet,      Operation::loadArtSet,
    Operation::readSegmentCount,  Operation::readSegments,      Operation::readClosed,
    Operation::readArtSetBounds,  Operation::rasterizeArtSet,   Operation::readRasterInfo,
    Operation::writeRasterInfo,   Operation::readRasterMatrix,  Operation::writeRasterMatrix,
    Operation::writeRasterBounds, Operation::readTile,          Operation::writeTile,
    Operation::concatTranslation, Operation::concatScaling,     Operation::WBBasicAllocateBlock,
};

// The module's own codes, a host code it does not know, and odd values.
constexpr ResultCode kFaultCodes[] = {kCant, kNoMemory, fourCharCode("PARM"), fourCharCode("STOP"),
                                      -1,    1,         kMessageNotHandled};

}  // namespace

void planTrouble(FuzzedDataProvider& data) {
    const uint8_t choice = data.ConsumeIntegral<uint8_t>();
    if (choice & 1) {
        const Operation operation =
            kFaultable[data.ConsumeIntegralInRange<std::size_t>(0, std::size(kFaultable) - 1)];
        const int nth = data.ConsumeIntegralInRange<int>(1, 48);
        const ResultCode code =
            kFaultCodes[data.ConsumeIntegralInRange<std::size_t>(0, std::size(kFaultCodes) - 1)];
        host().faults().failCall(operation, nth, code);
    }
    // The host counts polls over its whole life; the cancel comes at the nth from now.
    if (choice & 2) {
        host().cancelAfterPolls(host().cancelPolls() + data.ConsumeIntegralInRange<int>(1, 64));
    }
}

void clearTrouble() {
    host().clearFaults();
    host().cancelAfterPolls(0);
}

ArtHandle wrongKindArt() {
    return host().document().addRaster(2, 2, {std::vector<uint8_t>(4, 128)}, ArtMatrix{1, 0, 0, 1, 0, 0});
}

ArtHandle removedArt() {
    harness::Document& document = host().document();
    const ArtHandle gone = harness::addPolyline(document, {{0, 0}, {4, 4}});
    document.removeArt(gone);
    return gone;
}

ArtHandle unknownArt() { return reinterpret_cast<ArtHandle>(uintptr_t{0xBAD0}); }

namespace {

// The call a careful client makes over one straight line from the origin to
// `end`: falloffs of 2, a value of 1, `iterations` sweeps. The line is added
// for the call and removed after it; the result in `made` is the caller's.
ResultCode plainPathCall(PathPoint end, int16_t iterations, ArtHandle& made) {
    harness::Document& document = host().document();
    const ArtHandle line = harness::addPolyline(document, {{0, 0}, end});
    SorvelParams params;
    client().suite().setFalloffDefaults(&params, 1.0f);
    params.iterations = iterations;
    PathProfiles profiles{};
    profiles.falloffA.constant = profiles.falloffB.constant = 2.0f;
    profiles.pathValue.constant = 1.0f;
    const ResultCode answer =
        client().suite().diffusePaths(&line, 1, &params, &profiles, nullptr, nullptr, &made);
    document.removeArt(line);
    return answer;
}

}  // namespace

ReentrantCalls::ReentrantCalls()
    : hooks_(harness::UserHooks{[this](int32_t, int32_t) { callInside(); },
                                [this] {
                                    callInside();
                                    return false;
                                }}) {}

void ReentrantCalls::callInside() {
    if (called_) return;
    called_ = true;
    harness::Document& document = host().document();
    ArtHandle made = kSentinel;
    if (plainPathCall({6, 2}, 2, made) != 0) {
        require(made == nullptr, "an inner call's failure with a result that is not null");
    } else {
        require(document.rasterArt(made) != nullptr, "an inner call's success without a raster art");
        document.removeArt(made);
    }
}

int basicBlocks() { return WBBasicLiveBlockCount(); }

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

void checkNothingLeft(std::size_t artsBefore, int basicBefore) {
    require(host().leakReport().empty(), "a block left live");
    require(basicBlocks() == basicBefore, "a basic-library block left live");
    require(host().document().artCount() == artsBefore, "an art left behind");
    require(host().document().artSetCount() == 0, "an art set left behind");
}

void checkNextCall() {
    harness::Document& document = host().document();
    ArtHandle made = nullptr;
    const ResultCode answer = plainPathCall({8, 0}, 4, made);
    require(answer == 0 && document.rasterArt(made) != nullptr, "the next call failed");
    document.removeArt(made);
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
