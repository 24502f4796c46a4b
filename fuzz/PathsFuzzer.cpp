// diffusePaths through the suite table: paths, profiles, constants and
// parameters decoded from the fuzzer's bytes. Coordinates and distances may
// be anything (NaN and infinities included); most inputs draw them small, so
// that the grid stays a few thousand cells and the run stays fast.
//
// A mode byte switches on at most one thing a careless client does that the
// header does not allow or barely allows (a null record, a null array with a
// count, handles of the wrong kind, removed or unknown, duplicates, an
// anchorCount that disagrees with the segments, an array flag with a null
// array, a negative anchorCount), or a corner the header allows (paths of
// nearly 32,767 segments, a call from inside the host's progress hook).
// Without a deviation anchorCount matches the paths' segments, as the record
// makes the caller promise. Before the call the host may be told to refuse
// one operation or to cancel (FuzzSession.h).
//
// The call scales the falloff values by 1/max and back by max in single
// precision, which is exact only when both are powers of two. So an input
// either draws every distance from powers of two (and zero), and then the
// values must come back bit for bit, or draws any value at all, and then a
// value must come back bit for bit or at least finite where it was finite.
#include "FuzzSession.h"
#include "Repeats.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Segments of all paths together, long paths aside: enough for every join and
// profile walk, few enough that stepping them stays a small part of a call.
constexpr int kMaxSegments = 40;
// The longest path the record's 16-bit counts can describe.
constexpr int kMostSegments = 32767;

enum class Deviation : uint8_t {
    none,
    nullParams,
    nullProfiles,
    nullResult,
    nullPathArray,
    wrongKindHandle,
    removedHandle,
    unknownHandle,
    duplicateHandle,
    countDisagrees,
    flagWithoutArray,
    negativeCount,
    negativePathCount,
    longPaths,
    reentrantCall,
    count
};

// Most inputs follow the rules; a quarter of the mode byte's values choose a
// deviation. Long paths cost a call some 30,000 segment walks, a hundred
// times a plain input, so one value in 256 chooses them.
Deviation anyDeviation(FuzzedDataProvider& data) {
    const uint8_t mode = data.ConsumeIntegral<uint8_t>();
    if (mode == 191) return Deviation::longPaths;
    if (mode < 192) return Deviation::none;
    Deviation deviation = static_cast<Deviation>(1 + mode % (static_cast<int>(Deviation::count) - 1));
    return deviation == Deviation::longPaths ? Deviation::reentrantCall : deviation;
}

PathSegment anySegment(FuzzedDataProvider& data, float scale) {
    PathSegment segment{};
    segment.anchor = {fuzz::anyFloat(data, scale), fuzz::anyFloat(data, scale)};
    switch (data.ConsumeIntegralInRange<int>(0, 2)) {
    case 0: segment.inHandle = segment.outHandle = segment.anchor; break;
    case 1: {  // smooth: the handles on one line through the anchor
        const PathPoint d{fuzz::anyFloat(data, scale), fuzz::anyFloat(data, scale)};
        segment.inHandle = {segment.anchor.x - d.x, segment.anchor.y - d.y};
        segment.outHandle = {segment.anchor.x + d.x, segment.anchor.y + d.y};
        break;
    }
    default:  // free: each handle anywhere
        segment.inHandle = {fuzz::anyFloat(data, scale), fuzz::anyFloat(data, scale)};
        segment.outHandle = {fuzz::anyFloat(data, scale), fuzz::anyFloat(data, scale)};
        break;
    }
    return segment;
}

