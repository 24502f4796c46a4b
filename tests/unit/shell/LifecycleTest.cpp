/*
 * Sends the plug-in the host's life-cycle messages through handleMessage and checks what is left
 * after them. Startup creates the object in message.pluginData, takes the suites and publishes the
 * procedure table; Unload returns the suites but keeps the object; Reload revives that object;
 * Shutdown destroys it. Unload has to come before Shutdown, or the suites stay held and the
 * SuiteSet's block stays live. The tests also cover failures along this path, the throttling of
 * error reports and the pinning of the module. The object's fields carry state from one message to
 * the next, together with the module-wide currentPlugin, suiteUseCount and reportClock.
 */
#include "ShellFixture.h"

#include "service/Defaults.h"
#include "service/Pipelines.h"
#include "shell/ErrorReporting.h"

#include <cstring>

namespace {

class LifecycleTest : public ShellTest {
protected:
    SorvelPlugin* sorvel() const { return static_cast<SorvelPlugin*>(message.pluginData); }

    // An entry for `code` in the host's own list, so that showing it leaves an alert.
    void hostMessageFor(ResultCode code, const std::string& text) {
        // The list counts from 1, so a list of `code` entries has the wanted one at its end: code
        // 42 fills index 41. The code must be at least 1, since back() needs an element.
        std::vector<std::string> entries(static_cast<std::size_t>(code));
        entries.back() = text;
        host.setHostStringList(kHostMessageList, entries);
    }
};

// Seconds returned by fakeClock. A test sets this to move time by hand after pointing reportClock
// at the function; TearDown restores the real clock.
int64_t fakeNow = 0;
int64_t fakeClock() { return fakeNow; }

// Answers one plain event with a chosen code.
class FailingPlugin : public SorvelPlugin {
public:
    using SorvelPlugin::SorvelPlugin;
    ResultCode answer = 0;
    ResultCode onMenuGo(HostMessage*) override { return answer; }
};

}  // namespace

TEST_F(LifecycleTest, StartupUnloadReloadShutdown) {
    ASSERT_EQ(send("WB Interface", "Startup"), 0);
    ASSERT_NE(plugin(), nullptr);
    EXPECT_EQ(suiteNames(true), moduleSuiteOrder());
    EXPECT_EQ(currentPlugin, plugin());
    EXPECT_STREQ(plugin()->name, "KestorySorvel");
    EXPECT_EQ(host.pluginName(message.pluginHandle), "KestorySorvel");
    ASSERT_EQ(host.notifiers().size(), 1u);
    EXPECT_EQ(host.notifiers()[0].name, "KestorySorvel App Started Notifier");
    EXPECT_EQ(host.notifiers()[0].type, "ZT Application Started Notifier");
    ASSERT_EQ(host.registeredSuites().size(), 1u);
    const harness::RegisteredSuite& published = host.registeredSuites()[0];
    EXPECT_EQ(published.name, "ZT Sorvel Suite");
    EXPECT_EQ(published.apiVersion, 1);
    EXPECT_EQ(published.internalVersion, 1);
    EXPECT_EQ(published.procs, &sorvel()->suiteProcs) << "the table inside the object";
    EXPECT_EQ(sorvel()->suiteProcs.setFalloffDefaults, &setFalloffDefaults);
    EXPECT_EQ(sorvel()->suiteProcs.diffusePaths, &diffusePaths);

    // The log still holds the suites taken at Startup. Once cleared, it shows what Unload does by
    // itself.
    host.clearSuiteLog();
    ASSERT_EQ(send("WB Access", "Unload"), 0);
    // Suites are returned in the order they were taken, not in reverse.
    EXPECT_EQ(suiteNames(false), moduleSuiteOrder());
    EXPECT_EQ(host.heldTotal(), 0);
    // The object outlives Unload, so its fields can still be read. The suite pointer and the table
    // entries are null because what they refer to is no longer available.
    EXPECT_EQ(plugin()->suites, nullptr);
    EXPECT_EQ(sorvel()->suiteProcs.setFeatherDefaults, nullptr);
    EXPECT_EQ(sorvel()->suiteProcs.diffuseArt, nullptr);
    EXPECT_EQ(currentPlugin, nullptr);

    host.clearCallLog();
    EXPECT_EQ(send("ZT Menu", "ZT Go"), 0);
    // The notifier record begins with a copy of the message, so it carries the same object
    // pointer. Passing its base reaches the unloaded object just as a menu message does.
    NotifierMessage notification{message, nullptr, "ZT Application Started Notifier"};
    EXPECT_EQ(handleMessage("ZT Notifier", "ZT Notify", &notification.base), 0);
    EXPECT_TRUE(host.callLog().empty()) << "unloaded: messages are ignored";

    host.clearSuiteLog();
    ASSERT_EQ(send("WB Access", "Reload"), 0);
    EXPECT_EQ(suiteNames(true), moduleSuiteOrder());
    EXPECT_EQ(sorvel()->suiteProcs.diffuseArt, &diffuseArt);
    EXPECT_EQ(currentPlugin, plugin());
    // The notifier and the published suite survive an Unload in the host, so a second registration
    // would leave duplicates.
    EXPECT_EQ(host.notifiers().size(), 1u) << "not registered again";
    EXPECT_EQ(host.registeredSuites().size(), 1u);

    unloadAndShutDown();
    EXPECT_EQ(message.pluginData, nullptr);
}

