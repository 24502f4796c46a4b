// "WB Blocks Suite": labelled host memory blocks.
#include "Host.h"
#include "suites/Suites.h"

namespace harness {

namespace {

ResultCode newBlock(std::size_t size, const char* label, void** block) {
    ResultCode result = 0;
    void* memory = Host::current().newBlock(size, label, result);
    if (block) *block = memory;
    return result;
}

ResultCode disposeBlock(void* block) { return Host::current().disposeBlock(block); }

}  // namespace

const WBBlocksSuite& blocksSuiteTable() {
    static const WBBlocksSuite table{&newBlock, &disposeBlock};
    return table;
}

}  // namespace harness
