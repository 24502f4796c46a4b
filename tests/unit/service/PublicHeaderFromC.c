/* The public header must compile as plain C. */
#include <sorvel/SorvelSuite.h>

static ResultCode callFalloff(const SorvelSuite* suite, SorvelParams* params) {
    return suite->setFalloffDefaults(params, 1.0f);
}

ResultCode (*const sorvelHeaderCompilesAsC)(const SorvelSuite*, SorvelParams*) = callFalloff;
