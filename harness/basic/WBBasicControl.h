// Test controls of the harness's WBBasic library, beside the two functions
// the host's real library exports (host/WBBasic.h).
#pragma once

#include <sorvel/HostTypes.h>

#include <cstdint>

extern "C" {
// Blocks handed out by WBBasicAllocateBlock and not yet freed.
int32_t WBBasicLiveBlockCount();
// Makes the nth allocation from now (1 = the next) fail with `code`; 0 cancels.
void WBBasicFailAllocation(int32_t nth, ResultCode code);
}
