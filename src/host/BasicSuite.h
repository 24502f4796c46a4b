// The host's basic suite, handed to the module in every message.
#pragma once

#include <sorvel/HostTypes.h>
#include "host/SuiteTable.h"

#include <cstddef>

struct BasicSuite {
    // #1: fills *suite with the suite's table when the host provides `name` at `version`.
    ResultCode (*obtainSuite)(const char* name, int32_t version, const void** suite);
    // #2: gives back one use of a suite obtained earlier.
    ResultCode (*returnSuite)(const char* name, int32_t version);
};

static_assert(offsetof(BasicSuite, obtainSuite) == suitePlace(1));
static_assert(offsetof(BasicSuite, returnSuite) == suitePlace(2));
