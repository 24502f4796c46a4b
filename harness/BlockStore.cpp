#include "BlockStore.h"

#include "FaultPlan.h"
#include "HarnessCodes.h"

#include <cstdlib>
#include <sstream>

namespace harness {

BlockStore::~BlockStore() {
    for (auto& [block, info] : blocks_) std::free(block);
}

ResultCode BlockStore::newBlock(std::size_t size, const char* label, void** block) {
    if (!block) return kBadArgument;
    *block = nullptr;
    if (ResultCode refused = plan_.admitBytes(liveBytes_, size)) return refused;
    void* memory = std::malloc(size ? size : 1);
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
        blocks_[memory] = LiveBlock{std::move(name), size};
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
    blocks_.erase(it);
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
