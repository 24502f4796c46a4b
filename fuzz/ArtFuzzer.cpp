// diffuseArt through the suite table: filled artwork, placement, reference,
// resolution and parameters decoded from the fuzzer's bytes.
#include "FuzzSession.h"

#include "client/PathBuilders.h"

#include <vector>

namespace {

constexpr int kMaxArts = 6;
// The host's memory for one call, rasters included: a smaller raster than the
// path target's, since every curve of a scribbled shape crosses it as often
// as it likes and each crossing costs the host's rasterizer a cell a pixel.
constexpr std::size_t kArtBudget = 1u << 20;

harness::Rgb anyFill(FuzzedDataProvider& data) {
    return {data.ConsumeIntegral<uint8_t>(), data.ConsumeIntegral<uint8_t>(),
            data.ConsumeIntegral<uint8_t>()};
}

ArtHandle anyArt(FuzzedDataProvider& data, harness::Document& document) {
    const float scale = data.ConsumeBool() ? 100.0f : 1e6f;
    const PathPoint centre{fuzz::anyFloat(data, scale), fuzz::anyFloat(data, scale)};
    switch (data.ConsumeIntegralInRange<int>(0, 2)) {
    case 0:
        return harness::addEllipse(document, centre, fuzz::anyFloat(data, scale),
                                   fuzz::anyFloat(data, scale), anyFill(data));
    case 1:
        return harness::addStar(document, centre, fuzz::anyFloat(data, scale),
                                fuzz::anyFloat(data, scale),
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    const SorvelSuite& suite = fuzz::client().suite();
    harness::Document& document = fuzz::host().document();
    const std::size_t artsBefore = document.artCount();

    std::vector<ArtHandle> arts(data.ConsumeIntegralInRange<std::size_t>(1, kMaxArts));
    for (ArtHandle& art : arts) art = anyArt(data, document);
    const SorvelParams params = fuzz::anyParams(data);
    const uint16_t placement = data.ConsumeIntegral<uint16_t>();
    const ArtHandle reference =
        data.ConsumeBool() ? arts[data.ConsumeIntegralInRange<std::size_t>(0, arts.size() - 1)]
                           : nullptr;

    ArtHandle result = fuzz::kSentinel;
    fuzz::host().setAllocationBudget(kArtBudget, kNoMemory);
    const ResultCode answer = suite.diffuseArt(arts.data(), static_cast<int32_t>(arts.size()),
                                               &params, placement, reference, &result);
    fuzz::host().clearAllocationBudget();
    fuzz::checkAnswer(answer, result, false);

    for (ArtHandle art : arts) document.removeArt(art);
    fuzz::checkNothingLeft(artsBefore);
    fuzz::checkNextCall();
    fuzz::forgetRecords();
    return 0;
}
