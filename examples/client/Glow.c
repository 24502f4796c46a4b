#include "Glow.h"

#include <stddef.h>

ResultCode makeGlow(const SorvelSuite* suite, ArtHandle path, float distance, ArtHandle* result) {
    SorvelParams params;
    PathProfiles profiles = {0};
    ResultCode code = suite->setFalloffDefaults(&params, 1.0f);
    if (code != kSorvelOK) return code;
    /* Both falloffs 0 would be refused with kSorvelErrCant: say so first. */
    if (!(distance > 0.0f)) return kSorvelErrCant;
    /* The same constant on both sides, and the path's value spread over them. */
    profiles.falloffA.constant = distance;
    profiles.falloffB.constant = distance;
    profiles.pathValue.constant = 1.0f;
    profiles.spreadPathValue = 1;
    return suite->diffusePaths(&path, 1, &params, &profiles, NULL, NULL, result);
}
