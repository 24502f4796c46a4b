// diffuseArt through the suite table: filled artwork, placement, reference,
// resolution and parameters decoded from the fuzzer's bytes. Most inputs
// draw within a few dozen units, so the raster stays a few thousand pixels.
//
// As in the path target, a mode byte switches on at most one careless-client
// deviation (null parameters or result, a null array with a count, a
// negative count, handles of the wrong kind, removed or unknown, in the list
// or as the reference, duplicates) or a call from inside the host's progress
// hook; the host may be told to refuse one operation or to cancel.
#include "FuzzSession.h"

#include "client/PathBuilders.h"

#include <memory>
#include <vector>

namespace {

constexpr int kMaxArts = 6;
// The host's memory for one call, rasters included: both renderings, the
// grid and its coarse levels of a raster of some nine hundred pixels. Most
// inputs draw within it; a few in a hundred are refused for memory.
constexpr std::size_t kArtBudget = 8u << 10;

enum class Deviation : uint8_t {
    none,
    nullParams,
    nullResult,
    nullArtArray,
    negativeCount,
    wrongKindArt,
    removedArt,
    unknownArt,
    removedReference,
    unknownReference,
    duplicateArt,
    reentrantCall,
    count
};

Deviation anyDeviation(FuzzedDataProvider& data) {
    const uint8_t mode = data.ConsumeIntegral<uint8_t>();
    if (mode < 192) return Deviation::none;
    return static_cast<Deviation>(1 + mode % (static_cast<int>(Deviation::count) - 1));
}

harness::Rgb anyFill(FuzzedDataProvider& data) {
    return {data.ConsumeIntegral<uint8_t>(), data.ConsumeIntegral<uint8_t>(),
            data.ConsumeIntegral<uint8_t>()};
}

ArtHandle anyArt(FuzzedDataProvider& data, harness::Document& document) {
    const float scales[] = {16.0f, 16.0f, 16.0f, 100.0f, 1e6f};
    const float scale = scales[data.ConsumeIntegralInRange<int>(0, 4)];
    const PathPoint centre{fuzz::anyFloat(data, scale), fuzz::anyFloat(data, scale)};
    switch (data.ConsumeIntegralInRange<int>(0, 2)) {
    case 0:
        return harness::addEllipse(document, centre, fuzz::anyFloat(data, scale), fuzz::anyFloat(data, scale),
                                   anyFill(data));
    case 1:
        return harness::addStar(document, centre, fuzz::anyFloat(data, scale), fuzz::anyFloat(data, scale),
                                data.ConsumeIntegralInRange<int>(0, 12), anyFill(data));
    default: {
        std::vector<PathPoint> points(data.ConsumeIntegralInRange<std::size_t>(1, 24));
        for (PathPoint& point : points) {
            point = {fuzz::anyFloat(data, scale), fuzz::anyFloat(data, scale)};
        }
        const bool closed = data.ConsumeBool();
        return harness::addSmoothPath(document, points, closed, anyFill(data));
    }
    }
}

}  // namespace

// The module is loaded before the first input, so that the fuzzer counts its
// coverage from the start and no input pays for the load.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::client();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    const SorvelSuite& suite = fuzz::client().suite();
    harness::Document& document = fuzz::host().document();
    const std::size_t artsBefore = document.artCount();
    const int basicBefore = fuzz::basicBlocks();
    const Deviation deviation = anyDeviation(data);

    std::vector<ArtHandle> arts(data.ConsumeIntegralInRange<std::size_t>(1, kMaxArts));
    for (ArtHandle& art : arts) art = anyArt(data, document);
    std::vector<ArtHandle> owned = arts;  // removed by the target afterwards
    const SorvelParams params = fuzz::anyParams(data);
    const uint16_t placement = data.ConsumeIntegral<uint16_t>();
    ArtHandle reference =
        data.ConsumeBool() ? arts[data.ConsumeIntegralInRange<std::size_t>(0, arts.size() - 1)] : nullptr;
    auto pick = [&] { return data.ConsumeIntegralInRange<std::size_t>(0, arts.size() - 1); };
    switch (deviation) {
    case Deviation::wrongKindArt: {
        const ArtHandle raster = fuzz::wrongKindArt();
        owned.push_back(raster);
        arts[pick()] = raster;
        break;
    }
    case Deviation::removedArt: arts[pick()] = fuzz::removedArt(); break;
    case Deviation::unknownArt: arts[pick()] = fuzz::unknownArt(); break;
    case Deviation::removedReference: reference = fuzz::removedArt(); break;
    case Deviation::unknownReference: reference = fuzz::unknownArt(); break;
    case Deviation::duplicateArt:
        arts.insert(arts.begin() + static_cast<std::ptrdiff_t>(pick()), arts[pick()]);
        break;
    default: break;
    }
    const ArtHandle* list = deviation == Deviation::nullArtArray ? nullptr : arts.data();
    int32_t count = static_cast<int32_t>(arts.size());
    if (deviation == Deviation::negativeCount) count = -data.ConsumeIntegralInRange<int32_t>(1, 5);

    ArtHandle result = fuzz::kSentinel;
    fuzz::planTrouble(data);
    fuzz::host().setAllocationBudget(fuzz::rarely(data) ? fuzz::kWideBlockBudget : kArtBudget, kNoMemory);
    ResultCode answer;
    {
        std::unique_ptr<fuzz::ReentrantCalls> inner;
        if (deviation == Deviation::reentrantCall) inner = std::make_unique<fuzz::ReentrantCalls>();
        answer =
            suite.diffuseArt(list, count, deviation == Deviation::nullParams ? nullptr : &params, placement,
                             reference, deviation == Deviation::nullResult ? nullptr : &result);
    }
    fuzz::host().clearAllocationBudget();
    fuzz::clearTrouble();
    switch (deviation) {
    case Deviation::nullResult:
        fuzz::require(answer != 0, "a call with no place for its result answered success");
        break;
    case Deviation::nullArtArray:
        // The header's early case: nothing to do.
        fuzz::require(answer == 0 && result == fuzz::kSentinel,
                      "a call with no arts did more than return at once");
        break;
    case Deviation::nullParams:
    case Deviation::removedArt:
    case Deviation::unknownArt:
        fuzz::require(answer != 0, "a careless call answered success");
        [[fallthrough]];
    default: fuzz::checkAnswer(answer, result, false);
    }

    for (ArtHandle art : owned) document.removeArt(art);
    fuzz::checkNothingLeft(artsBefore, basicBefore);
    fuzz::checkNextCall();
    fuzz::forgetRecords();
    return 0;
}
