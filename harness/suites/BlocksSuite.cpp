// "WB Blocks Suite": labelled host memory blocks.
#include "HostCall.h"
#include "suites/Suites.h"

namespace harness {

namespace {

ResultCode newBlock(std::size_t size, const char* label, void** block) {
    return hostCall(
        Operation::newBlock, [&](Host& host) { return host.blocks().newBlock(size, label, block); }, block);
}

ResultCode disposeBlock(void* block) {
    return hostCall(Operation::disposeBlock, [&](Host& host) { return host.blocks().disposeBlock(block); });
}

}  // namespace

const WBBlocksSuite blocksSuiteTable{&newBlock, &disposeBlock};

}  // namespace harness
