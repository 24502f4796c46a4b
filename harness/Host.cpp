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
    provideSuite(WBSuitesSuite::name, WBSuitesSuite::version, &suitesSuiteTable());
    provideSuite(WBAccessSuite::name, WBAccessSuite::version, &accessSuiteTable());
    provideSuite(WBPluginsSuite::name, WBPluginsSuite::version, &pluginsSuiteTable());
    provideSuite(WBInterfaceSuite::name, WBInterfaceSuite::version, &interfaceSuiteTable());
    provideSuite(ZTNotifierSuite::name, ZTNotifierSuite::version, &notifierSuiteTable());
    provideSuite(ZTContextSuite::name, ZTContextSuite::version, &contextSuiteTable());
    provideSuite(ZTUnicodeStringSuite::name, ZTUnicodeStringSuite::version, &unicodeStringSuiteTable());
    provideSuite(TUIBasicSuite::name, TUIBasicSuite::version, &dialogSuiteTable());
    provideSuite(LexonHostInitSuite::name, LexonHostInitSuite::version, &hostInitSuiteTable());
    provideArtworkSuites(*this);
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
    if (it != suites_.end() && it->second.version == version) return it->second.table;
    // Suites published by plug-ins, the latest registration first.
    for (auto r = registered_.rbegin(); r != registered_.rend(); ++r) {
        if (r->name == name && r->apiVersion == version) return r->procs;
    }
    return nullptr;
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
        result = kNoMemory;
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

// Plug-ins ---------------------------------------------------------------------

ResultCode Host::registerSuite(PluginHandle plugin, const char* name, int32_t apiVersion,
                               int32_t internalVersion, const void* procs) {
    if (!name || !procs) return kUnknownReference;
    registered_.push_back({plugin, name, apiVersion, internalVersion, procs});
    return 0;
}

std::string Host::pluginName(PluginHandle plugin) const {
    auto it = pluginNames_.find(plugin);
    return it == pluginNames_.end() ? std::string() : it->second;
}

HostAccessHandleValue Host::pin(PluginHandle plugin) {
    void* access = newReference();
    pins_[access] = plugin;
    return access;
}

ResultCode Host::unpin(HostAccessHandleValue access) {
    return pins_.erase(access) ? 0 : kUnknownReference;
}

void* Host::enterContext() {
    void* context = newReference();
    contexts_.push_back(context);
    ++contextsEntered_;
    return context;
}

ResultCode Host::leaveContext(void* context) {
    // Contexts nest: only the innermost one can be left.
    if (contexts_.empty() || contexts_.back() != context) return kUnknownReference;
    contexts_.pop_back();
    return 0;
}

// Strings ----------------------------------------------------------------------

namespace {
// The address of this object is the host's own string source.
const char hostStringSourceTag = 0;
}  // namespace

void Host::setStringList(int32_t listId, std::vector<std::string> entries) {
    pluginLists_[listId] = std::move(entries);
}

void Host::setHostStringList(int32_t listId, std::vector<std::string> entries) {
    hostLists_[listId] = std::move(entries);
}

void Host::clearStringLists() {
    pluginLists_.clear();
    hostLists_.clear();
}

void* Host::hostStringSource() const { return const_cast<char*>(&hostStringSourceTag); }

bool Host::lookupString(const void* source, int32_t listId, int32_t index, std::string& text) const {
    const auto& lists = source == &hostStringSourceTag ? hostLists_ : pluginLists_;
    auto it = lists.find(listId);
    if (it != lists.end()) {
        if (index < 1 || static_cast<std::size_t>(index) > it->second.size()) return false;
        text = it->second[static_cast<std::size_t>(index) - 1];
        return !text.empty();
    }
    if (source == &hostStringSourceTag || !moduleStrings_) return false;
    text = moduleStrings_(listId + index);
    return !text.empty();
}

void* Host::makeUnicodeString(const char* bytes, std::size_t count) {
    void* string = newReference();
    unicodeStrings_[string] = std::string(bytes ? bytes : "", bytes ? count : 0);
    return string;
}

ResultCode Host::disposeUnicodeString(void* string) {
    return unicodeStrings_.erase(string) ? 0 : kUnknownReference;
}

bool Host::unicodeText(const void* string, std::string& text) const {
    auto it = unicodeStrings_.find(const_cast<void*>(string));
    if (it == unicodeStrings_.end()) return false;
    text = it->second;
    return true;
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
