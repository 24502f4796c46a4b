// The host's basic library as the harness provides it: plain heap blocks,
// counted so tests can see what the module leaves behind. Live blocks are
// chained through a small header, so a block the module never frees (it
// keeps some on purpose until the host drops it) stays reachable and is not
// reported as a leak by the sanitizers. Faults are not planned here: every
// call first asks the hook that the harness installs (WBBasicControl.h).
#include "host/WBBasic.h"
#include "basic/WBBasicControl.h"
#include "host/ResultCodes.h"

#include <cstdlib>

namespace {

struct alignas(16) BlockHeader {
    BlockHeader* previous;
    BlockHeader* next;
};

BlockHeader liveChain{&liveChain, &liveChain};
int32_t liveBlocks = 0;
WBBasicCallHook callHook = nullptr;

}  // namespace

extern "C" {

ResultCode WBBasicAllocateBlock(std::size_t size, void** block) {
    if (!block) return kCant;
    *block = nullptr;
    if (callHook) {
        if (ResultCode refused = callHook(WBBasicAllocateCall)) return refused;
    }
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
    if (callHook) {
        if (ResultCode refused = callHook(WBBasicFreeCall)) return refused;
    }
    if (!block) return 0;
    BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
    header->previous->next = header->next;
    header->next->previous = header->previous;
    std::free(header);
    --liveBlocks;
    return 0;
}

int32_t WBBasicLiveBlockCount() { return liveBlocks; }

int32_t WBBasicFreeAllBlocks() {
    const int32_t freed = liveBlocks;
    while (liveChain.next != &liveChain) {
        BlockHeader* header = liveChain.next;
        liveChain.next = header->next;
        std::free(header);
    }
    liveChain.previous = &liveChain;
    liveBlocks = 0;
    return freed;
}

void WBBasicSetCallHook(WBBasicCallHook hook) { callHook = hook; }
}
