// The plug-in framework: "WB Suites Suite" (publishing a plug-in's suite),
// "WB Access Suite" (pinning a plug-in in memory), "WB Plug-ins Suite"
// (naming) and "WB Interface Suite" (held only).
#include "HostCall.h"
#include "suites/Suites.h"

namespace harness {

namespace {

ResultCode registerSuite(void*, PluginHandle plugin, const char* name, int32_t apiVersion,
                         int32_t internalVersion, const void* procs, HostSuiteRef* suite) {
    return hostCall(
        Operation::registerSuite,
        [&](Host& host) {
            return host.suites().registerSuite(plugin, name, apiVersion, internalVersion, procs, suite);
        },
        suite);
}

ResultCode pinPlugin(PluginHandle plugin, HostAccessHandle* access) {
    return hostCall(
        Operation::pinPlugin, [&](Host& host) { return host.pinPlugin(plugin, access); }, access);
}

ResultCode unpinPlugin(HostAccessHandle access) {
    return hostCall(Operation::unpinPlugin, [&](Host& host) { return host.unpinPlugin(access); });
}

ResultCode namePlugin(PluginHandle plugin, const char* name) {
    return hostCall(Operation::namePlugin, [&](Host& host) { return host.namePlugin(plugin, name); });
}

}  // namespace

const WBSuitesSuite suitesSuiteTable = [] {
    WBSuitesSuite table{};
    reserve(table.reserved1To2);
    table.registerSuite = &registerSuite;
    return table;
}();

const WBAccessSuite accessSuiteTable{&pinPlugin, &unpinPlugin};

const WBPluginsSuite pluginsSuiteTable = [] {
    WBPluginsSuite table{};
    reserve(table.reserved1To23);
    table.namePlugin = &namePlugin;
    return table;
}();

const WBInterfaceSuite interfaceSuiteTable{&reservedPlace};

}  // namespace harness
