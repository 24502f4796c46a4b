// The suite's two art-making functions (slots 4 and 5).
#pragma once

#include <sorvel/SorvelSuite.h>

ResultCode diffuseArt(const ArtHandle* arts, int32_t count, const SorvelParams* params, uint16_t placement,
                      ArtHandle reference, ArtHandle* result);
ResultCode diffusePaths(const ArtHandle* paths, int32_t count, const SorvelParams* params,
                        PathProfiles* profiles, void* unused1, void* unused2, ArtHandle* result);