TEST_F(LifecycleTest, ReloadWhileRunningKeepsTheSuiteSetAndRefillsTheTable) {
    ASSERT_EQ(send("WB Interface", "Startup"), 0);
    SuiteSet* before = plugin()->suites;
    // Blanks the table and raises the use count, so that the values found after Reload must have
    // been written by it.
    sorvel()->suiteProcs = SorvelSuite{};
    suiteUseCount = 3;
    host.clearSuiteLog();
    ASSERT_EQ(send("WB Access", "Reload"), 0);
    EXPECT_EQ(plugin()->suites, before);
    EXPECT_TRUE(host.suiteLog().empty());
    EXPECT_EQ(suiteUseCount, 1) << "forced back to one holder";
    EXPECT_EQ(sorvel()->suiteProcs.setColorDefaults, &setColorDefaults);
    unloadAndShutDown();
}

TEST_F(LifecycleTest, ReloadStampsTheKeptObjectAgain) {
    ASSERT_EQ(send("WB Interface", "Startup"), 0);
    ASSERT_EQ(send("WB Access", "Unload"), 0);
    // An arbitrary mark that shows whether Reload keeps the fields or builds them anew.
    plugin()->lastReportedCode = 1234;
    // The library file may have been dropped and loaded again elsewhere: the
    // object's table of virtual operations pointed into the old load.
    std::memset(message.pluginData, 0, sizeof(void*));
    ASSERT_EQ(send("WB Access", "Reload"), 0);
    EXPECT_EQ(plugin()->lastReportedCode, 1234) << "fields are kept";
    EXPECT_STREQ(plugin()->name, "KestorySorvel");
    EXPECT_EQ(sorvel()->suiteProcs.diffusePaths, &diffusePaths);
    unloadAndShutDown();
}

TEST_F(LifecycleTest, MessagesBeforeStartupAreAnsweredZeroWithoutCallingTheHost) {
    for (const char* caller : {"WB Access", "ZT Menu", "WB Interface"}) {
        for (const char* selector : {"Reload", "ZT Go", "About", "Shutdown"}) {
            EXPECT_EQ(send(caller, selector), 0) << caller << " / " << selector;
        }
    }
    EXPECT_TRUE(host.callLog().empty());
    EXPECT_EQ(message.pluginData, nullptr);
    // Without a record there is no place to store the object, so Startup fails instead of
    // answering 0.
    EXPECT_EQ(handleMessage("WB Interface", "Startup", nullptr), kCant) << "no record: nothing read";
}

