// The host's basic library as the harness provides it: plain heap blocks,
// counted so tests can see what the module leaves behind. Live blocks are
// chained through a small header, so a block the module never frees (it
// keeps some on purpose until the host drops it) stays reachable and is not
// reported as a leak by the sanitizers.
#include "basic/WBBasicControl.h"
#include "host/ResultCodes.h"
#include "host/WBBasic.h"

#include <cstdlib>

namespace {

struct alignas(16) BlockHeader {
    BlockHeader* previous;
    BlockHeader* next;
};

BlockHeader liveChain{&liveChain, &liveChain};
int32_t liveBlocks = 0;
int32_t allocationsUntilFailure = 0;
ResultCode failureCode = 0;

}  // namespace

extern "C" {

ResultCode WBBasicAllocateBlock(std::size_t size, void** block) {
    *block = nullptr;
    if (allocationsUntilFailure > 0 && --allocationsUntilFailure == 0) return failureCode;
    if (size > SIZE_MAX - sizeof(BlockHeader)) return kNoMemory;
    auto* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size));
    if (!header) return kNoMemory;
    header->previous = liveChain.previous;
    header->next = &liveChain;
    liveChain.previous->next = header;
    liveChain.previous = header;
    *block = header + 1;
    ++liveBlocks;
    return 0;
}

ResultCode WBBasicFreeBlock(void* block) {
    if (!block) return 0;
    BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
    header->previous->next = header->next;
    header->next->previous = header->previous;
    std::free(header);
    --liveBlocks;
    return 0;
}

int32_t WBBasicLiveBlockCount() { return liveBlocks; }

void WBBasicFailAllocation(int32_t nth, ResultCode code) {
    allocationsUntilFailure = nth;
    failureCode = code;
}
}
