// The three default sets of the suite's parameter record (slots 1 to 3).
#pragma once

#include <sorvel/SorvelSuite.h>

ResultCode setFeatherDefaults(SorvelParams* params, float distance, float resolution, float featherAmount);
ResultCode setColorDefaults(SorvelParams* params, float distance, float resolution);
ResultCode setFalloffDefaults(SorvelParams* params, float resolution);
