// The emulated host: a host of parts. One Host is current per process at a
// time: host suite functions carry no context, so they reach it through
// Host::current().
//
// Parts, one concern each:
// - faults():   the fault plan, the one entry every host operation passes
//               (counts, log, planned faults, the block budget);
// - blocks():   the blocks of "WB Blocks Suite";
// - suites():   the suites served and published, the uses held;
// - document(): the art objects the artwork suites serve.
// The Host itself keeps the framework's small records (plug-in names, pins,
// contexts, notifiers, progress, alerts, string lists), and forwards the calls
// tests make most to its parts.
#pragma once

#include "BlockStore.h"
#include "FaultPlan.h"
#include "HarnessCodes.h"
#include "document/Document.h"
#include "host/BasicSuite.h"
#include "host/FrameworkSuites.h"
#include "host/ResultCodes.h"
#include "suites/SuiteRegistry.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace harness {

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

    // Parts ---------------------------------------------------------------
    FaultPlan& faults() { return faults_; }
    const FaultPlan& faults() const { return faults_; }
    BlockStore& blocks() { return blocks_; }
    const BlockStore& blocks() const { return blocks_; }
    SuiteRegistry& suites() { return suites_; }
    const SuiteRegistry& suites() const { return suites_; }
    Document& document() { return document_; }
    const Document& document() const { return document_; }

    // Suites --------------------------------------------------------------
    const BasicSuite* basicSuite() const;
    void provideSuite(const std::string& name, int32_t version, const void* table) {
        suites_.provide(name, version, table);
    }
    void withdrawSuite(const std::string& name) { suites_.withdraw(name); }
    const void* suiteTable(const std::string& name, int32_t version) const {
        return suites_.table(name, version);
    }
    int heldCount(const std::string& name) const { return suites_.heldCount(name); }
    int heldTotal() const { return suites_.heldTotal(); }
    const std::vector<SuiteEvent>& suiteLog() const { return suites_.log(); }
    void clearSuiteLog() { suites_.clearLog(); }
    const std::vector<RegisteredSuite>& registeredSuites() const { return suites_.registered(); }
    // Forgets every plug-in's registrations: for a run that starts the module
    // again and again, once it is shut down.
    void clearRegisteredSuites() { suites_.clearRegistered(); }

    // Calls and faults, by operation name ------------------------------------
    // Names are the suite operations' own ("readSegments", "newBlock") and
    // the basic library's ("WBBasicAllocateBlock"); an unknown name throws
    // std::invalid_argument.
    int callCount(const std::string& operation) const;
    // Names of the operations called, in order.
    std::vector<std::string> callLog() const;
    void clearCallLog() { faults_.clearCallLog(); }
    // Makes the nth call from now (1 = the next) of `operation` answer
    // `code`; an empty name counts the calls of every operation.
    void failCall(const std::string& operation, int nth, ResultCode code);
    void clearFaults() { faults_.clearFaults(); }
    // The host's memory: blocks live at once, and the pixels of any one
    // raster art (with the layers its rendering needs), past `bytes` are
    // refused with `code`.
    void setAllocationBudget(std::size_t bytes, ResultCode code) {
        faults_.setAllocationBudget(bytes, code);
        document_.setRasterByteLimit(bytes, code);
    }
    void clearAllocationBudget() {
        faults_.clearAllocationBudget();
        document_.clearRasterByteLimit();
    }

    // Blocks ----------------------------------------------------------------
    std::size_t liveBlockCount() const { return blocks_.liveCount(); }
    std::size_t liveBlocksLabelled(const std::string& label) const { return blocks_.liveLabelled(label); }
    std::size_t liveBytes() const { return blocks_.liveBytes(); }
    std::size_t peakBytes() const { return blocks_.peakBytes(); }
    void resetPeak() { blocks_.resetPeak(); }
    std::string leakReport() const { return blocks_.leakReport(); }
    void poisonNewBlocks(bool poison) { blocks_.poisonNewBlocks(poison); }
    const std::vector<std::string>& allocationLabels() const { return blocks_.allocationLabels(); }

    // Art sets -------------------------------------------------------------
    // Sets made through "ZT Art Set Suite" and not yet removed.
    std::size_t liveArtSetCount() const { return document_.artSetCount(); }

    // User suite ------------------------------------------------------------
    // userCancelled answers non-zero from the nth poll on (1 = the first); 0: never.
    void cancelAfterPolls(int nth) { cancelAtPoll_ = nth; }
    int cancelPolls() const { return cancelPolls_; }
    int32_t nextCancelAnswer();
    const std::vector<std::pair<int32_t, int32_t>>& progressReports() const { return progress_; }
    void recordProgress(int32_t done, int32_t total) { progress_.emplace_back(done, total); }
    void clearProgressReports() { progress_.clear(); }
    ResultCode showAlert(HostUnicodeStringRef text);
    // Texts shown through showAlert, in order.
    const std::vector<std::string>& alerts() const { return alerts_; }
    void clearAlerts() { alerts_.clear(); }

    // Plug-ins --------------------------------------------------------------
    ResultCode namePlugin(PluginHandle plugin, const char* name);
    std::string pluginName(PluginHandle plugin) const;
    ResultCode registerNotifier(PluginHandle plugin, const char* name, const char* type,
                                HostNotifierHandle* notifier);
    const std::vector<NotifierRecord>& notifiers() const { return notifiers_; }
    void clearNotifiers() { notifiers_.clear(); }
    // Pins of plug-ins in memory: pinPlugin hands out an access handle.
    ResultCode pinPlugin(PluginHandle plugin, HostAccessHandle* access);
    ResultCode unpinPlugin(HostAccessHandle access);
    int livePins() const { return static_cast<int>(pins_.size()); }
    // Host application contexts entered and not yet left; they nest.
    ResultCode enterHostContext(HostContext* context);
    ResultCode leaveHostContext(HostContext context);
    int contextDepth() const { return static_cast<int>(contexts_.size()); }
    int contextsEntered() const { return contextsEntered_; }
    ResultCode showAboutBox(PluginHandle plugin, const char* first, const char* second);
    const std::vector<AboutBox>& aboutBoxes() const { return aboutBoxes_; }
    void clearAboutBoxes() { aboutBoxes_.clear(); }

    // Strings ---------------------------------------------------------------
    // Entries (from 1) of a string list of the plug-ins; replaces the list.
    void setStringList(int32_t listId, std::vector<std::string> entries);
    // Entries of one of the host's own lists, found through hostStringSource.
    void setHostStringList(int32_t listId, std::vector<std::string> entries);
    // Where plug-in strings are found when no list was set: a loaded module's
    // own string table (string identifier = list + index). Empty: none.
    void setModuleStrings(std::function<std::string(int32_t id)> lookup) {
        moduleStrings_ = std::move(lookup);
    }
    // The source handle under which the host's own lists are found.
    void* hostStringSource() const;
    // Entry `index` of `listId` from `source`; false when there is none.
    bool lookupString(const void* source, int32_t listId, int32_t index, std::string& text) const;
    // The same into a buffer, cut to its size; an empty entry counts as none.
    ResultCode lookupIndexedString(const void* source, int32_t listId, int32_t index, char* buffer,
                                   int32_t size) const;
    // Host Unicode strings: made from bytes, shown, disposed.
    ResultCode makeUnicodeString(HostUnicodeStringRef* string, const char* bytes, std::size_t count);
    ResultCode disposeUnicodeString(HostUnicodeStringRef* string);
    bool unicodeText(const void* string, std::string& text) const;
    int liveUnicodeStrings() const { return static_cast<int>(unicodeStrings_.size()); }

private:
    FaultPlan faults_;
    BlockStore blocks_{faults_};
    SuiteRegistry suites_;
    Document document_;

    int cancelAtPoll_ = 0;
    int cancelPolls_ = 0;
    std::vector<std::pair<int32_t, int32_t>> progress_;
    std::vector<std::string> alerts_;

    std::map<PluginHandle, std::string> pluginNames_;
    std::vector<NotifierRecord> notifiers_;
    std::map<void*, PluginHandle> pins_;
    std::vector<void*> contexts_;
    int contextsEntered_ = 0;
    uintptr_t nextReference_ = 0x1000;

    std::map<int32_t, std::vector<std::string>> pluginLists_;
    std::map<int32_t, std::vector<std::string>> hostLists_;
    std::function<std::string(int32_t)> moduleStrings_;
    std::vector<AboutBox> aboutBoxes_;
    std::map<void*, std::string> unicodeStrings_;

    void* newReference() { return reinterpret_cast<void*>(nextReference_ += 0x10); }
};

}  // namespace harness