TEST_F(LifecycleTest, AFailureAfterTheSuitesKeepsThemHeldAndIsShown) {
    hostMessageFor(42, "naming failed");
    // Naming the plug-in comes after the suites are taken, so this failure meets a module that
    // already holds all 18.
    host.failCall("namePlugin", 1, 42);
    EXPECT_EQ(send("WB Interface", "Startup"), 42);
    EXPECT_EQ(message.pluginData, nullptr);
    EXPECT_EQ(host.alerts(), std::vector<std::string>{"naming failed"});
    EXPECT_EQ(host.heldTotal(), 18) << "a failure after the acquisition returns nothing";
    // ...and the destroyed object took its SuiteSet's block with it unreleased.
    EXPECT_EQ(WBBasicLiveBlockCount(), objectBlocksBefore + 1);
    // TearDown compares the live blocks with this baseline, so the one block expected to remain is
    // added to it.
    ++objectBlocksBefore;
}

TEST_F(LifecycleTest, NoMemoryForTheObjectOrItsSuitesIsShownUnthrottled) {
    host.setStringList(kErrorMessageList, {"!MEM", "Out of memory"});
    // Both rounds report the same code, yet both are shown: no object survives to remember the
    // last report. The host's 99 is not passed on; the caller gets kNoMemory.
    for (int nth : {1, 2}) {  // the object, then the SuiteSet
        host.clearAlerts();
        host.failCall("WBBasicAllocateBlock", nth, 99);
        EXPECT_EQ(send("WB Interface", "Startup"), kNoMemory) << nth;
        EXPECT_EQ(message.pluginData, nullptr);
        EXPECT_EQ(host.alerts(), std::vector<std::string>{"Out of memory"}) << nth;
        EXPECT_EQ(host.heldTotal(), 0);
    }
}

TEST_F(LifecycleTest, AFailingHandlerIsReportedAndItsCodeReturned) {
    ASSERT_EQ(send("WB Interface", "Startup"), 0);
    ASSERT_EQ(send("WB Access", "Unload"), 0);
    // The started object is unloaded and set aside while this one takes its place. Calling
    // onReload directly gives the replacement its suites without another Startup.
    auto* failing = new FailingPlugin(message.pluginHandle);
    Plugin* original = plugin();
    message.pluginData = failing;
    ASSERT_EQ(failing->onReload(&message), 0);
    hostMessageFor(77, "menu failed");

    failing->answer = kMessageNotHandled;
    EXPECT_EQ(send("ZT Menu", "ZT Go"), 0) << "'!MSG' is no failure for the host";
    failing->answer = 77;
    EXPECT_EQ(send("ZT Menu", "ZT Go"), 77);
    // Throttling holds back the alert but not the result, so the host still receives 77.
    EXPECT_EQ(send("ZT Menu", "ZT Go"), 77);
    EXPECT_EQ(host.alerts(), std::vector<std::string>{"menu failed"}) << "the second is throttled";

    // The replacement must return its suites before it is deleted. The original then goes back
    // into the message so that Shutdown can free it.
    ASSERT_EQ(send("WB Access", "Unload"), 0);
    delete failing;
    message.pluginData = original;
    EXPECT_EQ(send("WB Interface", "Shutdown"), 0);
}

TEST_F(LifecycleTest, ReportsOfOneCodeAreThrottledForFiveSeconds) {
    ASSERT_EQ(send("WB Interface", "Startup"), 0);
    host.setStringList(kErrorMessageList, {"1", "one", "2", "two", "DONE", "done"});
    reportClock = &fakeClock;
    // The steps share one object and must run in this order. Code 1 is shown at 100, held back at
    // 104 because 4 is less than 5, and shown at 105, so the held-back reports did not restart the
    // wait. At 106 it is held back again, which proves that 'DONE' did not replace it as the last
    // code. At 50 the difference is -55, also less than 5.
    struct Step {
        const char* reason;
        int64_t now;
        ResultCode code;
        bool shown;
    } steps[] = {
        {"first report", 100, 1, true},
        {"same code within 5 seconds", 101, 1, false},
        {"still within", 104, 1, false},
        {"5 seconds after it was shown", 105, 1, true},
        {"another code", 105, 2, true},
        {"A, B, A: only the last code is remembered", 105, 1, true},
        {"a silent code is never shown", 105, fourCharCode("DONE"), false},
        {"a silent code changes nothing", 106, 1, false},
        {"a clock that went back is still within", 50, 1, false},
    };
    for (const Step& step : steps) {
        host.clearAlerts();
        fakeNow = step.now;
        plugin()->reportFailure(step.code, "ZT Menu", "ZT Go", &message);
        EXPECT_EQ(host.alerts().size(), step.shown ? 1u : 0u) << step.reason;
    }
    // Both fields describe the last report shown; the ones held back at 106 and 50 left them
    // alone.
    EXPECT_EQ(plugin()->lastReportedCode, 1);
    EXPECT_EQ(plugin()->lastReportTime, 105);

    plugin()->throttleReports = 0;
    host.clearAlerts();
    // The clock still stands at 50 and the code repeats, so only the switched-off throttle lets
    // both through. Caller, selector and message may be null here.
    plugin()->reportFailure(1, nullptr, nullptr, nullptr);
    plugin()->reportFailure(1, nullptr, nullptr, nullptr);
    EXPECT_EQ(host.alerts().size(), 2u) << "no throttle";
    unloadAndShutDown();
}

