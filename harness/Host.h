// The emulated host. One Host is current per process at a time: host suite
// functions carry no context, so they reach it through Host::current().
//
// Every host operation enters through Host::enter(), which logs the call,
// counts it and answers a planned fault, so a test can make the Nth call of
// any operation (or of any operation at all) fail with a chosen code.
#pragma once

#include "host/BasicSuite.h"
#include "host/HostTypes.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace harness {

// A code of the harness's own for a suite it does not provide at that version.
constexpr ResultCode kSuiteUnavailable = 0x21535549;  // '!SUI'
// A code for a block the harness never handed out.
constexpr ResultCode kUnknownBlock = 0x21424C4B;  // '!BLK'
constexpr ResultCode kOutOfMemory = 0x214D454D;   // '!MEM'

struct SuiteEvent {
    bool obtained;  // false: returned
    std::string name;
    int32_t version;
    ResultCode result;
};

struct LiveBlock {
    std::string label;
    std::size_t size;
};

class Host {
public:
    Host();
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    static Host& current();
    static bool exists();

    // Suites --------------------------------------------------------------
    const BasicSuite* basicSuite() const;
    void provideSuite(const std::string& name, int32_t version, const void* table);
    void withdrawSuite(const std::string& name);
    const void* suiteTable(const std::string& name, int32_t version) const;
    // Uses obtained and not yet returned.
    int heldCount(const std::string& name) const;
    int heldTotal() const;
    const std::vector<SuiteEvent>& suiteLog() const { return suiteLog_; }
    void clearSuiteLog() { suiteLog_.clear(); }

    // Calls and faults ------------------------------------------------------
    // Logs and counts one call of `operation`; answers the planned fault or 0.
    ResultCode enter(const char* operation);
    int callCount(const std::string& operation) const;
    const std::vector<std::string>& callLog() const { return callLog_; }
    void clearCallLog() { callLog_.clear(); }
    // Makes the nth call from now (1 = the next) of `operation` fail with
    // `code`; an empty operation counts every host call.
    void failCall(const std::string& operation, int nth, ResultCode code);
    void clearFaults() { faults_.clear(); }

    // Blocks ----------------------------------------------------------------
    void* newBlock(std::size_t size, const char* label, ResultCode& result);
    ResultCode disposeBlock(void* block);
    std::size_t liveBlockCount() const { return blocks_.size(); }
    std::size_t liveBlocksLabelled(const std::string& label) const;
    std::size_t liveBytes() const { return liveBytes_; }
    std::size_t peakBytes() const { return peakBytes_; }
    void resetPeak() { peakBytes_ = liveBytes_; }
    // One line per live block, "label (size bytes)"; empty when none is live.
    std::string leakReport() const;
    // Refuses an allocation that would take the live bytes past `bytes`.
    void setAllocationBudget(std::size_t bytes, ResultCode code);
    void clearAllocationBudget() { budget_ = SIZE_MAX; }
    // Fills every new block with a changing garbage pattern.
    void poisonNewBlocks(bool poison) { poison_ = poison; }
    // Labels of every block handed out, in order.
    const std::vector<std::string>& allocationLabels() const { return allocationLabels_; }

    // User suite ------------------------------------------------------------
    // userCancelled answers non-zero from the nth poll on (1 = the first); 0: never.
    void cancelAfterPolls(int nth) { cancelAtPoll_ = nth; }
    int cancelPolls() const { return cancelPolls_; }
    const std::vector<std::pair<int32_t, int32_t>>& progressReports() const { return progress_; }
    int32_t nextCancelAnswer();
    void recordProgress(int32_t done, int32_t total) { progress_.emplace_back(done, total); }

private:
    struct Fault {
        std::string operation;
        int remaining;
        ResultCode code;
    };
    struct Provided {
        int32_t version;
        const void* table;
    };

    std::map<std::string, Provided> suites_;
    std::map<std::string, int> held_;
    std::vector<SuiteEvent> suiteLog_;
    std::vector<std::string> callLog_;
    std::map<std::string, int> callCounts_;
    std::vector<Fault> faults_;

    std::map<void*, LiveBlock> blocks_;
    std::vector<std::string> allocationLabels_;
    std::size_t liveBytes_ = 0;
    std::size_t peakBytes_ = 0;
    std::size_t budget_ = SIZE_MAX;
    ResultCode budgetCode_ = kOutOfMemory;
    bool poison_ = false;
    uint32_t poisonSeed_ = 0x9E3779B9u;

    int cancelAtPoll_ = 0;
    int cancelPolls_ = 0;
    std::vector<std::pair<int32_t, int32_t>> progress_;

    friend struct BasicSuiteAccess;
    ResultCode obtain(const char* name, int32_t version, const void** suite);
    ResultCode giveBack(const char* name, int32_t version);
};

}  // namespace harness
