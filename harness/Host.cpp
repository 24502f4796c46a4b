#include "Host.h"

#include "suites/Suites.h"

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>

namespace harness {

namespace {
Host* currentHost = nullptr;
}

Host::Host() {
    if (currentHost) throw std::logic_error("one Host at a time");
    currentHost = this;
    provideSuite(WBBlocksSuite::name, WBBlocksSuite::version, &blocksSuiteTable());
    provideSuite(ZTUserSuite::name, ZTUserSuite::version, &userSuiteTable());
}

Host::~Host() {
    for (auto& [block, info] : blocks_) std::free(block);
    currentHost = nullptr;
}

Host& Host::current() {
    if (!currentHost) std::abort();  // a host operation was called with no host: a harness misuse
    return *currentHost;
}

bool Host::exists() { return currentHost != nullptr; }

// Suites ---------------------------------------------------------------------

const BasicSuite* Host::basicSuite() const { return &basicSuiteTable(); }

void Host::provideSuite(const std::string& name, int32_t version, const void* table) {
    suites_[name] = Provided{version, table};
}

void Host::withdrawSuite(const std::string& name) { suites_.erase(name); }

const void* Host::suiteTable(const std::string& name, int32_t version) const {
    auto it = suites_.find(name);
    return it != suites_.end() && it->second.version == version ? it->second.table : nullptr;
}

int Host::heldCount(const std::string& name) const {
    auto it = held_.find(name);
    return it == held_.end() ? 0 : it->second;
}

int Host::heldTotal() const {
    int total = 0;
    for (auto& [name, count] : held_) total += count;
    return total;
}

ResultCode Host::obtain(const char* name, int32_t version, const void** suite) {
    ResultCode result = enter("obtainSuite");
    const void* table = name ? suiteTable(name, version) : nullptr;
    if (result == 0 && !table) result = kSuiteUnavailable;
    if (suite) *suite = result == 0 ? table : nullptr;
    if (result == 0) ++held_[name];
    suiteLog_.push_back({true, name ? name : "", version, result});
    return result;
}

ResultCode Host::giveBack(const char* name, int32_t version) {
    ResultCode result = enter("returnSuite");
    if (result == 0 && (!name || heldCount(name) == 0 || !suiteTable(name, version))) result = kSuiteUnavailable;
    if (result == 0) --held_[name];
    suiteLog_.push_back({false, name ? name : "", version, result});
    return result;
}

// Calls and faults -------------------------------------------------------------

ResultCode Host::enter(const char* operation) {
    callLog_.emplace_back(operation);
    ++callCounts_[operation];
    // Every matching plan counts this call; the first one that comes due answers.
    ResultCode answer = 0;
    for (auto it = faults_.begin(); it != faults_.end();) {
        if ((it->operation.empty() || it->operation == operation) && --it->remaining == 0) {
            if (answer == 0) answer = it->code;
            it = faults_.erase(it);
        } else {
            ++it;
        }
    }
    return answer;
}

int Host::callCount(const std::string& operation) const {
    auto it = callCounts_.find(operation);
    return it == callCounts_.end() ? 0 : it->second;
}

void Host::failCall(const std::string& operation, int nth, ResultCode code) {
    if (nth > 0) faults_.push_back({operation, nth, code});
}

// Blocks -----------------------------------------------------------------------

void* Host::newBlock(std::size_t size, const char* label, ResultCode& result) {
    result = enter("newBlock");
    if (result != 0) return nullptr;
    if (size > budget_ || liveBytes_ > budget_ - size) {
        result = budgetCode_;
        return nullptr;
    }
    void* block = std::malloc(size ? size : 1);
    if (!block) {
        result = kOutOfMemory;
        return nullptr;
    }
    if (poison_) {
        auto* bytes = static_cast<unsigned char*>(block);
        for (std::size_t i = 0; i < size; ++i) {
            poisonSeed_ = poisonSeed_ * 1664525u + 1013904223u;
            bytes[i] = static_cast<unsigned char>(poisonSeed_ >> 24);
        }
    }
    std::string name = label ? label : "";
    blocks_[block] = LiveBlock{name, size};
    allocationLabels_.push_back(name);
    liveBytes_ += size;
    if (liveBytes_ > peakBytes_) peakBytes_ = liveBytes_;
    return block;
}

ResultCode Host::disposeBlock(void* block) {
    ResultCode result = enter("disposeBlock");
    if (result != 0) return result;
    auto it = blocks_.find(block);
    if (it == blocks_.end()) return kUnknownBlock;
    liveBytes_ -= it->second.size;
    blocks_.erase(it);
    std::free(block);
    return 0;
}

std::size_t Host::liveBlocksLabelled(const std::string& label) const {
    std::size_t count = 0;
    for (auto& [block, info] : blocks_) count += info.label == label;
    return count;
}

std::string Host::leakReport() const {
    std::ostringstream report;
    for (auto& [block, info] : blocks_) report << info.label << " (" << info.size << " bytes)\n";
    return report.str();
}

void Host::setAllocationBudget(std::size_t bytes, ResultCode code) {
    budget_ = bytes;
    budgetCode_ = code;
}

// User suite -------------------------------------------------------------------

int32_t Host::nextCancelAnswer() {
    ++cancelPolls_;
    return cancelAtPoll_ > 0 && cancelPolls_ >= cancelAtPoll_ ? 1 : 0;
}

// The basic suite ----------------------------------------------------------------

struct BasicSuiteAccess {
    static ResultCode obtainSuite(const char* name, int32_t version, const void** suite) {
        return Host::current().obtain(name, version, suite);
    }
    static ResultCode returnSuite(const char* name, int32_t version) {
        return Host::current().giveBack(name, version);
    }
};

const BasicSuite& basicSuiteTable() {
    static const BasicSuite table{&BasicSuiteAccess::obtainSuite, &BasicSuiteAccess::returnSuite};
    return table;
}

}  // namespace harness
