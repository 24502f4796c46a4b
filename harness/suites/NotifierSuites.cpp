// "ZT Notifier Suite" (registering for notifications) and "ZT Context Suite"
// (the host's application context around a notification).
#include "Host.h"
#include "suites/Suites.h"

namespace harness {

namespace {

ResultCode registerNotifier(PluginHandle plugin, const char* name, const char* type,
                            HostNotifierHandle* notifier) {
    if (ResultCode fault = Host::current().enter("registerNotifier")) return fault;
    Host::current().addNotifier({plugin, name ? name : "", type ? type : ""});
    if (notifier) *notifier = nullptr;
    return 0;
}

ResultCode enterHostContext(PluginHandle, HostContext* context) {
    if (ResultCode fault = Host::current().enter("enterHostContext")) {
        if (context) *context = nullptr;
        return fault;
    }
    void* entered = Host::current().enterContext();
    if (context) *context = static_cast<HostContext>(entered);
    return 0;
}

ResultCode leaveHostContext(HostContext context) {
    if (ResultCode fault = Host::current().enter("leaveHostContext")) return fault;
    return Host::current().leaveContext(context);
}

ZTContextSuite makeContextTable() {
    ZTContextSuite table{};
    table.enterHostContext = &enterHostContext;
    table.leaveHostContext = &leaveHostContext;
    return table;
}

}  // namespace

const ZTNotifierSuite& notifierSuiteTable() {
    static const ZTNotifierSuite table{&registerNotifier};
    return table;
}

const ZTContextSuite& contextSuiteTable() {
    static const ZTContextSuite table = makeContextTable();
    return table;
}

}  // namespace harness
