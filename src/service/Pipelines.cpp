#include "service/Pipelines.h"

#include "base/Guard.h"
#include "service/PathDiffusion.h"

// Each slot answers its early cases, then runs its pipeline through the one
// guard: on failure the pipeline has released what it held, the slot stores
// null in `result` and returns the code.

namespace {

template <class Pipeline>
ResultCode makeArt(ArtHandle* result, Pipeline pipeline) noexcept {
    if (!result) return kCant;
    ArtHandle made = nullptr;
    const ResultCode code = guardCall([&] {
        made = pipeline();
        return kNoError;
    });
    *result = code == kNoError ? made : nullptr;
    return code;
}

}  // namespace

// The art pipeline is not in this build yet: until it is, the slot keeps its
// early answer for an empty list and otherwise reports '!IMP' with a null
// result, so a client sees a clear code instead of art.
ResultCode diffuseArt(const ArtHandle* arts, int32_t count, const SorvelParams*, uint16_t,
                      ArtHandle, ArtHandle* result) {
    if (count == 0 || arts == nullptr) return kNoError;
    if (result) *result = nullptr;
    return kNotImplemented;
}

ResultCode diffusePaths(const ArtHandle* paths, int32_t count, const SorvelParams* params,
                        PathProfiles* profiles, void*, void*, ArtHandle* result) {
    if (count <= 0) return kNoError;
    return makeArt(result, [&] {
        require(params != nullptr && profiles != nullptr);
        return makePathDiffusion(paths, count, *params, *profiles);
    });
}
