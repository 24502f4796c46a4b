// The plug-in framework: "WB Suites Suite" (publishing a plug-in's suite),
// "WB Access Suite" (pinning a plug-in in memory), "WB Plug-ins Suite"
// (naming) and "WB Interface Suite" (held only).
#include "Host.h"
#include "suites/Suites.h"

namespace harness {

namespace {

ResultCode registerSuite(void*, PluginHandle plugin, const char* name, int32_t apiVersion,
                         int32_t internalVersion, const void* procs, HostSuiteRef* suite) {
    if (ResultCode fault = Host::current().enter("registerSuite")) return fault;
    ResultCode result = Host::current().registerSuite(plugin, name, apiVersion, internalVersion, procs);
    if (suite) *suite = result == 0 ? reinterpret_cast<HostSuiteRef>(const_cast<void*>(procs)) : nullptr;
    return result;
}

ResultCode pinPlugin(PluginHandle plugin, HostAccessHandle* access) {
    if (ResultCode fault = Host::current().enter("pinPlugin")) return fault;
    void* handle = Host::current().pin(plugin);
    if (access) *access = static_cast<HostAccessHandle>(handle);
    return 0;
}

ResultCode unpinPlugin(HostAccessHandle access) {
    if (ResultCode fault = Host::current().enter("unpinPlugin")) return fault;
    return Host::current().unpin(access);
}

ResultCode namePlugin(PluginHandle plugin, const char* name) {
    if (ResultCode fault = Host::current().enter("namePlugin")) return fault;
    Host::current().namePlugin(plugin, name);
    return 0;
}

WBSuitesSuite makeSuitesTable() {
    WBSuitesSuite table{};
    table.registerSuite = &registerSuite;
    return table;
}

WBPluginsSuite makePluginsTable() {
    WBPluginsSuite table{};
    table.namePlugin = &namePlugin;
    return table;
}

}  // namespace

const WBSuitesSuite& suitesSuiteTable() {
    static const WBSuitesSuite table = makeSuitesTable();
    return table;
}

const WBAccessSuite& accessSuiteTable() {
    static const WBAccessSuite table{&pinPlugin, &unpinPlugin};
    return table;
}

const WBPluginsSuite& pluginsSuiteTable() {
    static const WBPluginsSuite table = makePluginsTable();
    return table;
}

const WBInterfaceSuite& interfaceSuiteTable() {
    static const WBInterfaceSuite table{};
    return table;
}

}  // namespace harness