// An array kept from input to input: its storage only grows, so a long array
// costs no fresh pages and no filling of entries about to be overwritten.
template <class T>
class Kept {
public:
    T* data() { return store_.data(); }
    const T* data() const { return store_.data(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& front() { return store_.front(); }
    void clear() { size_ = 0; }
    void resize(std::size_t n) {
        if (store_.size() < n) store_.resize(n);
        size_ = n;
    }
    void assign(const T* from, std::size_t n) {
        resize(n);
        if (n != 0) std::memcpy(data(), from, n * sizeof(T));
    }

private:
    std::vector<T> store_;
    std::size_t size_ = 0;
};
// A profile array.
using Entries = Kept<AnchorValues>;

// A path of nearly kMostSegments segments from a few decoded ones repeated,
// within a tenth of a unit: long enough for the counts' edges, cheap to decode
// and to step.
std::vector<PathSegment> longPath(FuzzedDataProvider& data) {
    std::vector<PathSegment> pattern(data.ConsumeIntegralInRange<std::size_t>(1, 4));
    for (PathSegment& segment : pattern) segment = anySegment(data, 0.05f);
    const int n = kMostSegments - data.ConsumeIntegralInRange<int>(0, 3);
    return fuzz::repeatedSegments(pattern, static_cast<std::size_t>(n));
}

struct Distances {
    bool exact;   // powers of two and zero only
    float scale;  // otherwise, the size of most values
    float next(FuzzedDataProvider& data) const {
        if (!exact) return fuzz::anyFloat(data, scale);
        if (data.ConsumeIntegralInRange<int>(0, 7) == 0) return 0.0f;
        return std::ldexp(data.ConsumeBool() ? 1.0f : -1.0f, data.ConsumeIntegralInRange<int>(-20, 4));
    }
};

// One quantity: a constant, or an array of one entry per segment.
void anyQuantity(FuzzedDataProvider& data, int segments, const Distances& draw, int32_t& isProfile,
                 ProfileQuantity& quantity, Entries& entries) {
    if (data.ConsumeBool()) {
        isProfile = 0;
        quantity.constant = draw.next(data);
        return;
    }
    isProfile = 1;
    entries.resize(static_cast<std::size_t>(segments));
    // Long arrays repeat a few decoded entries.
    const std::size_t decoded = std::min<std::size_t>(entries.size(), kMaxSegments);
    for (std::size_t k = 0; k < decoded; ++k) {
        entries.data()[k] = AnchorValues{draw.next(data), draw.next(data), draw.next(data)};
    }
    fuzz::repeatToFill(entries, decoded);
    quantity.profile = entries.data();
}

// The values of one quantity, constant or entries, as floats.
void valuesOf(int32_t isProfile, const ProfileQuantity& quantity, const Entries& entries,
              Kept<float>& values) {
    if (!isProfile) {
        values.assign(&quantity.constant, 1);
        return;
    }
    static_assert(sizeof(AnchorValues) == 3 * sizeof(float));
    values.assign(reinterpret_cast<const float*>(entries.data()), entries.size() * 3);
}

// Built without the fuzzer's coverage: tens of thousands of entries that
// rounding may leave different, compared one by one.
__attribute__((no_sanitize("coverage"))) void checkRestored(const Kept<float>& before,
                                                            const Kept<float>& after, bool exact) {
    if (before.empty() || std::memcmp(before.data(), after.data(), before.size() * sizeof(float)) == 0) {
        return;
    }
    for (std::size_t i = 0; i < before.size(); ++i) {
        const float was = before.data()[i], now = after.data()[i];
        if (std::memcmp(&was, &now, sizeof(float)) == 0) continue;
        fuzz::require(!exact, "a falloff value not restored bit for bit");
        fuzz::require(!std::isfinite(was) || std::isfinite(now),
                      "a finite falloff value restored as infinite or not a number");
    }
}

// A deviation that the module must refuse outright, whatever else the input
// holds. A count or flag that no part of this call reads (a constant falloff
// with no field to solve) may pass unnoticed, so those only have to be sound.
bool mustRefuse(Deviation deviation) {
    switch (deviation) {
    case Deviation::nullParams:
    case Deviation::nullProfiles:
    case Deviation::nullResult:
    case Deviation::nullPathArray:
    case Deviation::wrongKindHandle:
    case Deviation::removedHandle:
    case Deviation::unknownHandle: return true;
    default: return false;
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
    harness::Host& host = fuzz::host();
    const SorvelSuite& suite = fuzz::client().suite();
    harness::Document& document = host.document();
    const std::size_t artsBefore = document.artCount();
    const int basicBefore = fuzz::basicBlocks();
    const Deviation deviation = anyDeviation(data);

    // Coordinates mostly within a few dozen units: a grid of a few thousand cells.
    const float scales[] = {16.0f, 16.0f, 16.0f, 100.0f, 1e6f};
    const float scale = scales[data.ConsumeIntegralInRange<int>(0, 4)];
    std::vector<ArtHandle> paths;
    int segments = 0;
    const int pathCount = data.ConsumeIntegralInRange<int>(1, 4);
    const bool longPaths = deviation == Deviation::longPaths;
    // One long path, or in a quarter of those inputs two, past 32,767 in all.
    const int longCount = longPaths ? 1 + (data.ConsumeIntegralInRange<int>(0, 3) == 3) : 0;
    for (int p = 0; p < pathCount && (segments < kMaxSegments || longPaths); ++p) {
        std::vector<PathSegment> path;
        if (p < longCount) {
            path = longPath(data);
        } else {
            const int n =
                data.ConsumeIntegralInRange<int>(1, kMaxSegments - std::min(segments, kMaxSegments - 1));
            for (int s = 0; s < n; ++s) path.push_back(anySegment(data, scale));
        }
        segments += static_cast<int>(path.size());
        paths.push_back(document.addPath(std::move(path), data.ConsumeBool()));
    }
    // Owned by the target, not the call: removed with the paths afterwards.
    std::vector<ArtHandle> owned = paths;
    auto pick = [&] { return data.ConsumeIntegralInRange<std::size_t>(0, paths.size() - 1); };
    switch (deviation) {
    case Deviation::wrongKindHandle: {
        const ArtHandle raster = fuzz::wrongKindArt();
        owned.push_back(raster);
        paths[pick()] = raster;
        break;
    }
    case Deviation::removedHandle: paths[pick()] = fuzz::removedArt(); break;
    case Deviation::unknownHandle: paths[pick()] = fuzz::unknownArt(); break;
    case Deviation::duplicateHandle: {
        const ArtHandle again = paths[pick()];
        paths.insert(paths.begin() + static_cast<std::ptrdiff_t>(pick()), again);
        segments += static_cast<int>(document.pathArt(again)->segments.size());
        break;
    }
    default: break;
    }

    SorvelParams params = fuzz::anyParams(data);
    PathProfiles profiles;
    std::memset(&profiles, 0, sizeof profiles);
    // Past 32,767 in all the count cannot say how many entries there are.
    profiles.anchorCount = static_cast<int16_t>(segments);
    // Kept from input to input: the long paths' arrays would otherwise cost
    // fresh pages on every call.
    static Entries a, b, v;
    a.clear();
    b.clear();
    v.clear();
    const float distanceScales[] = {4.0f, 8.0f, 50.0f, 1e9f};
    const Distances distances{data.ConsumeBool(), distanceScales[data.ConsumeIntegralInRange<int>(0, 3)]};
    anyQuantity(data, segments, distances, profiles.falloffAIsProfile, profiles.falloffA, a);
    anyQuantity(data, segments, distances, profiles.falloffBIsProfile, profiles.falloffB, b);
    anyQuantity(data, segments, Distances{false, 2.0f}, profiles.pathValueIsProfile, profiles.pathValue, v);
    profiles.falloffFieldOnly = data.ConsumeBool();
    profiles.spreadPathValue = data.ConsumeBool();
    switch (deviation) {
    case Deviation::countDisagrees: {
        // The arrays hold what the count says, the paths have other segments.
        // A few off, or near the largest count the record holds.
        const int off = data.ConsumeIntegralInRange<int>(1, 3);
        int count = std::max(1, data.ConsumeBool() ? segments + off : segments - off);
        // Not 0, which an input whose bytes ran out draws.
        if (data.ConsumeIntegralInRange<int>(0, 15) == 15) count = kMostSegments - off + 1;
        profiles.anchorCount = static_cast<int16_t>(count);
        if (!profiles.falloffAIsProfile) {
            profiles.falloffAIsProfile = 1;
            a.resize(1);
            a.front() = AnchorValues{1, 1, 1};
        }
        Entries* arrays[] = {&a, &b, &v};
        ProfileQuantity* quantities[] = {&profiles.falloffA, &profiles.falloffB, &profiles.pathValue};
        for (int k = 0; k < 3; ++k) {
            if (arrays[k]->empty()) continue;
            const std::size_t had = arrays[k]->size();
            arrays[k]->resize(static_cast<std::size_t>(count));
            fuzz::repeatToFill(*arrays[k], std::min(had, arrays[k]->size()));
            quantities[k]->profile = arrays[k]->data();
        }
        break;
    }
    case Deviation::flagWithoutArray: {
        ProfileQuantity* quantities[] = {&profiles.falloffA, &profiles.falloffB, &profiles.pathValue};
        int32_t* flags[] = {&profiles.falloffAIsProfile, &profiles.falloffBIsProfile,
                            &profiles.pathValueIsProfile};
        const int k = data.ConsumeIntegralInRange<int>(0, 2);
        *flags[k] = 1;
        quantities[k]->profile = nullptr;
        (k == 0 ? a : k == 1 ? b : v).clear();
        break;
    }
    case Deviation::negativeCount:
        profiles.anchorCount = static_cast<int16_t>(-data.ConsumeIntegralInRange<int>(1, 32768));
        break;
    default: break;
    }

    const PathProfiles record = profiles;
    static Kept<float> aBefore, bBefore;
    static Entries vBefore;
    valuesOf(profiles.falloffAIsProfile, profiles.falloffA, a, aBefore);
    valuesOf(profiles.falloffBIsProfile, profiles.falloffB, b, bBefore);
    vBefore.assign(v.data(), v.size());

    const ArtHandle* list = deviation == Deviation::nullPathArray ? nullptr : paths.data();
    int32_t listCount = static_cast<int32_t>(paths.size());
    if (deviation == Deviation::negativePathCount) listCount = -data.ConsumeIntegralInRange<int32_t>(0, 5);
    ArtHandle result = fuzz::kSentinel;
    fuzz::planTrouble(data);
    host.setAllocationBudget(deviation == Deviation::longPaths ? fuzz::kLargeBlockBudget
                             : fuzz::rarely(data)              ? fuzz::kWideBlockBudget
                                                               : fuzz::kBlockBudget,
                             kNoMemory);
    ResultCode answer;
    {
        std::unique_ptr<fuzz::ReentrantCalls> inner;
        if (deviation == Deviation::reentrantCall) inner = std::make_unique<fuzz::ReentrantCalls>();
        answer = suite.diffusePaths(list, listCount, deviation == Deviation::nullParams ? nullptr : &params,
                                    deviation == Deviation::nullProfiles ? nullptr : &profiles, nullptr,
                                    nullptr, deviation == Deviation::nullResult ? nullptr : &result);
    }
    host.clearAllocationBudget();
    fuzz::clearTrouble();
    if (deviation == Deviation::nullResult) {
        fuzz::require(answer != 0, "a call with no place for its result answered success");
    } else {
        fuzz::checkAnswer(answer, result, deviation == Deviation::negativePathCount);
    }
    if (mustRefuse(deviation)) fuzz::require(answer != 0, "a careless call answered success");
    if (deviation == Deviation::negativePathCount) {
        fuzz::require(answer == 0 && result == fuzz::kSentinel,
                      "a call with no paths did more than return at once");
    }

    // The record's flags, count and array pointers never change; the constants
    // are checked with the arrays' entries.
    PathProfiles flagsOnly = profiles, recordFlagsOnly = record;
    if (!profiles.falloffAIsProfile) flagsOnly.falloffA = recordFlagsOnly.falloffA = {};
    if (!profiles.falloffBIsProfile) flagsOnly.falloffB = recordFlagsOnly.falloffB = {};
    fuzz::require(std::memcmp(&flagsOnly, &recordFlagsOnly, sizeof flagsOnly) == 0,
                  "the profiles record changed");
    static Kept<float> after;
    valuesOf(profiles.falloffAIsProfile, profiles.falloffA, a, after);
    checkRestored(aBefore, after, distances.exact);
    valuesOf(profiles.falloffBIsProfile, profiles.falloffB, b, after);
    checkRestored(bBefore, after, distances.exact);
    fuzz::require(v.empty() || std::memcmp(v.data(), vBefore.data(), v.size() * sizeof(AnchorValues)) == 0,
                  "the path values changed");

    for (ArtHandle path : owned) document.removeArt(path);
    fuzz::checkNothingLeft(artsBefore, basicBefore);
    fuzz::checkNextCall();
    fuzz::forgetRecords();
    return 0;
}
