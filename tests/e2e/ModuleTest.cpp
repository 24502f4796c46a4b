#include "ModuleFixture.h"

#include <sorvel/SorvelSuite.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// The suite as a client plug-in gets it: by name and version through the basic suite.
const SorvelSuite* acquireSorvelSuite(harness::Host& host) {
    const void* table = nullptr;
    if (host.basicSuite()->obtainSuite(kSorvelSuiteName, kSorvelSuiteVersion, &table) != 0) return nullptr;
    return static_cast<const SorvelSuite*>(table);
}

}  // namespace

TEST_F(ModuleTest, StartupObtainsTheSuitesNamesThePluginAndPublishesTheSuite) {
    ASSERT_EQ(module.send("WB Interface", "Startup"), 0);
    EXPECT_NE(module.pluginData(), nullptr);
    EXPECT_EQ(suiteNames(true), moduleSuites());
    EXPECT_EQ(host.pluginName(module.handle()), "KestorySorvel");
    ASSERT_EQ(host.notifiers().size(), 1u);
    EXPECT_EQ(host.notifiers()[0].plugin, module.handle());
    EXPECT_EQ(host.notifiers()[0].name, "KestorySorvel App Started Notifier");
    EXPECT_EQ(host.notifiers()[0].type, "ZT Application Started Notifier");
    ASSERT_EQ(host.registeredSuites().size(), 1u);
    EXPECT_EQ(host.registeredSuites()[0].name, "ZT Sorvel Suite");
    EXPECT_EQ(host.registeredSuites()[0].apiVersion, 1);
    EXPECT_EQ(host.registeredSuites()[0].internalVersion, 1);
    EXPECT_TRUE(host.alerts().empty());
}

TEST_F(ModuleTest, AClientFillsParametersWithEachDefaultSetThroughTheSuite) {
    ASSERT_EQ(module.send("WB Interface", "Startup"), 0);
    const SorvelSuite* suite = acquireSorvelSuite(host);
    ASSERT_NE(suite, nullptr);
    EXPECT_EQ(static_cast<const void*>(suite), host.registeredSuites()[0].procs);
    const void* other = nullptr;
    EXPECT_NE(host.basicSuite()->obtainSuite(kSorvelSuiteName, 2, &other), 0) << "only version 1";

    struct Case {
        const char* reason;
        float falloffDistance, resolution, featherAmount;
        uint16_t flags;
    } expected[] = {
        {"feather: distance x resolution", 6.0f, 3.0f, 0.25f, 0x54A8},
        {"colour: no feather", 6.0f, 3.0f, 0.0f, 0x930F},
        {"falloff: 20 whatever the resolution", 20.0f, 3.0f, 0.0f, 0x1A05},
    };
    SorvelParams params[3];
    std::memset(params, 0xAB, sizeof params);
    EXPECT_EQ(suite->setFeatherDefaults(&params[0], 2.0f, 3.0f, 0.25f), 0);
    EXPECT_EQ(suite->setColorDefaults(&params[1], 2.0f, 3.0f), 0);
    EXPECT_EQ(suite->setFalloffDefaults(&params[2], 3.0f), 0);
    for (int i = 0; i < 3; ++i) {
        const Case& c = expected[i];
        EXPECT_EQ(params[i].falloffDistance, c.falloffDistance) << c.reason;
        EXPECT_EQ(params[i].resolution, c.resolution) << c.reason;
        EXPECT_EQ(params[i].featherAmount, c.featherAmount) << c.reason;
        EXPECT_EQ(params[i].maxDepth, -1) << c.reason;
        EXPECT_EQ(params[i].iterations, 7) << c.reason;
        EXPECT_EQ(params[i].reservedReal, 1.0f) << c.reason;
        EXPECT_EQ(params[i].flags, c.flags) << c.reason;
        EXPECT_EQ(params[i].unused22[0], 0xAB) << c.reason << ": bytes 22 and 23 are not written";
        EXPECT_EQ(params[i].unused22[1], 0xAB) << c.reason;
    }
    ArtHandle result = reinterpret_cast<ArtHandle>(&params);
    EXPECT_EQ(suite->diffusePaths(nullptr, 0, &params[0], nullptr, nullptr, nullptr, &result), 0);
    EXPECT_EQ(result, reinterpret_cast<ArtHandle>(&params)) << "an empty list leaves the result alone";
    EXPECT_EQ(host.basicSuite()->returnSuite(kSorvelSuiteName, kSorvelSuiteVersion), 0);
}

