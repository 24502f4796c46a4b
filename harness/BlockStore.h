// The blocks of "WB Blocks Suite": labelled heap blocks, counted so that a
// test sees what the module leaves behind, with the fault plan's byte budget.
// Like a host's memory manager, the store keeps large freed blocks and hands
// them out again for new blocks they can hold: a grid made call after call
// then lands on pages already mapped. A kept block is not live: it counts in
// no live count, live bytes, budget or leak report.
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
    std::size_t capacity;  // of the memory behind it, size or more when it was kept before
};

// Freed blocks of at least this many bytes are kept for reuse...
constexpr std::size_t kKeptBlockBytes = std::size_t{256} << 10;
// ...as long as all kept blocks together stay within this many bytes.
constexpr std::size_t kKeptBytesLimit = std::size_t{1} << 30;

class BlockStore {
public:
    explicit BlockStore(const FaultPlan& plan);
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
    // which reads a block before writing it shows up; a reused block too.
    void poisonNewBlocks(bool poison) { poison_ = poison; }
    // Labels of every block handed out, in order.
    const std::vector<std::string>& allocationLabels() const { return allocationLabels_; }
    // Lets the labels go, for runs long enough that the record would outgrow what it records.
    void clearAllocationLabels() { std::vector<std::string>().swap(allocationLabels_); }
    // Bytes of freed blocks held for reuse.
    std::size_t keptBytes() const { return keptBytes_; }

private:
    // A kept block that holds `size` bytes without wasting half of itself, or null.
    void* takeKept(std::size_t size, std::size_t& capacity);
    void releaseKept();

    const FaultPlan& plan_;
    std::map<void*, LiveBlock> blocks_;
    std::multimap<std::size_t, void*> kept_;  // by capacity
    std::size_t keptBytes_ = 0;
    std::vector<std::string> allocationLabels_;
    std::size_t liveBytes_ = 0;
    std::size_t peakBytes_ = 0;
    bool poison_ = false;
    uint32_t poisonSeed_ = 0x9E3779B9u;
};

}  // namespace harness
