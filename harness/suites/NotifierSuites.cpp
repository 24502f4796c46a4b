// "ZT Notifier Suite" (registering for notifications) and "ZT Context Suite"
// (the host's application context around a notification).
#include "HostCall.h"
#include "suites/Suites.h"

namespace harness {

namespace {

ResultCode registerNotifier(PluginHandle plugin, const char* name, const char* type,
                            HostNotifierHandle* notifier) {
    return hostCall(
        Operation::registerNotifier,
        [&](Host& host) { return host.registerNotifier(plugin, name, type, notifier); }, notifier);
}

ResultCode enterHostContext(PluginHandle, HostContext* context) {
    return hostCall(
        Operation::enterHostContext, [&](Host& host) { return host.enterHostContext(context); }, context);
}

ResultCode leaveHostContext(HostContext context) {
    return hostCall(Operation::leaveHostContext, [&](Host& host) { return host.leaveHostContext(context); });
}

}  // namespace

const ZTNotifierSuite notifierSuiteTable{&registerNotifier};

const ZTContextSuite contextSuiteTable = [] {
    ZTContextSuite table{};
    reserve(table.reserved1);
    table.enterHostContext = &enterHostContext;
    table.leaveHostContext = &leaveHostContext;
    return table;
}();

}  // namespace harness
