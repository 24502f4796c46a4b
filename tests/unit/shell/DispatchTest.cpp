#include "ShellFixture.h"

#include <functional>
#include <iterator>
#include <new>
#include <stdexcept>
#include <string>

namespace {

// A plug-in whose every plain handler records its own name and answers a
// code of its own, so a test sees which operation a message reached.
class RecordingPlugin : public SorvelPlugin {
public:
    using SorvelPlugin::SorvelPlugin;
    std::vector<std::string> reached;
    ResultCode purgeAnswer = 0;
    ResultCode notificationAnswer = 0;
    ResultCode appStartedAnswer = 0;
    int contextDepthSeen = -1;
    enum class Raise { nothing, ztError, badAlloc, runtimeError, fzy } raise = Raise::nothing;

#define RECORDING_HANDLER(caller, selector, operation, answer) \
    ResultCode operation(HostMessage*) override {              \
        reached.push_back(#operation);                         \
        return answerFor(#operation);                          \
    }
    SORVEL_PLAIN_HANDLERS(RECORDING_HANDLER)
#undef RECORDING_HANDLER

    ResultCode onPurge() override { return purgeAnswer; }
    ResultCode onAppStarted() override {
        reached.push_back("onAppStarted");
        return appStartedAnswer;
    }
    ResultCode onNotification(HostMessage*) override {
        reached.push_back("onNotification");
        contextDepthSeen = harness::Host::current().contextDepth();
        raiseIfAsked();
        return notificationAnswer;
    }
    ResultCode onScriptMessage(const char* selector, HostMessage*) override {
        reached.push_back(std::string("onScriptMessage ") + selector);
        return 0;
    }
    ResultCode onDoAction(HostMessage*) override {
        reached.push_back("onDoAction");
        raiseIfAsked();
        return 0;
    }

    static ResultCode answerFor(const char* operation) {
        return static_cast<ResultCode>(std::hash<std::string>{}(operation)&0x0FFFFFFF) | 0x10000000;
    }

private:
    void raiseIfAsked() {
        switch (raise) {
        case Raise::nothing: return;
        case Raise::ztError: throw zt::Error(notificationAnswer);
        case Raise::badAlloc: throw std::bad_alloc();
        case Raise::runtimeError: throw std::runtime_error("broken");
        case Raise::fzy: throw FzyException{notificationAnswer, nullptr};
        }
    }
};

class DispatchTest : public ShellTest {
protected:
    RecordingPlugin* recorder = nullptr;
    Plugin* plain = nullptr;

    void SetUp() override {
        basicServices = host.basicSuite();
        recorder = new RecordingPlugin(message.pluginHandle);
        plain = new SorvelPlugin(message.pluginHandle);
        ASSERT_TRUE(recorder && plain);
    }
    void TearDown() override {
        delete recorder;
        delete plain;
        ShellTest::TearDown();
    }
};

struct PlainRow {
    const char* caller;
    const char* selector;
    const char* operation;
    ResultCode defaultAnswer;
};

// Written out here rather than taken from the handler list, so that a wrong
// row in the list shows up as a difference.
const PlainRow plainRows[] = {
    {"ZT Menu", "ZT Go", "onMenuGo", kMessageNotHandled},
    {"ZT Menu", "ZT Update", "onMenuUpdate", kMessageNotHandled},
    {"ZT Filter", "ZT Get Parameters", "onFilterGetParameters", kMessageNotHandled},
    {"ZT Filter", "ZT Go", "onFilterGo", kMessageNotHandled},
    {"ZT Plugin Group", "ZT Notify Edits", "onGroupNotifyEdits", kMessageNotHandled},
    {"ZT Plugin Group", "ZT Update", "onGroupUpdate", kMessageNotHandled},
    {"ZT File Format", "ZT Get Parameters", "onFormatGetParameters", kMessageNotHandled},
    {"ZT File Format", "ZT Go", "onFormatGo", kMessageNotHandled},
    {"ZT File Format", "ZT Check", "onFormatCheck", kMessageNotHandled},
    {"ZT File Format", "ZT Update ZT140", "onFormatUpdate", kMessageNotHandled},
    {"ZT File Format", "Do Action", "onFormatDoAction", kMessageNotHandled},
    {"ZT Tool", "ZT Edit Options", "onToolEditOptions", kMessageNotHandled},
    {"ZT Tool", "ZT Track Cursor", "onToolTrackCursor", kMessageNotHandled},
    {"ZT Tool", "ZT Mouse Down", "onToolMouseDown", kMessageNotHandled},
    {"ZT Tool", "ZT Mouse Drag", "onToolMouseDrag", kMessageNotHandled},
    {"ZT Tool", "ZT Mouse Up", "onToolMouseUp", kMessageNotHandled},
    {"ZT Tool", "ZT Select", "onToolSelect", kMessageNotHandled},
    {"ZT Tool", "ZT Deselect", "onToolDeselect", kMessageNotHandled},
    {"ZT Tool", "ZT Reselect", "onToolReselect", kNoError},
    {"ZT Tool", "ZT Decrease Diameter", "onToolDecreaseDiameter", kNoError},
    {"ZT Tool", "ZT Increase Diameter", "onToolIncreaseDiameter", kNoError},
    {"ZT Live Effect", "ZT Live Effect Edit Parameters", "onEffectEditParameters", kMessageNotHandled},
    {"ZT Live Effect", "ZT Live Effect Go Live", "onEffectGoLive", kMessageNotHandled},
    {"ZT Live Effect", "ZT Live Effect Interpolate Parameters", "onEffectInterpolateParameters",
     kMessageNotHandled},
    {"ZT Live Effect", "ZT Live Effect Get Conversion Parameters", "onEffectGetConversionParameters",
     kMessageNotHandled},
    {"ZT Live Effect", "ZT Live Effect Input Type", "onEffectInputType", kMessageNotHandled},
    {"ZT Live Effect", "ZT Live Effect Convert Color Space", "onEffectConvertColorSpace", kMessageNotHandled},
    {"ZT Live Effect", "ZT Live Effect Scale Parameters", "onEffectScaleParameters", kMessageNotHandled},
    {"ZT Live Effect", "ZT Live Effect Adjust Colors", "onEffectAdjustColors", kMessageNotHandled},
    {"ZT Live Effect", "ZT Live Effect Handle Merge", "onEffectHandleMerge", kMessageNotHandled},
    {"ZT Live Effect", "ZT Live Effect Is Compatible", "onEffectIsCompatible", kMessageNotHandled},
    {"ZT Timer", "ZT Go", "onTimerGo", kMessageNotHandled},
    {"ZT Clipboard", "ZT Go", "onClipboardGo", kMessageNotHandled},
    {"ZT Clipboard", "ZT Can Copy", "onClipboardCanCopy", kMessageNotHandled},
    {"ZT Clipboard", "ZT Clone", "onClipboardClone", kMessageNotHandled},
    {"ZT Clipboard", "ZT Dispose", "onClipboardDispose", kMessageNotHandled},
    {"Workspace Manager", "Write Woskspace", "onWorkspaceWrite", kMessageNotHandled},
    {"Workspace Manager", "Restore Woskspace", "onWorkspaceRestore", kMessageNotHandled},
    {"Workspace Manager", "Default Woskspace", "onWorkspaceDefault", kMessageNotHandled},
    {"Mirrow Control Panel", "ZT Control Panel Create ControlGroup", "onPanelCreateControlGroup",
     kMessageNotHandled},
    {"Mirrow Control Panel", "ZT Control Panel Group Visibility", "onPanelGroupVisibility",
     kMessageNotHandled},
    {"Mirrow Control Panel", "ZT Control Panel SubGroup Visibility", "onPanelSubGroupVisibility",
     kMessageNotHandled},
};

}  // namespace

TEST_F(DispatchTest, EveryPlainRowReachesItsOwnOperationWithItsAnswer) {
    ASSERT_EQ(std::size(plainRows), 42u);
    for (const PlainRow& row : plainRows) {
        recorder->reached.clear();
        EXPECT_EQ(recorder->dispatch(row.caller, row.selector, &message),
                  RecordingPlugin::answerFor(row.operation))
            << row.caller << " / " << row.selector;
        EXPECT_EQ(recorder->reached, std::vector<std::string>{row.operation});
        EXPECT_EQ(plain->dispatch(row.caller, row.selector, &message), row.defaultAnswer) << row.operation;
    }
}

TEST_F(DispatchTest, DefaultAnswersOfTheRowsThatMatter) {
    struct Case {
        const char* reason;
        const char* caller;
        const char* selector;
        ResultCode expected;
    } cases[] = {
        {"start-up was done by main", "WB Interface", "Startup", 0},
        {"an unknown selector of a known caller", "WB Interface", "Restart", kMessageNotHandled},
        {"an unknown caller", "WB Nothing", "Startup", kMessageNotHandled},
        {"the default purge answers 0", "WB Cache", "Plug-in Purge", 0},
        {"properties are not served", "WB Properties", "Acquire", kMessageNotHandled},
        {"properties are not served", "WB Properties", "Release", kMessageNotHandled},
        {"a tool reselect defaults to 0", "ZT Tool", "ZT Reselect", 0},
        {"a tool select is not handled", "ZT Tool", "ZT Select", kMessageNotHandled},
        {"the diameter rows default to 0", "ZT Tool", "ZT Increase Diameter", 0},
        {"the host spells it Woskspace", "Workspace Manager", "Write Woskspace", kMessageNotHandled},
        {"the right spelling is not a selector", "Workspace Manager", "Write Workspace", kMessageNotHandled},
        {"the file format's update keeps its suffix", "ZT File Format", "ZT Update ZT140",
         kMessageNotHandled},
        {"case matters", "wb interface", "Startup", kMessageNotHandled},
        {"a trailing space matters", "WB Interface", "Startup ", kMessageNotHandled},
        {"actions answer 0", "Action Manager", "Do Action", 0},
        {"script messages answer 0 for any selector", "ZT Script Message Caller", "anything", 0},
        {"a null selector is unknown", "ZT Menu", nullptr, kMessageNotHandled},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plain->dispatch(c.caller, c.selector, &message), c.expected) << c.reason;
}

TEST_F(DispatchTest, ThePurgeAnswerBecomesPurgeRefused) {
    recorder->purgeAnswer = 1;
    EXPECT_EQ(recorder->dispatch("WB Cache", "Plug-in Purge", &message), kPurgeRefused);
    recorder->purgeAnswer = kCant;
    EXPECT_EQ(recorder->dispatch("WB Cache", "Plug-in Purge", &message), kPurgeRefused);
}

TEST_F(DispatchTest, ScriptMessagesReachTheirOperationWithTheSelector) {
    EXPECT_EQ(recorder->dispatch("ZT Script Message Caller", "Run Thing", &message), 0);
    EXPECT_EQ(recorder->reached, std::vector<std::string>{"onScriptMessage Run Thing"});
}

TEST_F(DispatchTest, NotificationsRunInsideTheHostsContext) {
    ASSERT_EQ(acquireSuites(), 0);
    struct Case {
        const char* reason;
        const char* selector;
        const char* type;
        ResultCode appStartedAnswer;
        ResultCode expected;
        std::vector<std::string> reached;
    } cases[] = {
        {"application started: both hooks run",
         "ZT Notify",
         "ZT Application Started Notifier",
         0,
         0,
         {"onAppStarted", "onNotification"}},
        {"a '!MSG' from the hook still reaches onNotification",
         "ZT Notify",
         "ZT Application Started Notifier",
         kMessageNotHandled,
         0,
         {"onAppStarted", "onNotification"}},
        {"a failing hook ends the branch",
         "ZT Notify",
         "ZT Application Started Notifier",
         9,
         9,
         {"onAppStarted"}},
        {"another type and selector: not handled",
         "ZT Other",
         "ZT Other Notifier",
         0,
         kMessageNotHandled,
         {}},
        {"another type with ZT Notify", "ZT Notify", "ZT Other Notifier", 0, 0, {"onNotification"}},
        {"application started with another selector",
         "ZT Other",
         "ZT Application Started Notifier",
         0,
         0,
         {"onAppStarted"}},
        {"an absent type is no type", "ZT Other", nullptr, 0, kMessageNotHandled, {}},
    };
    for (const Case& c : cases) {
        recorder->reached.clear();
        recorder->appStartedAnswer = c.appStartedAnswer;
        const int enteredBefore = host.contextsEntered();
        NotifierMessage notification{message, nullptr, c.type};
        EXPECT_EQ(recorder->dispatch("ZT Notifier", c.selector, &notification.base), c.expected) << c.reason;
        EXPECT_EQ(recorder->reached, c.reached) << c.reason;
        EXPECT_EQ(host.contextsEntered() - enteredBefore, 1) << c.reason;
        EXPECT_EQ(host.contextDepth(), 0) << c.reason << ": the context was left";
    }
    EXPECT_EQ(recorder->contextDepthSeen, 1) << "the hook ran inside the context";
    releaseSuites();
}

TEST_F(DispatchTest, ExceptionsBecomeCodesAndTheContextIsLeft) {
    ASSERT_EQ(acquireSuites(), 0);
    using Raise = RecordingPlugin::Raise;
    struct Case {
        const char* reason;
        Raise raise;
        ResultCode expected;
    } cases[] = {
        {"zt::Error gives its code", Raise::ztError, 42},
        {"bad_alloc is no memory", Raise::badAlloc, kNoMemory},
        {"any other standard exception", Raise::runtimeError, kCant},
        {"the module's own failure still never escapes", Raise::fzy, 42},
    };
    for (const Case& c : cases) {
        recorder->raise = c.raise;
        recorder->notificationAnswer = 42;
        NotifierMessage notification{message, nullptr, "ZT Other Notifier"};
        EXPECT_EQ(recorder->dispatch("ZT Notifier", "ZT Notify", &notification.base), c.expected) << c.reason;
        EXPECT_EQ(host.contextDepth(), 0) << c.reason;
        EXPECT_EQ(recorder->dispatch("Action Manager", "Do Action", &message), c.expected) << c.reason;
    }
    recorder->notificationAnswer = 7;
    recorder->raise = Raise::ztError;
    EXPECT_EQ(recorder->dispatch("Action Manager", "Do Action", &message), 7);
    releaseSuites();
}
