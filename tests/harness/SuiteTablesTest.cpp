// The served tables as the module sees them: no null place anywhere, an
// answer instead of a crash from what the harness cannot serve, and no
// exception out of a trampoline.
#include "HarnessCodes.h"
#include "Host.h"
#include "suites/Suites.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

template <class Suite>
std::pair<std::string, std::size_t> sizeOf() {
    return {Suite::name, sizeof(Suite)};
}

}  // namespace

TEST(SuiteTablesTest, EveryPlaceOfEveryServedTableHoldsAFunction) {
    harness::Host host;
    // The 18 suites the module holds, and the one its error reports borrow.
    const std::map<std::string, std::size_t> sizes{
        sizeOf<WBBlocksSuite>(),    sizeOf<ZTUserSuite>(),        sizeOf<WBSuitesSuite>(),
        sizeOf<WBAccessSuite>(),    sizeOf<WBPluginsSuite>(),     sizeOf<WBInterfaceSuite>(),
        sizeOf<ZTNotifierSuite>(),  sizeOf<ZTContextSuite>(),     sizeOf<ZTUnicodeStringSuite>(),
        sizeOf<TUIBasicSuite>(),    sizeOf<LexonHostInitSuite>(), sizeOf<ZTArtSuite>(),
        sizeOf<ZTPathSuite>(),      sizeOf<ZTRasterSuite>(),      sizeOf<ZTRealMathSuite>(),
        sizeOf<ZTArtSetSuite>(),    sizeOf<ZTRasterizeSuite>(),   sizeOf<ZTArtStyleSuite>(),
        sizeOf<ZTPathStyleSuite>(),
    };
    std::size_t served = 0;
    for (const harness::ServedSuite& suite : harness::servedSuites()) {
        ++served;
        EXPECT_EQ(host.suiteTable(suite.name, suite.version), suite.table) << suite.name;
        auto size = sizes.find(suite.name);
        ASSERT_NE(size, sizes.end()) << suite.name;
        for (std::size_t place = 0; place < size->second / sizeof(void*); ++place) {
            uintptr_t entry = 0;
            std::memcpy(&entry, static_cast<const char*>(suite.table) + place * sizeof(void*), sizeof entry);
            EXPECT_NE(entry, 0u) << suite.name << " #" << place + 1;
        }
    }
    EXPECT_EQ(served, sizes.size());
    harness::realMathSuiteTable.reserved1To43[20]();  // a reserved place does nothing
}

TEST(SuiteTablesTest, AnExceptionInTheHarnessStopsAtTheTrampolineAsACode) {
    harness::Host host;
    host.setModuleStrings([](int32_t) -> std::string { throw std::runtime_error("resource table broken"); });
    char buffer[16] = "untouched";
    EXPECT_EQ(harness::dialogSuiteTable.lookupIndexedString(nullptr, 16050, 1, buffer, sizeof buffer),
              harness::kHarnessException);
    HostContext context = nullptr;
    EXPECT_EQ(harness::contextSuiteTable.enterHostContext(nullptr, &context), 0)
        << "the host goes on serving";
    EXPECT_EQ(harness::contextSuiteTable.leaveHostContext(context), 0);
}
