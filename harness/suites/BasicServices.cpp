// The basic suite handed in every message, the basic library's hook, and the
// one list of the suites the harness serves.
#include "HostCall.h"
#include "basic/WBBasicControl.h"
#include "suites/Suites.h"

#include <iterator>

namespace harness {

namespace {

ResultCode obtainSuite(const char* name, int32_t version, const void** suite) {
    return hostCall(
        Operation::obtainSuite, [&](Host& host) { return host.suites().obtain(name, version, suite); },
        suite);
}

ResultCode returnSuite(const char* name, int32_t version) {
    return hostCall(Operation::returnSuite,
                    [&](Host& host) { return host.suites().giveBack(name, version); });
}

const ServedSuite kServedSuites[] = {
    {WBBlocksSuite::name, WBBlocksSuite::version, &blocksSuiteTable},
    {ZTUserSuite::name, ZTUserSuite::version, &userSuiteTable},
    {WBSuitesSuite::name, WBSuitesSuite::version, &suitesSuiteTable},
    {WBAccessSuite::name, WBAccessSuite::version, &accessSuiteTable},
    {WBPluginsSuite::name, WBPluginsSuite::version, &pluginsSuiteTable},
    {WBInterfaceSuite::name, WBInterfaceSuite::version, &interfaceSuiteTable},
    {ZTNotifierSuite::name, ZTNotifierSuite::version, &notifierSuiteTable},
    {ZTContextSuite::name, ZTContextSuite::version, &contextSuiteTable},
    {ZTUnicodeStringSuite::name, ZTUnicodeStringSuite::version, &unicodeStringSuiteTable},
    {TUIBasicSuite::name, TUIBasicSuite::version, &dialogSuiteTable},
    {LexonHostInitSuite::name, LexonHostInitSuite::version, &hostInitSuiteTable},
    {ZTArtSuite::name, ZTArtSuite::version, &artSuiteTable},
    {ZTPathSuite::name, ZTPathSuite::version, &pathSuiteTable},
    {ZTRasterSuite::name, ZTRasterSuite::version, &rasterSuiteTable},
    {ZTRealMathSuite::name, ZTRealMathSuite::version, &realMathSuiteTable},
    {ZTArtSetSuite::name, ZTArtSetSuite::version, &artSetSuiteTable},
    {ZTRasterizeSuite::name, ZTRasterizeSuite::version, &rasterizeSuiteTable},
    {ZTArtStyleSuite::name, ZTArtStyleSuite::version, &artStyleSuiteTable},
    {ZTPathStyleSuite::name, ZTPathStyleSuite::version, &pathStyleSuiteTable},
};

}  // namespace

const BasicSuite basicSuiteTable{&obtainSuite, &returnSuite};

ServedSuiteList servedSuites() { return {kServedSuites, std::size(kServedSuites)}; }

ResultCode basicLibraryCall(int32_t call) {
    const Operation operation =
        call == WBBasicFreeCall ? Operation::WBBasicFreeBlock : Operation::WBBasicAllocateBlock;
    return hostCall(operation, [](Host&) { return ResultCode{0}; });
}

void reservedPlace() {}

}  // namespace harness
