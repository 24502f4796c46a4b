// The harness's framework services, as far as the module's tests rely on them.
#include "Host.h"
#include "suites/Suites.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(HarnessServicesTest, APublishedSuiteIsObtainedByNameAndApiVersion) {
    harness::Host host;
    static const int procs[5] = {};
    HostSuiteRef reference = nullptr;
    const WBSuitesSuite& suites = harness::suitesSuiteTable;
    ASSERT_EQ(suites.registerSuite(nullptr, nullptr, "ZT Sorvel Suite", 1, 9, procs, &reference), 0);
    const void* table = nullptr;
    EXPECT_EQ(host.basicSuite()->obtainSuite("ZT Sorvel Suite", 1, &table), 0);
    EXPECT_EQ(table, procs);
    EXPECT_EQ(host.basicSuite()->obtainSuite("ZT Sorvel Suite", 9, &table), harness::kSuiteUnavailable)
        << "the internal version is not the one clients ask for";
    EXPECT_EQ(host.basicSuite()->returnSuite("ZT Sorvel Suite", 1), 0);
    EXPECT_EQ(host.heldTotal(), 0);
}

TEST(HarnessServicesTest, StringListsAreNumberedFromOneAndCutToTheBuffer) {
    harness::Host host;
    host.setStringList(16050, {"first", "", "third entry"});
    host.setHostStringList(257, {"host one"});
    const TUIBasicSuite& dialog = harness::dialogSuiteTable;
    void* hostSource = harness::hostInitSuiteTable.hostStringSource();
    char buffer[6];
    struct Case {
        const char* reason;
        void* source;
        int32_t list;
        int32_t index;
        bool found;
        const char* text;
    } cases[] = {
        {"entry 1", nullptr, 16050, 1, true, "first"},
        {"an empty entry is none", nullptr, 16050, 2, false, ""},
        {"cut to size - 1", nullptr, 16050, 3, true, "third"},
        {"past the end", nullptr, 16050, 4, false, ""},
        {"index 0 is none", nullptr, 16050, 0, false, ""},
        {"the host's own list through its source", hostSource, 257, 1, true, "host "},
        {"the host's list is not the plug-in's", nullptr, 257, 1, false, ""},
        {"the plug-in's list is not the host's", hostSource, 16050, 1, false, ""},
    };
    for (const Case& c : cases) {
        std::memset(buffer, 'x', sizeof buffer);
        ResultCode result = dialog.lookupIndexedString(c.source, c.list, c.index, buffer, sizeof buffer);
        EXPECT_EQ(result == 0, c.found) << c.reason;
        if (c.found) {
            EXPECT_STREQ(buffer, c.text) << c.reason;
        }
    }
}

TEST(HarnessServicesTest, EveryOperationCanBeMadeToFail) {
    harness::Host host;
    host.failCall("showAboutBox", 2, 31);
    host.failCall("enterHostContext", 1, 32);
    const TUIBasicSuite& dialog = harness::dialogSuiteTable;
    EXPECT_EQ(dialog.showAboutBox(nullptr, "a", "b"), 0);
    EXPECT_EQ(dialog.showAboutBox(nullptr, "a", "b"), 31);
    EXPECT_EQ(host.aboutBoxes().size(), 1u) << "a failed call records nothing";
    HostContext context = nullptr;
    EXPECT_EQ(harness::contextSuiteTable.enterHostContext(nullptr, &context), 32);
    EXPECT_EQ(host.contextDepth(), 0);
    EXPECT_EQ(harness::contextSuiteTable.enterHostContext(nullptr, &context), 0);
    EXPECT_EQ(harness::contextSuiteTable.leaveHostContext(nullptr), harness::kUnknownReference)
        << "only the context entered can be left";
    EXPECT_EQ(harness::contextSuiteTable.leaveHostContext(context), 0);
    EXPECT_EQ(host.contextDepth(), 0);
}

TEST(HarnessServicesTest, AlertsAreCapturedAsTheTextOfTheirString) {
    harness::Host host;
    const ZTUnicodeStringSuite& strings = harness::unicodeStringSuiteTable;
    HostUnicodeStringRef text = nullptr;
    ASSERT_EQ(strings.makeUnicodeString(&text, "Out of memoryXYZ", 13, 0), 0);
    EXPECT_EQ(harness::userSuiteTable.showAlert(text), 0);
    EXPECT_EQ(host.alerts(), std::vector<std::string>{"Out of memory"});
    EXPECT_EQ(strings.disposeUnicodeString(&text), 0);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(host.liveUnicodeStrings(), 0);
    EXPECT_NE(harness::userSuiteTable.showAlert(text), 0) << "a disposed string cannot be shown";
}
