#include "service/Pipelines.h"

#include "base/Guard.h"
#include "service/ArtDiffusion.h"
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

ResultCode diffuseArt(const ArtHandle* arts, int32_t count, const SorvelParams* params, uint16_t placement,
                      ArtHandle reference, ArtHandle* result) {
    if (count == 0 || arts == nullptr) return kNoError;
    return makeArt(result, [&] {
        require(params != nullptr);
        return makeArtDiffusion(arts, count, *params, placement, reference);
    });
}

ResultCode diffusePaths(const ArtHandle* paths, int32_t count, const SorvelParams* params,
                        PathProfiles* profiles, void*, void*, ArtHandle* result) {
    if (count <= 0) return kNoError;
    return makeArt(result, [&] {
        require(params != nullptr && profiles != nullptr);
        return makePathDiffusion(paths, count, *params, *profiles);
    });
}
