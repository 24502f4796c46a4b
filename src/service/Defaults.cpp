#include "service/Defaults.h"

namespace {

// Writes every field of a default set; bytes 22 and 23 are left as they are.
void setDefaults(SorvelParams* params, float falloffDistance, float resolution, float featherAmount,
                 uint16_t flags) {
    params->falloffDistance = falloffDistance;
    params->resolution = resolution;
    params->featherAmount = featherAmount;
    params->maxDepth = -1;
    params->iterations = 7;
    params->reservedReal = 1.0f;
    params->flags = flags;
}

}  // namespace

ResultCode setFeatherDefaults(SorvelParams* params, float distance, float resolution, float featherAmount) {
    // positiveWeight, featherLow, padBounds and bits 10, 12, 14.
    setDefaults(params, distance * resolution, resolution, featherAmount, 0x54A8);
    return 0;
}

ResultCode setColorDefaults(SorvelParams* params, float distance, float resolution) {
    // invertMask, swapRenderOptions, seedFromPixels, positiveWeight, threePlanes and bits 9, 12, 15.
    setDefaults(params, distance * resolution, resolution, 0.0f, 0x930F);
    return 0;
}

ResultCode setFalloffDefaults(SorvelParams* params, float resolution) {
    // invertMask, seedFromPixels and bits 9, 11, 12; a 20-pixel falloff whatever the resolution.
    setDefaults(params, 20.0f, resolution, 0.0f, 0x1A05);
    return 0;
}