TEST_F(LifecycleTest, HoldingTheModulePinsItOnceAndUnpinsAtZero) {
    ASSERT_EQ(send("WB Interface", "Startup"), 0);
    Plugin& p = *plugin();
    // Releasing with no holder returns 0 and makes no call to the host.
    EXPECT_EQ(p.holdModule(false), 0);
    EXPECT_EQ(p.holdCount, 0) << "never below zero";
    EXPECT_EQ(host.callCount("unpinPlugin"), 0);
    // The host is called when the count goes from 0 to 1 and again when it returns to 0. The
    // second hold and the first release change the count alone.
    p.holdModule(true);
    p.holdModule(true);
    EXPECT_EQ(p.holdCount, 2);
    EXPECT_EQ(host.callCount("pinPlugin"), 1);
    EXPECT_EQ(host.livePins(), 1);
    EXPECT_NE(p.accessHandle, nullptr);
    p.holdModule(false);
    EXPECT_EQ(host.livePins(), 1);
    p.holdModule(false);
    EXPECT_EQ(host.livePins(), 0);
    EXPECT_EQ(p.accessHandle, nullptr);
    unloadAndShutDown();
}

TEST_F(LifecycleTest, AboutShowsEntriesOneAndTwoOfItsList) {
    ASSERT_EQ(send("WB Interface", "Startup"), 0);
    host.setStringList(16600, {"first line", "second line"});
    EXPECT_EQ(send("WB Interface", "About"), 0);
    ASSERT_EQ(host.aboutBoxes().size(), 1u);
    EXPECT_EQ(host.aboutBoxes()[0].plugin, message.pluginHandle);
    EXPECT_EQ(host.aboutBoxes()[0].first, "first line");
    EXPECT_EQ(host.aboutBoxes()[0].second, "second line");
    host.setStringList(16600, {});
    EXPECT_EQ(send("WB Interface", "About"), 0);
    EXPECT_EQ(host.aboutBoxes()[1].first, "") << "no entry: the box shows empty texts";

    // Room for seven characters and the closing zero, so "KestorySorvel" is cut to "Kestory" and
    // the result is still 0.
    char name[8];
    EXPECT_EQ(plugin()->copyName(name, sizeof name), 0);
    EXPECT_STREQ(name, "Kestory");
    unloadAndShutDown();
}

TEST_F(LifecycleTest, ShutdownWhileRunningKeepsTheSuitesHeld) {
    ASSERT_EQ(send("WB Interface", "Startup"), 0);
    Plugin* object = plugin();
    EXPECT_EQ(send("WB Interface", "Shutdown"), 0);
    EXPECT_EQ(message.pluginData, nullptr);
    EXPECT_EQ(host.heldTotal(), 18);
    // Compares addresses only: the object has been freed by now and must not be read through
    // either pointer.
    EXPECT_EQ(currentPlugin, object) << "keeps its last value";
    EXPECT_EQ(WBBasicLiveBlockCount(), objectBlocksBefore + 1) << "the SuiteSet's block";
    ++objectBlocksBefore;
}