TEST_F(ModuleTest, UnloadReturnsEverySuiteAndReloadAfterTheFileWasDroppedTakesThemAgain) {
    ASSERT_EQ(module.send("WB Interface", "Startup"), 0);
    void* object = module.pluginData();
    host.clearSuiteLog();
    ASSERT_EQ(module.send("WB Access", "Unload"), 0);
    EXPECT_EQ(suiteNames(false), moduleSuites()) << "returned in the order obtained";
    EXPECT_EQ(host.heldTotal(), 0);
    EXPECT_EQ(module.pluginData(), object) << "the object outlives Unload";
    const auto* table = static_cast<const SorvelSuite*>(host.registeredSuites()[0].procs);
    EXPECT_EQ(table->setFeatherDefaults, nullptr) << "the table is cleared";

    host.clearCallLog();
    EXPECT_EQ(module.send("ZT Menu", "ZT Go"), 0);
    EXPECT_EQ(module.notify("ZT Notify", "ZT Application Started Notifier"), 0);
    EXPECT_EQ(module.send("WB Interface", "About"), 0);
    EXPECT_TRUE(host.callLog().empty()) << "while unloaded, messages reach nothing";

    // The host may drop the file between Unload and Reload; it keeps the object.
    module.unloadLibrary();
    module.loadLibrary();
    host.clearSuiteLog();
    ASSERT_EQ(module.send("WB Access", "Reload"), 0);
    EXPECT_EQ(suiteNames(true), moduleSuites());
    EXPECT_EQ(module.pluginData(), object);
    const SorvelSuite* suite = acquireSorvelSuite(host);
    ASSERT_NE(suite, nullptr);
    SorvelParams params{};
    EXPECT_EQ(suite->setFalloffDefaults(&params, 1.0f), 0) << "the table is filled again";
    EXPECT_EQ(params.flags, 0x1A05);
    host.basicSuite()->returnSuite(kSorvelSuiteName, kSorvelSuiteVersion);
    EXPECT_EQ(host.registeredSuites().size(), 1u) << "Reload does not register again";
    EXPECT_EQ(host.notifiers().size(), 1u);

    EXPECT_EQ(module.send("WB Access", "Unload"), 0);
    EXPECT_EQ(module.send("WB Interface", "Shutdown"), 0);
    EXPECT_EQ(module.pluginData(), nullptr);
}

TEST_F(ModuleTest, NotificationsAndOtherMessagesGetTheDefaultAnswers) {
    ASSERT_EQ(module.send("WB Interface", "Startup"), 0);
    EXPECT_EQ(module.notify("ZT Notify", "ZT Application Started Notifier"), 0);
    EXPECT_EQ(host.contextsEntered(), 1);
    EXPECT_EQ(host.contextDepth(), 0);
    for (const char* caller : {"ZT Menu", "ZT Tool", "Workspace Manager", "No Such Caller"}) {
        EXPECT_EQ(module.send(caller, "ZT Go"), 0) << caller << ": '!MSG' is answered 0";
    }
    EXPECT_EQ(module.send("WB Cache", "Plug-in Purge"), 0);
    EXPECT_TRUE(host.alerts().empty());
}

// Notifier records of the host's layout with odd fields, sent straight to
// the module's entry point: the module reads the plug-in data, the basic
// suite and the type text, and nothing else of the record, so garbage in the
// other fields, an unknown plug-in handle, a missing type or basic suite
// change no answer and leave no context entered.
TEST_F(ModuleTest, NotifierRecordsWithOddFieldsAreAnsweredAndLeaveNothingEntered) {
    ASSERT_EQ(module.send("WB Interface", "Startup"), 0);
    std::string error;
    void* library = harness::openLibrary(harness::executableFolder() + "Sorvel.ztp", error);
    ASSERT_NE(library, nullptr) << error;
    const auto entry =
        reinterpret_cast<harness::PluginModule::EntryPoint>(harness::findSymbol(library, "main"));
    ASSERT_NE(entry, nullptr);
    void* const garbage = reinterpret_cast<void*>(uintptr_t{0xDEAD0BAD0});
    struct Case {
        const char* reason;
        void* hostPrivate;
        PluginHandle plugin;
        bool started;  // the plug-in data the host keeps, or none
        bool basicSuite;
        void* notifier;
        const char* type;
        int contexts;  // contexts entered for it
    };
    const Case cases[] = {
        {"garbage in the fields not read", garbage, module.handle(), true, true, garbage,
         "ZT Application Started Notifier", 1},
        {"no type text", nullptr, module.handle(), true, true, nullptr, nullptr, 1},
        {"an empty type text", nullptr, module.handle(), true, true, nullptr, "", 1},
        {"an unknown plug-in handle", nullptr, static_cast<PluginHandle>(garbage), true, true, nullptr,
         "ZT Application Started Notifier", 1},
        {"no basic suite", garbage, module.handle(), true, false, garbage, "ZT Application Started Notifier",
         1},
        {"no plug-in data: not started, nothing done", garbage, module.handle(), false, true, garbage,
         "ZT Application Started Notifier", 0},
    };
    for (const Case& c : cases) {
        NotifierMessage record{};
        record.base.hostPrivate = c.hostPrivate;
        record.base.pluginHandle = c.plugin;
        record.base.pluginData = c.started ? module.pluginData() : nullptr;
        record.base.basicServices = c.basicSuite ? host.basicSuite() : nullptr;
        record.notifier = c.notifier;
        record.notifierType = c.type;
        const int entered = host.contextsEntered();
        EXPECT_EQ(entry("ZT Notifier", "ZT Notify", &record.base), 0) << c.reason;
        EXPECT_EQ(record.base.pluginData, c.started ? module.pluginData() : nullptr) << c.reason;
        EXPECT_EQ(host.contextsEntered() - entered, c.contexts) << c.reason;
        EXPECT_EQ(host.contextDepth(), 0) << c.reason;
        EXPECT_EQ(module.notify("ZT Notify", "ZT Application Started Notifier"), 0)
            << c.reason << ": the next";
    }
    EXPECT_TRUE(host.alerts().empty());
    harness::closeLibrary(library);
}

