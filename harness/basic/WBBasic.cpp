// The host's basic library as the harness provides it: plain heap blocks,
// counted so tests can see what the module leaves behind.
#include "basic/WBBasicControl.h"
#include "host/WBBasic.h"

#include <cstdlib>

namespace {
int32_t liveBlocks = 0;
int32_t allocationsUntilFailure = 0;
ResultCode failureCode = 0;
}  // namespace

extern "C" {

ResultCode WBBasicAllocateBlock(std::size_t size, void** block) {
    *block = nullptr;
    if (allocationsUntilFailure > 0 && --allocationsUntilFailure == 0) return failureCode;
    void* memory = std::malloc(size ? size : 1);
    if (!memory) return 0x214D454D;  // '!MEM'
    *block = memory;
    ++liveBlocks;
    return 0;
}

ResultCode WBBasicFreeBlock(void* block) {
    if (!block) return 0;
    std::free(block);
    --liveBlocks;
    return 0;
}

int32_t WBBasicLiveBlockCount() { return liveBlocks; }

void WBBasicFailAllocation(int32_t nth, ResultCode code) {
    allocationsUntilFailure = nth;
    failureCode = code;
}
}
