// The emulated host. One Host is current per process at a time: host suite
// functions carry no context, so they reach it through Host::current().
//
// Every host operation enters through Host::enter(), which logs the call,
// counts it and answers a planned fault, so a test can make the Nth call of
// any operation (or of any operation at all) fail with a chosen code.
#pragma once

#include "host/BasicSuite.h"
#include "host/ResultCodes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace harness {

using HostAccessHandleValue = void*;

// A code of the harness's own for a suite it does not provide at that version.
constexpr ResultCode kSuiteUnavailable = fourCharCode("!SUI");
// A code for a block the harness never handed out.
constexpr ResultCode kUnknownBlock = fourCharCode("!BLK");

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

// A code for a string list entry that does not exist.
constexpr ResultCode kNoStringEntry = fourCharCode("!STR");
// A code for a reference the harness never handed out.
constexpr ResultCode kUnknownReference = fourCharCode("!REF");

// A suite a plug-in published through "WB Suites Suite".
struct RegisteredSuite {
    PluginHandle plugin;
    std::string name;
    int32_t apiVersion;
    int32_t internalVersion;
    const void* procs;
};

struct NotifierRecord {
    PluginHandle plugin;
    std::string name;
    std::string type;
};

struct AboutBox {
    PluginHandle plugin;
    std::string first;
    std::string second;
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
    // Texts shown through showAlert, in order.
    const std::vector<std::string>& alerts() const { return alerts_; }
    void clearAlerts() { alerts_.clear(); }
    void recordAlert(std::string text) { alerts_.push_back(std::move(text)); }

    // Plug-ins --------------------------------------------------------------
    // Publishes a plug-in's suite; clients obtain it by name and API version.
    ResultCode registerSuite(PluginHandle plugin, const char* name, int32_t apiVersion,
                             int32_t internalVersion, const void* procs);
    const std::vector<RegisteredSuite>& registeredSuites() const { return registered_; }
    void namePlugin(PluginHandle plugin, const char* name) { pluginNames_[plugin] = name ? name : ""; }
    std::string pluginName(PluginHandle plugin) const;
    void addNotifier(NotifierRecord record) { notifiers_.push_back(std::move(record)); }
    const std::vector<NotifierRecord>& notifiers() const { return notifiers_; }
    // Pins of plug-ins in memory: pinPlugin hands out an access handle.
    HostAccessHandleValue pin(PluginHandle plugin);
    ResultCode unpin(HostAccessHandleValue access);
    int livePins() const { return static_cast<int>(pins_.size()); }
    // Host application contexts entered and not yet left.
    void* enterContext();
    ResultCode leaveContext(void* context);
    int contextDepth() const { return static_cast<int>(contexts_.size()); }
    int contextsEntered() const { return contextsEntered_; }

    // Strings ---------------------------------------------------------------
    // Entries (from 1) of a string list of the plug-ins; replaces the list.
    void setStringList(int32_t listId, std::vector<std::string> entries);
    // Entries of one of the host's own lists, found through hostStringSource.
    void setHostStringList(int32_t listId, std::vector<std::string> entries);
    void clearStringLists();
    // Where plug-in strings are found when no list was set: a loaded module's
    // own string table (string identifier = list + index). Empty: none.
    void setModuleStrings(std::function<std::string(int32_t id)> lookup) { moduleStrings_ = std::move(lookup); }
    // The source handle under which the host's own lists are found.
    void* hostStringSource() const;
    // Entry `index` of `listId` from `source`; false when there is none.
    bool lookupString(const void* source, int32_t listId, int32_t index, std::string& text) const;
    void recordAboutBox(AboutBox box) { aboutBoxes_.push_back(std::move(box)); }
    const std::vector<AboutBox>& aboutBoxes() const { return aboutBoxes_; }
    // Host Unicode strings: made from bytes, shown, disposed.
    void* makeUnicodeString(const char* bytes, std::size_t count);
    ResultCode disposeUnicodeString(void* string);
    bool unicodeText(const void* string, std::string& text) const;
    int liveUnicodeStrings() const { return static_cast<int>(unicodeStrings_.size()); }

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
    ResultCode budgetCode_ = kNoMemory;
    bool poison_ = false;
    uint32_t poisonSeed_ = 0x9E3779B9u;

    int cancelAtPoll_ = 0;
    int cancelPolls_ = 0;
    std::vector<std::pair<int32_t, int32_t>> progress_;
    std::vector<std::string> alerts_;

    std::vector<RegisteredSuite> registered_;
    std::map<PluginHandle, std::string> pluginNames_;
    std::vector<NotifierRecord> notifiers_;
    std::map<HostAccessHandleValue, PluginHandle> pins_;
    std::vector<void*> contexts_;
    int contextsEntered_ = 0;
    uintptr_t nextReference_ = 0x1000;

    std::map<int32_t, std::vector<std::string>> pluginLists_;
    std::map<int32_t, std::vector<std::string>> hostLists_;
    std::function<std::string(int32_t)> moduleStrings_;
    std::vector<AboutBox> aboutBoxes_;
    std::map<void*, std::string> unicodeStrings_;

    void* newReference() { return reinterpret_cast<void*>(nextReference_ += 0x10); }

    friend struct BasicSuiteAccess;
    ResultCode obtain(const char* name, int32_t version, const void** suite);
    ResultCode giveBack(const char* name, int32_t version);
};

}  // namespace harness
