// The host's basic library (WBBasic.dll): memory for the module's own objects.
#pragma once

#include <sorvel/HostTypes.h>

#include <cstddef>

extern "C" {
// Fills *block with a block of `size` bytes; non-zero when none can be had.
ResultCode WBBasicAllocateBlock(std::size_t size, void** block);
// Gives a block back.
ResultCode WBBasicFreeBlock(void* block);
}
