#include "shell/Plugin.h"

#include "base/Blocks.h"
#include "shell/ErrorReporting.h"
#include "base/HostSuites.h"
#include "shell/SuiteAcquisition.h"
#include "shell/TextHelpers.h"

#include <ctime>

namespace {
constexpr int32_t kAboutList = 16600;
constexpr const char* kAppStartedType = "ZT Application Started Notifier";
}  // namespace

int64_t calendarSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

int64_t (*reportClock)() = &calendarSeconds;

Plugin::Plugin(PluginHandle handle) : pluginHandle(handle) {
    copyBounded(name, sizeof name, "Plugin", sizeof name - 1);
}

Plugin::~Plugin() = default;

void* Plugin::operator new(std::size_t size) noexcept { return allocObject(size); }

void Plugin::operator delete(void* block) noexcept { freeObject(block); }

// Lifecycle
// =========

ResultCode Plugin::takeSuites() {
    if (!suites) suites = makeSuiteSet();
    if (!suites) return kNoMemory;
    // Forced, so that releasing a set whose acquisition failed part-way
    // returns exactly the suites obtained before the failure.
    suiteUseCount = 1;
    if (ResultCode error = suites->error) {
        destroySuiteSet(suites);
        suites = nullptr;
        return error;
    }
    return kNoError;
}

ResultCode Plugin::onStartup(HostMessage*) {
    setCurrentPlugin(this);
    if (ResultCode result = takeSuites()) return result;
    if (ResultCode result = pluginsSuite->namePlugin(pluginHandle, name)) return result;
    if (wantAppStartedNotifier) {
        char notifierName[kLineSize];
        formatLine(notifierName, "%s App Started Notifier", name);
        if (ResultCode result =
                notifierSuite->registerNotifier(pluginHandle, notifierName, kAppStartedType, nullptr)) {
            return result;
        }
    }
    if (ResultCode result = afterStartup()) return result;
    fillSuiteProcs();
    return kNoError;
}

ResultCode Plugin::onShutdown(HostMessage*) {
    destroySuiteSet(suites);
    suites = nullptr;
    setCurrentPlugin(nullptr);
    return kNoError;
}

ResultCode Plugin::onUnload(HostMessage*) {
    clearSuiteProcs();
    setCurrentPlugin(nullptr);
    destroySuiteSet(suites);
    suites = nullptr;
    return kNoError;
}

ResultCode Plugin::onReload(HostMessage*) {
    setCurrentPlugin(this);
    if (ResultCode result = takeSuites()) return result;
    fillSuiteProcs();
    return kNoError;
}

ResultCode Plugin::onAbout(HostMessage* message) {
    char first[kLineSize] = "";
    char second[kLineSize] = "";
    if (!dialogSuite) return kNoError;
    PluginHandle source = message ? message->pluginHandle : pluginHandle;
    dialogSuite->lookupIndexedString(source, kAboutList, 1, first, kLineSize);
    dialogSuite->lookupIndexedString(source, kAboutList, 2, second, kLineSize);
    dialogSuite->showAboutBox(pluginHandle, first, second);
    return kNoError;
}

// Failures and holding
// ====================

void Plugin::reportFailure(ResultCode code, const char*, const char*, HostMessage*) {
    if (isSilent(code)) return;
    const int64_t now = reportClock();
    if (code == lastReportedCode && throttleReports && now < lastReportTime + repeatSeconds) return;
    lastReportedCode = code;
    lastReportTime = now;
    showCode(pluginHandle, code);
}

ResultCode Plugin::holdModule(bool hold) {
    if (hold) {
        if (++holdCount == 1 && accessSuite) accessSuite->pinPlugin(pluginHandle, &accessHandle);
    } else if (holdCount <= 0) {
        holdCount = 0;
    } else if (--holdCount == 0) {
        if (accessSuite) accessSuite->unpinPlugin(accessHandle);
        accessHandle = nullptr;
    }
    return kNoError;
}

// Defaults
// ========

ResultCode Plugin::onAppStarted() { return kNoError; }
ResultCode Plugin::onPropertyAcquire(HostMessage*) { return kMessageNotHandled; }
ResultCode Plugin::onPropertyRelease(HostMessage*) { return kMessageNotHandled; }

ResultCode Plugin::copyName(char* buffer, std::size_t size) {
    if (size > 0) copyBounded(buffer, size, name, size - 1);
    return kNoError;
}

ResultCode Plugin::onPurge() { return kNoError; }
ResultCode Plugin::setCurrentPlugin(Plugin*) { return kNoError; }
ResultCode Plugin::afterStartup() { return kNoError; }
ResultCode Plugin::fillSuiteProcs() { return kNoError; }
ResultCode Plugin::clearSuiteProcs() { return kNoError; }

ResultCode Plugin::refreshOptionalSuites() {
    if (suites) ::refreshOptionalSuites(*suites);
    return kNoError;
}

ResultCode Plugin::onNotification(HostMessage*) { return kNoError; }
ResultCode Plugin::onDoAction(HostMessage*) { return kNoError; }

#define SORVEL_DEFINE_HANDLER(caller, selector, operation, answer) \
    ResultCode Plugin::operation(HostMessage*) { return answer; }
SORVEL_PLAIN_HANDLERS(SORVEL_DEFINE_HANDLER)
#undef SORVEL_DEFINE_HANDLER

ResultCode Plugin::reserved64() { return kNoError; }
ResultCode Plugin::reserved65() { return kNoError; }
ResultCode Plugin::reserved66() { return kNoError; }
ResultCode Plugin::reserved67() { return kNoError; }
ResultCode Plugin::reserved68() { return kNoError; }
ResultCode Plugin::reserved69() { return kNoError; }
void Plugin::reserved70() {}

ResultCode Plugin::onScriptMessage(const char*, HostMessage*) { return kNoError; }
