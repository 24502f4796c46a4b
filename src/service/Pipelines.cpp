#include "service/Pipelines.h"

#include "base/Failure.h"

// The art and path pipelines are not in this build yet. Until they are, both
// functions keep their early answers for an empty list and otherwise report
// '!IMP' with a null result, so a client sees a clear code instead of art.

ResultCode diffuseArt(const ArtHandle* arts, int32_t count, const SorvelParams*, uint16_t,
                      ArtHandle, ArtHandle* result) {
    if (count == 0 || arts == nullptr) return kNoError;
    if (result) *result = nullptr;
    return kNotImplemented;
}

ResultCode diffusePaths(const ArtHandle*, int32_t count, const SorvelParams*, PathProfiles*, void*,
                        void*, ArtHandle* result) {
    if (count <= 0) return kNoError;
    if (result) *result = nullptr;
    return kNotImplemented;
}
