// diffusePaths through the suite table: paths, profiles, constants and
// parameters decoded from the fuzzer's bytes. Coordinates and distances may
// be anything (NaN and infinities included); anchorCount always matches the
// paths' segments, as the record makes the caller promise.
//
// The call scales the falloff values by 1/max and back by max in single
// precision, which is exact only when both are powers of two. So an input
// either draws every distance from powers of two (and zero), and then the
// values must come back bit for bit, or draws any value at all, and then a
// value must come back bit for bit or at least finite where it was finite.
#include "FuzzSession.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int kMaxSegments = 300;

PathSegment anySegment(FuzzedDataProvider& data) {
    PathSegment segment{};
    const float scale = data.ConsumeBool() ? 100.0f : 1e6f;
    segment.anchor = {fuzz::anyFloat(data, scale), fuzz::anyFloat(data, scale)};
    if (data.ConsumeBool()) {
        segment.inHandle = {fuzz::anyFloat(data, scale), fuzz::anyFloat(data, scale)};
        segment.outHandle = {fuzz::anyFloat(data, scale), fuzz::anyFloat(data, scale)};
    } else {
        segment.inHandle = segment.outHandle = segment.anchor;
    }
    return segment;
}

struct Distances {
    bool exact;   // powers of two and zero only
    float scale;  // otherwise, the size of most values
    float next(FuzzedDataProvider& data) const {
        if (!exact) return fuzz::anyFloat(data, scale);
        if (data.ConsumeIntegralInRange<int>(0, 7) == 0) return 0.0f;
        return std::ldexp(data.ConsumeBool() ? 1.0f : -1.0f, data.ConsumeIntegralInRange<int>(-20, 20));
    }
};

// One quantity: a constant, or an array of one entry per segment.
void anyQuantity(FuzzedDataProvider& data, int segments, const Distances& draw, int32_t& isProfile,
                 ProfileQuantity& quantity, std::vector<AnchorValues>& entries) {
    if (data.ConsumeBool()) {
        isProfile = 0;
        quantity.constant = draw.next(data);
        return;
    }
    isProfile = 1;
    entries.resize(static_cast<std::size_t>(segments));
    for (AnchorValues& entry : entries) entry = {draw.next(data), draw.next(data), draw.next(data)};
    quantity.profile = entries.data();
}

// The values of one quantity, constant or entries, as floats.
std::vector<float> valuesOf(int32_t isProfile, const ProfileQuantity& quantity,
                            const std::vector<AnchorValues>& entries) {
    if (!isProfile) return {quantity.constant};
    std::vector<float> values;
    for (const AnchorValues& entry : entries) {
        values.insert(values.end(), {entry.first, entry.second, entry.third});
    }
    return values;
}

void checkRestored(const std::vector<float>& before, const std::vector<float>& after, bool exact) {
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (std::memcmp(&before[i], &after[i], sizeof(float)) == 0) continue;
        fuzz::require(!exact, "a falloff value not restored bit for bit");
        fuzz::require(!std::isfinite(before[i]) || std::isfinite(after[i]),
                      "a finite falloff value restored as infinite or not a number");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    harness::Host& host = fuzz::host();
    const SorvelSuite& suite = fuzz::client().suite();
    harness::Document& document = host.document();
    const std::size_t artsBefore = document.artCount();

    std::vector<ArtHandle> paths;
    int segments = 0;
    const int pathCount = data.ConsumeIntegralInRange<int>(1, 4);
    for (int p = 0; p < pathCount && segments < kMaxSegments; ++p) {
        const int n = data.ConsumeIntegralInRange<int>(1, kMaxSegments - segments);
        std::vector<PathSegment> path;
        for (int s = 0; s < n; ++s) path.push_back(anySegment(data));
        segments += n;
        paths.push_back(document.addPath(std::move(path), data.ConsumeBool()));
    }

    SorvelParams params = fuzz::anyParams(data);
    PathProfiles profiles;
    std::memset(&profiles, 0, sizeof profiles);
    profiles.anchorCount = static_cast<int16_t>(segments);
    std::vector<AnchorValues> a, b, v;
    const Distances distances{data.ConsumeBool(), data.ConsumeBool() ? 50.0f : 1e9f};
    anyQuantity(data, segments, distances, profiles.falloffAIsProfile, profiles.falloffA, a);
    anyQuantity(data, segments, distances, profiles.falloffBIsProfile, profiles.falloffB, b);
    anyQuantity(data, segments, Distances{false, 2.0f}, profiles.pathValueIsProfile,
                profiles.pathValue, v);
    profiles.falloffFieldOnly = data.ConsumeBool();
    profiles.spreadPathValue = data.ConsumeBool();

    const PathProfiles record = profiles;
    const std::vector<float> aBefore = valuesOf(profiles.falloffAIsProfile, profiles.falloffA, a);
    const std::vector<float> bBefore = valuesOf(profiles.falloffBIsProfile, profiles.falloffB, b);
    const std::vector<AnchorValues> vBefore = v;

    ArtHandle result = fuzz::kSentinel;
    host.setAllocationBudget(fuzz::kBlockBudget, kNoMemory);
    const ResultCode answer =
        suite.diffusePaths(paths.data(), static_cast<int32_t>(paths.size()), &params, &profiles,
                           nullptr, nullptr, &result);
    host.clearAllocationBudget();
    fuzz::checkAnswer(answer, result, false);

    // The record's flags, count and array pointers never change; the constants
    // are checked with the arrays' entries.
    PathProfiles flagsOnly = profiles, recordFlagsOnly = record;
    if (!profiles.falloffAIsProfile) flagsOnly.falloffA = recordFlagsOnly.falloffA = {};
    if (!profiles.falloffBIsProfile) flagsOnly.falloffB = recordFlagsOnly.falloffB = {};
    fuzz::require(std::memcmp(&flagsOnly, &recordFlagsOnly, sizeof flagsOnly) == 0,
                  "the profiles record changed");
    checkRestored(aBefore, valuesOf(profiles.falloffAIsProfile, profiles.falloffA, a),
                  distances.exact);
    checkRestored(bBefore, valuesOf(profiles.falloffBIsProfile, profiles.falloffB, b),
                  distances.exact);
    fuzz::require(v.empty() || std::memcmp(v.data(), vBefore.data(), v.size() * sizeof(AnchorValues)) == 0,
                  "the path values changed");

    for (ArtHandle path : paths) document.removeArt(path);
    fuzz::checkNothingLeft(artsBefore);
    fuzz::checkNextCall();
    fuzz::forgetRecords();
    return 0;
}
