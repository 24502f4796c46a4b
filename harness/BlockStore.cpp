#include "BlockStore.h"

#include "FaultPlan.h"
#include "HarnessCodes.h"
#include "HeapPolicy.h"

#include <cstdlib>
#include <sstream>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SORVEL_HARNESS_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SORVEL_HARNESS_ASAN 1
#endif
#ifdef SORVEL_HARNESS_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace harness {

namespace {

// Under AddressSanitizer a kept block stays poisoned until it is handed out
// again, so that the module's reads of a block it gave back are still caught.
void hideKept(void* memory, std::size_t capacity) {
#ifdef SORVEL_HARNESS_ASAN
    ASAN_POISON_MEMORY_REGION(memory, capacity);
#else
    (void)memory, (void)capacity;
#endif
}

void showKept(void* memory, std::size_t capacity) {
#ifdef SORVEL_HARNESS_ASAN
    ASAN_UNPOISON_MEMORY_REGION(memory, capacity);
#else
    (void)memory, (void)capacity;
#endif
}

}  // namespace

BlockStore::BlockStore(const FaultPlan& plan) : plan_(plan) {
    // Blocks too small to keep here come from the heap, which keeps them.
    keepFreedHeapMemory();
}

BlockStore::~BlockStore() {
    for (auto& [block, info] : blocks_) std::free(block);
    releaseKept();
}

void* BlockStore::takeKept(std::size_t size, std::size_t& capacity) {
    if (size < kKeptBlockBytes) return nullptr;
    auto it = kept_.lower_bound(size);
    if (it == kept_.end() || it->first / 2 > size) return nullptr;
    void* memory = it->second;
    capacity = it->first;
    keptBytes_ -= capacity;
    kept_.erase(it);
    showKept(memory, capacity);
    return memory;
}

void BlockStore::releaseKept() {
    for (auto& [capacity, memory] : kept_) {
        showKept(memory, capacity);
        std::free(memory);
    }
    kept_.clear();
    keptBytes_ = 0;
}

ResultCode BlockStore::newBlock(std::size_t size, const char* label, void** block) {
    if (!block) return kBadArgument;
    *block = nullptr;
    if (ResultCode refused = plan_.admitBytes(liveBytes_, size)) return refused;
    std::size_t capacity = size ? size : 1;
    void* memory = takeKept(size, capacity);
    if (!memory) memory = std::malloc(capacity);
    if (!memory && !kept_.empty()) {
        // What is kept gives way before a request fails.
        releaseKept();
        memory = std::malloc(capacity);
    }
    if (!memory) return kNoMemory;
    if (poison_) {
        auto* bytes = static_cast<unsigned char*>(memory);
        for (std::size_t i = 0; i < size; ++i) {
            poisonSeed_ = poisonSeed_ * 1664525u + 1013904223u;
            bytes[i] = static_cast<unsigned char>(poisonSeed_ >> 24);
        }
    }
    std::string name = label ? label : "";
    try {
        allocationLabels_.push_back(name);
        blocks_[memory] = LiveBlock{std::move(name), size, capacity};
    } catch (...) {
        std::free(memory);
        throw;
    }
    liveBytes_ += size;
    if (liveBytes_ > peakBytes_) peakBytes_ = liveBytes_;
    *block = memory;
    return 0;
}

ResultCode BlockStore::disposeBlock(void* block) {
    auto it = blocks_.find(block);
    if (it == blocks_.end()) return kUnknownBlock;
    liveBytes_ -= it->second.size;
    const std::size_t capacity = it->second.capacity;
    blocks_.erase(it);
    if (capacity >= kKeptBlockBytes && keptBytes_ + capacity <= kKeptBytesLimit) {
        try {
            kept_.emplace(capacity, block);
            keptBytes_ += capacity;
            hideKept(block, capacity);
            return 0;
        } catch (...) {
            // No room to record it: freed instead.
        }
    }
    std::free(block);
    return 0;
}

std::size_t BlockStore::liveLabelled(const std::string& label) const {
    std::size_t count = 0;
    for (auto& [block, info] : blocks_) count += info.label == label;
    return count;
}

std::string BlockStore::leakReport() const {
    std::ostringstream report;
    for (auto& [block, info] : blocks_) report << info.label << " (" << info.size << " bytes)\n";
    return report.str();
}

}  // namespace harness
