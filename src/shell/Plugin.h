// The plug-in object that lives between the host's calls. Plugin is the
// reusable base: one virtual operation per host event, each with a fixed
// default answer, so a derived plug-in overrides exactly what it serves.
// Objects live in the host's basic-library memory (class operator new).
#pragma once

#include "host/FrameworkSuites.h"
#include "host/HostMessage.h"
#include "base/Failure.h"
#include "shell/MessageHandlers.h"

#include <cstddef>
#include <cstdint>

struct SuiteSet;

constexpr std::size_t kPluginNameSize = 256;

// The clock of the failure-report throttle: calendar seconds. Tests replace it.
extern int64_t (*reportClock)();
int64_t calendarSeconds();

class Plugin {
public:
    explicit Plugin(PluginHandle handle);
    Plugin(const Plugin&) = default;
    Plugin& operator=(const Plugin&) = delete;

    // Object memory from the host's basic library; null (no exception) when
    // the host has none, so `new` of a plug-in yields null.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    // The virtual operations, in the order of the table.
    virtual ~Plugin();
    virtual void reportFailure(ResultCode code, const char* caller, const char* selector,
                               HostMessage* message);
    virtual ResultCode holdModule(bool hold);
    virtual ResultCode onStartup(HostMessage* message);
    virtual ResultCode onAppStarted();
    virtual ResultCode onShutdown(HostMessage* message);
    virtual ResultCode onUnload(HostMessage* message);
    virtual ResultCode onReload(HostMessage* message);
    virtual ResultCode onPropertyAcquire(HostMessage* message);
    virtual ResultCode onPropertyRelease(HostMessage* message);
    virtual ResultCode copyName(char* buffer, std::size_t size);
    virtual ResultCode onAbout(HostMessage* message);
    virtual ResultCode onPurge();
    virtual ResultCode dispatch(const char* caller, const char* selector, HostMessage* message);
    virtual ResultCode setCurrentPlugin(Plugin* plugin);
    virtual ResultCode afterStartup();
    virtual ResultCode fillSuiteProcs();
    virtual ResultCode clearSuiteProcs();
    virtual ResultCode refreshOptionalSuites();
    virtual ResultCode onNotification(HostMessage* message);
    virtual ResultCode onDoAction(HostMessage* message);
#define SORVEL_DECLARE_HANDLER(caller, selector, operation, answer) \
    virtual ResultCode operation(HostMessage* message);
    SORVEL_PLAIN_HANDLERS(SORVEL_DECLARE_HANDLER)
#undef SORVEL_DECLARE_HANDLER
    // Places no message reaches, kept so that the table keeps its shape.
    virtual ResultCode reserved64();
    virtual ResultCode reserved65();
    virtual ResultCode reserved66();
    virtual ResultCode reserved67();
    virtual ResultCode reserved68();
    virtual ResultCode reserved69();
    virtual void reserved70();
    virtual ResultCode onScriptMessage(const char* selector, HostMessage* message);

    // Fields, in order.
    PluginHandle pluginHandle;
    char name[kPluginNameSize];
    SuiteSet* suites = nullptr;
    int32_t holdCount = 0;
    HostAccessHandle accessHandle = nullptr;
    ResultCode lastReportedCode = 0;
    int32_t repeatSeconds = 5;
    int32_t wantAppStartedNotifier = 1;
    int32_t throttleReports = 1;
    int64_t lastReportTime = 0;

protected:
    // Makes and checks a new SuiteSet (start-up and reload); 0 or the failure code.
    ResultCode takeSuites();

private:
    ResultCode dispatchNotifier(const char* selector, HostMessage* message);
};
