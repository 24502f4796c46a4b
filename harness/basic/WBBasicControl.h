// Test controls of the harness's WBBasic library, beside the two functions
// the host's real library exports (host/WBBasic.h).
#pragma once

#include <sorvel/HostTypes.h>

#include <cstdint>

extern "C" {

// Blocks handed out by WBBasicAllocateBlock and not yet freed.
int32_t WBBasicLiveBlockCount();

// Frees every live block, as the host does with a plug-in's objects when it
// drops the plug-in; answers how many there were. Only for a caller that
// knows the module holds none of them any more (a fuzz run between inputs,
// after the module's lifecycle has ended and only what it keeps on purpose
// is left).
int32_t WBBasicFreeAllBlocks();

// Which of the library's two functions is being called.
enum WBBasicCall : int32_t { WBBasicAllocateCall = 0, WBBasicFreeCall = 1 };

// Called first by every WBBasicAllocateBlock and WBBasicFreeBlock: a non-zero
// answer is returned at once, and nothing is allocated or freed. The harness's
// Host installs one while it exists, so that the library's calls are counted,
// logged and refused through the same fault plan as every suite operation.
typedef ResultCode (*WBBasicCallHook)(int32_t call);
// Installs `hook` (null: none).
void WBBasicSetCallHook(WBBasicCallHook hook);
}
