// The blocks of "WB Blocks Suite": labelled heap blocks, counted so that a
// test sees what the module leaves behind, with the fault plan's byte budget.
#pragma once

#include "host/ResultCodes.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace harness {

class FaultPlan;

struct LiveBlock {
    std::string label;
    std::size_t size;
};

class BlockStore {
public:
    explicit BlockStore(const FaultPlan& plan) : plan_(plan) {}
    ~BlockStore();
    BlockStore(const BlockStore&) = delete;
    BlockStore& operator=(const BlockStore&) = delete;

    // Fills *block with a new block of `size` bytes, or null and a code.
    ResultCode newBlock(std::size_t size, const char* label, void** block);
    ResultCode disposeBlock(void* block);

    std::size_t liveCount() const { return blocks_.size(); }
    std::size_t liveLabelled(const std::string& label) const;
    std::size_t liveBytes() const { return liveBytes_; }
    std::size_t peakBytes() const { return peakBytes_; }
    void resetPeak() { peakBytes_ = liveBytes_; }
    // One line per live block, "label (size bytes)"; empty when none is live.
    std::string leakReport() const;
    // Fills every new block with a changing garbage pattern, so that code
    // which reads a block before writing it shows up.
    void poisonNewBlocks(bool poison) { poison_ = poison; }
    // Labels of every block handed out, in order.
    const std::vector<std::string>& allocationLabels() const { return allocationLabels_; }
    // Lets the labels go, for runs long enough that the record would outgrow what it records.
    void clearAllocationLabels() { std::vector<std::string>().swap(allocationLabels_); }

private:
    const FaultPlan& plan_;
    std::map<void*, LiveBlock> blocks_;
    std::vector<std::string> allocationLabels_;
    std::size_t liveBytes_ = 0;
    std::size_t peakBytes_ = 0;
    bool poison_ = false;
    uint32_t poisonSeed_ = 0x9E3779B9u;
};

}  // namespace harness
