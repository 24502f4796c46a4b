#include "Host.h"

#include "basic/WBBasicControl.h"
#include "suites/Suites.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace harness {

namespace {
Host* currentHost = nullptr;
}

Host::Host() {
    if (currentHost) throw std::logic_error("one Host at a time");
    currentHost = this;
    WBBasicSetCallHook(&basicLibraryCall);
}

Host::~Host() {
    WBBasicSetCallHook(nullptr);
    currentHost = nullptr;
}

Host& Host::current() {
    if (!currentHost) std::abort();  // a harness misuse: the trampolines check exists() first
    return *currentHost;
}

bool Host::exists() { return currentHost != nullptr; }

const BasicSuite* Host::basicSuite() const { return &basicSuiteTable; }

// Calls and faults -------------------------------------------------------------

int Host::callCount(const std::string& operation) const {
    return faults_.callCount(operationNamed(operation));
}

std::vector<std::string> Host::callLog() const {
    std::vector<std::string> names;
    names.reserve(faults_.callLog().size());
    for (Operation operation : faults_.callLog()) names.emplace_back(operationName(operation));
    return names;
}

void Host::failCall(const std::string& operation, int nth, ResultCode code) {
    if (operation.empty()) {
        faults_.failAnyCall(nth, code);
    } else {
        faults_.failCall(operationNamed(operation), nth, code);
    }
}

// User suite -------------------------------------------------------------------

int32_t Host::nextCancelAnswer() {
    ++cancelPolls_;
    return cancelAtPoll_ > 0 && cancelPolls_ >= cancelAtPoll_ ? 1 : 0;
}

// Plug-ins ---------------------------------------------------------------------

ResultCode Host::namePlugin(PluginHandle plugin, const char* name) {
    pluginNames_[plugin] = name ? name : "";
    return 0;
}

std::string Host::pluginName(PluginHandle plugin) const {
    auto it = pluginNames_.find(plugin);
    return it == pluginNames_.end() ? std::string() : it->second;
}

ResultCode Host::registerNotifier(PluginHandle plugin, const char* name, const char* type,
                                  HostNotifierHandle* notifier) {
    notifiers_.push_back({plugin, name ? name : "", type ? type : ""});
    if (notifier) *notifier = nullptr;
    return 0;
}

ResultCode Host::pinPlugin(PluginHandle plugin, HostAccessHandle* access) {
    void* handle = newReference();
    pins_[handle] = plugin;
    if (access) *access = static_cast<HostAccessHandle>(handle);
    return 0;
}

ResultCode Host::unpinPlugin(HostAccessHandle access) { return pins_.erase(access) ? 0 : kUnknownReference; }

ResultCode Host::enterHostContext(HostContext* context) {
    void* entered = newReference();
    contexts_.push_back(entered);
    ++contextsEntered_;
    if (context) *context = static_cast<HostContext>(entered);
    return 0;
}

ResultCode Host::leaveHostContext(HostContext context) {
    // Contexts nest: only the innermost one can be left.
    if (contexts_.empty() || contexts_.back() != context) return kUnknownReference;
    contexts_.pop_back();
    return 0;
}

ResultCode Host::showAboutBox(PluginHandle plugin, const char* first, const char* second) {
    aboutBoxes_.push_back({plugin, first ? first : "", second ? second : ""});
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

ResultCode Host::lookupIndexedString(const void* source, int32_t listId, int32_t index, char* buffer,
                                     int32_t size) const {
    if (!buffer || size <= 0) return kNoStringEntry;
    std::string text;
    if (!lookupString(source, listId, index, text)) {
        buffer[0] = '\0';
        return kNoStringEntry;
    }
    const std::size_t limit = static_cast<std::size_t>(size) - 1;
    const std::size_t length = text.size() < limit ? text.size() : limit;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return 0;
}

ResultCode Host::makeUnicodeString(HostUnicodeStringRef* string, const char* bytes, std::size_t count) {
    if (!string) return kUnknownReference;
    void* made = newReference();
    unicodeStrings_[made] = std::string(bytes ? bytes : "", bytes ? count : 0);
    *string = static_cast<HostUnicodeStringRef>(made);
    return 0;
}

// The place is emptied whether or not the string was one of the host's.
ResultCode Host::disposeUnicodeString(HostUnicodeStringRef* string) {
    if (!string) return kUnknownReference;
    const ResultCode result = unicodeStrings_.erase(*string) ? 0 : kUnknownReference;
    *string = nullptr;
    return result;
}

bool Host::unicodeText(const void* string, std::string& text) const {
    auto it = unicodeStrings_.find(const_cast<void*>(string));
    if (it == unicodeStrings_.end()) return false;
    text = it->second;
    return true;
}

// The alert is captured as the text of its string.
ResultCode Host::showAlert(HostUnicodeStringRef text) {
    std::string shown;
    if (!unicodeText(text, shown)) return kUnknownReference;
    alerts_.push_back(std::move(shown));
    return 0;
}

}  // namespace harness