TEST_F(ModuleTest, MessagesBeforeStartupReachNothing) {
    EXPECT_EQ(module.send("ZT Menu", "ZT Go"), 0);
    EXPECT_EQ(module.send("WB Access", "Reload"), 0);
    EXPECT_EQ(module.send("WB Interface", "Shutdown"), 0);
    EXPECT_TRUE(host.callLog().empty());
    EXPECT_EQ(module.pluginData(), nullptr);
}

TEST_F(ModuleTest, ARefusedSuiteFailsStartupWithTheHostsCodeShownOnce) {
    std::vector<std::string> hostMessages(200);
    for (int code = 101; code <= 118; ++code) hostMessages[code - 1] = "refused " + std::to_string(code);
    host.setHostStringList(257, hostMessages);
    const std::vector<std::string> reportSuites{"Lexon Host Init Suite", "ZT Unicode String Suite",
                                                "TUI Basic Suite", "ZT User Suite"};
    for (int row = 1; row <= 18; ++row) {
        const ResultCode code = 100 + row;
        host.clearSuiteLog();
        host.clearAlerts();
        host.failCall("obtainSuite", row, code);
        EXPECT_EQ(module.send("WB Interface", "Startup"), code) << moduleSuites()[row - 1];
        EXPECT_EQ(module.pluginData(), nullptr);
        EXPECT_EQ(host.alerts(), std::vector<std::string>{"refused " + std::to_string(code)});
        std::vector<std::string> returned(moduleSuites().begin(), moduleSuites().begin() + (row - 1));
        returned.insert(returned.end(), reportSuites.begin(), reportSuites.end());
        EXPECT_EQ(suiteNames(false), returned) << "every suite obtained before the refusal, in order";
        EXPECT_EQ(host.heldTotal(), 0);
        EXPECT_EQ(WBBasicLiveBlockCount(), objectBlocksBefore);
    }
    ASSERT_EQ(module.send("WB Interface", "Startup"), 0) << "a later start-up succeeds";
}

TEST_F(ModuleTest, AReporterThatCannotMakeItsStringStillReturnsEverything) {
    std::vector<std::string> hostMessages(50);
    hostMessages[41] = "refused";
    host.setHostStringList(257, hostMessages);
    host.failCall("obtainSuite", 3, 42);
    host.failCall("makeUnicodeString", 1, 43);
    EXPECT_EQ(module.send("WB Interface", "Startup"), 42);
    EXPECT_TRUE(host.alerts().empty());
    EXPECT_EQ(host.heldTotal(), 0);
    EXPECT_EQ(module.pluginData(), nullptr);
}

TEST_F(ModuleTest, NoMemoryForThePluginIsShownAndReturned) {
    host.setStringList(16050, {"!MEM", "The host has no memory for the plug-in"});
    host.failCall("WBBasicAllocateBlock", 1, 5);
    EXPECT_EQ(module.send("WB Interface", "Startup"), kNoMemory);
    EXPECT_EQ(host.alerts(), std::vector<std::string>{"The host has no memory for the plug-in"});
    EXPECT_EQ(module.pluginData(), nullptr);
}

TEST_F(ModuleTest, AboutShowsTheAboutListThroughTheDialogSuite) {
    ASSERT_EQ(module.send("WB Interface", "Startup"), 0);
    host.setStringList(16600, {"Sorvel Suite", "credit"});
    EXPECT_EQ(module.send("WB Interface", "About"), 0);
    ASSERT_EQ(host.aboutBoxes().size(), 1u);
    EXPECT_EQ(host.aboutBoxes()[0].plugin, module.handle());
    EXPECT_EQ(host.aboutBoxes()[0].first, "Sorvel Suite");
    EXPECT_EQ(host.aboutBoxes()[0].second, "credit");
}
