// Routing of host messages to the plug-in's operations. Both tables are data
// walked by one loop; since every comparison is exact, the order of the rows
// changes no outcome, and they are kept in the order the events are listed.
#include "shell/Plugin.h"

#include "base/Guard.h"
#include "base/HostSuites.h"
#include "shell/TextHelpers.h"

namespace {

constexpr const char* kAppStartedType = "ZT Application Started Notifier";

struct PlainRow {
    const char* caller;
    const char* selector;
    ResultCode (Plugin::*operation)(HostMessage*);
};

const PlainRow plainRows[] = {
#define SORVEL_HANDLER_ROW(caller, selector, operation, answer) {caller, selector, &Plugin::operation},
    SORVEL_PLAIN_HANDLERS(SORVEL_HANDLER_ROW)
#undef SORVEL_HANDLER_ROW
};

// Rows with behaviour of their own; a null selector takes any selector.
struct SpecialRow {
    const char* caller;
    const char* selector;
    ResultCode (*route)(Plugin& plugin, const char* selector, HostMessage* message);
};

const SpecialRow specialRows[] = {
    {"WB Access", "Unload", [](Plugin& p, const char*, HostMessage* m) { return p.onUnload(m); }},
    {"WB Access", "Reload", [](Plugin& p, const char*, HostMessage* m) { return p.onReload(m); }},
    {"WB Interface", "About", [](Plugin& p, const char*, HostMessage* m) { return p.onAbout(m); }},
    // Start-up was done by the entry point before the message got here.
    {"WB Interface", "Startup", [](Plugin&, const char*, HostMessage*) { return kNoError; }},
    {"WB Cache", "Plug-in Purge",
     [](Plugin& p, const char*, HostMessage*) { return p.onPurge() == kNoError ? kNoError : kPurgeRefused; }},
    {"WB Properties", "Acquire",
     [](Plugin& p, const char*, HostMessage* m) { return p.onPropertyAcquire(m); }},
    {"WB Properties", "Release",
     [](Plugin& p, const char*, HostMessage* m) { return p.onPropertyRelease(m); }},
    {"Action Manager", "Do Action", [](Plugin& p, const char*, HostMessage* m) { return p.onDoAction(m); }},
    {"ZT Script Message Caller", nullptr,
     [](Plugin& p, const char* s, HostMessage* m) { return p.onScriptMessage(s, m); }},
};

// Enters the host's application context for the span of a notification and
// leaves it on every way out, an exception included.
class HostContextScope {
public:
    explicit HostContextScope(PluginHandle plugin) {
        if (contextSuite) contextSuite->enterHostContext(plugin, &context_);
    }
    ~HostContextScope() {
        if (contextSuite) contextSuite->leaveHostContext(context_);
    }
    HostContextScope(const HostContextScope&) = delete;
    HostContextScope& operator=(const HostContextScope&) = delete;

private:
    HostContext context_ = nullptr;
};

}  // namespace

ResultCode Plugin::dispatchNotifier(const char* selector, HostMessage* message) {
    HostContextScope context(message->pluginHandle);
    const char* type = reinterpret_cast<NotifierMessage*>(message)->notifierType;
    ResultCode result = kMessageNotHandled;
    if (sameText(type, kAppStartedType)) {
        result = onAppStarted();
        if (result != kNoError && result != kMessageNotHandled) return result;
    }
    if (sameText(selector, "ZT Notify")) result = onNotification(message);
    return result;
}

ResultCode Plugin::dispatch(const char* caller, const char* selector, HostMessage* message) {
    return guardCall([&] {
        refreshOptionalSuites();
        if (sameText(caller, "ZT Notifier")) return dispatchNotifier(selector, message);
        for (const SpecialRow& row : specialRows) {
            if (sameText(caller, row.caller) && (!row.selector || sameText(selector, row.selector))) {
                return row.route(*this, selector, message);
            }
        }
        for (const PlainRow& row : plainRows) {
            if (sameText(caller, row.caller) && sameText(selector, row.selector)) {
                return (this->*row.operation)(message);
            }
        }
        return kMessageNotHandled;
    });
}
