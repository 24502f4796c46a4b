#include "base/Blocks.h"

#include "host/WBBasic.h"
#include "base/Failure.h"
#include "base/HostSuites.h"

#include <limits>

void* allocBlock(uint64_t size, const char* label) {
    require(blocksSuite != nullptr);
    if (size > std::numeric_limits<std::size_t>::max()) raiseCode(kNoMemory);
    void* block = nullptr;
    checkHostResult(blocksSuite->newBlock(static_cast<std::size_t>(size), label, &block));
    return block;
}

void freeBlock(void* block) {
    require(block != nullptr);
    require(blocksSuite != nullptr);
    checkHostResult(blocksSuite->disposeBlock(block));
}

void* allocObject(std::size_t size) noexcept {
    void* block = nullptr;
    if (WBBasicAllocateBlock(size, &block) != kNoError) return nullptr;
    return block;
}

void freeObject(void* block) noexcept {
    if (block) WBBasicFreeBlock(block);
}
