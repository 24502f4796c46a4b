// Fault walks of the plug-in shell through the module file: one lifecycle
// message, run again once for every host call a clean run of it makes, with
// call k refused by a code of its own. After each run the module is driven
// to its end (Unload, Shutdown) and once more through Startup, Unload and
// Shutdown, which must all answer 0; then exactly the suites, object blocks
// and host strings that the lifecycle leaves on purpose, or that the host
// kept by refusing to take them back, are still held, and nothing else.
#include "ModuleFixture.h"

#include <functional>
#include <map>
#include <ostream>
#include <set>

namespace {

enum class State { notStarted, running, unloaded };

// One host call of a clean run of the message.
struct Call {
    std::string operation;
    std::string suite;       // obtainSuite, returnSuite: the suite's name
    std::string previous;    // the operation of the call before it
    bool inRelease = false;  // a returnSuite of the module's release of its suite tables
};

// The refused call of run k; k = 0 is the clean run, with an empty call.
struct Refusal {
    int k;
    ResultCode code;
    Call call;

    bool is(const char* operation) const { return call.operation == operation; }
    bool obtains(const char* suite) const { return is("obtainSuite") && call.suite == suite; }
};

struct WalkRow {
    const char* name;
    State from;
    const char* caller;
    const char* selector;
    // A refusal planned on every run that puts the message on its failure
    // path; only the calls after it are walked. Null: none.
    const char* triggerOperation;
    int triggerNth;
    ResultCode triggerCode;
    int calls;  // calls of one clean run after the trigger: the faults injected
    // How many of the first returnSuite calls are the module's release of its
    // suite tables; the later ones give back suites borrowed for a report.
    int releaseReturns;
    std::function<ResultCode(const Refusal&)> answer;
    std::function<std::string(const Refusal&)> alert;  // the one alert shown; empty: none
    // Object blocks the lifecycle keeps on purpose after the run.
    std::function<int(const Refusal&)> keptBlocks;
};

// A failure names the row, not its bytes.
void PrintTo(const WalkRow& row, std::ostream* out) { *out << row.name; }

// 'W' and three digits: a report shows the code's four characters.
ResultCode plantedCode(int k) {
    return static_cast<ResultCode>((uint32_t{'W'} << 24) | (uint32_t('0' + k / 100 % 10) << 16) |
                                   (uint32_t('0' + k / 10 % 10) << 8) | uint32_t('0' + k % 10));
}

std::string codeText(ResultCode code) {
    const auto bits = static_cast<uint32_t>(code);
    return {char(bits >> 24), char(bits >> 16), char(bits >> 8), char(bits)};
}

constexpr ResultCode kHostRefusal = 42;
const std::string kMemoryText = "No memory for Sorvel";
const std::string kHostText = "The host refused 42";

// Startup and Reload answer the refused call's code, but '!MEM' for memory
// the basic library would not give; the report shows that answer.
ResultCode plantedOrNoMemory(const Refusal& r) {
    if (r.k == 0) return 0;
    return r.is("WBBasicAllocateBlock") ? kNoMemory : r.code;
}
std::string reportOfPlanted(const Refusal& r) {
    if (r.k == 0) return "";
    return r.is("WBBasicAllocateBlock") ? kMemoryText : "Failed: " + codeText(r.code);
}
ResultCode answersZero(const Refusal&) { return 0; }
std::string showsNothing(const Refusal&) { return ""; }
int keepsNone(const Refusal&) { return 0; }

// A report that cannot get its suites, its text or its string shows nothing.
bool reportStopped(const Refusal& r) {
    return r.obtains("TUI Basic Suite") || r.obtains("ZT User Suite") ||
           r.obtains("ZT Unicode String Suite") || r.is("makeUnicodeString") || r.is("showAlert");
}

const WalkRow kWalks[] = {
    // 2 object blocks, 18 suites, the name, the notifier, the suite registration.
    {"Startup", State::notStarted, "WB Interface", "Startup", nullptr, 0, 0, 23, 0, plantedOrNoMemory,
     reportOfPlanted,
     // A failure after the suites were acquired leaves them held and the SuiteSet
     // set, and destroying the object releases neither: its block stays live.
     [](const Refusal& r) {
         return r.is("namePlugin") || r.is("registerNotifier") || r.is("registerSuite") ? 1 : 0;
     }},
    // The SuiteSet's block and 18 suites.
    {"ReloadAfterUnload", State::unloaded, "WB Access", "Reload", nullptr, 0, 0, 19, 0, plantedOrNoMemory,
     reportOfPlanted, keepsNone},
    // The SuiteSet is kept and nothing is asked of the host.
    {"ReloadWhileRunning", State::running, "WB Access", "Reload", nullptr, 0, 0, 0, 0, answersZero,
     showsNothing, keepsNone},
    // 18 suites returned, the SuiteSet's block freed; every answer of the host is ignored.
    {"Unload", State::running, "WB Access", "Unload", nullptr, 0, 0, 19, 18, answersZero, showsNothing,
     keepsNone},
    // Two entries of the about list and the about box; their results are ignored.
    {"About", State::running, "WB Interface", "About", nullptr, 0, 0, 3, 0, answersZero, showsNothing,
     keepsNone},
    // The object's block. From Running the suites stay held for the host to take
    // back when it drops the module, and so does the SuiteSet's block.
    {"ShutdownWhileRunning", State::running, "WB Interface", "Shutdown", nullptr, 0, 0, 1, 0, answersZero,
     showsNothing, [](const Refusal&) { return 1; }},
    {"ShutdownAfterUnload", State::unloaded, "WB Interface", "Shutdown", nullptr, 0, 0, 1, 0, answersZero,
     showsNothing, keepsNone},
    // Startup refused at its third suite: 2 suites returned, 2 blocks freed, then
    // the report: its 2 suites, 4 entries of list 16050 (the last a default), the
    // host's list 257 through its string source, the string borrowed, made, shown
    // and disposed, and the 3 suites returned.
    {"ReportOfAFailedStartup", State::notStarted, "WB Interface", "Startup", "obtainSuite", 3, kHostRefusal,
     21, 2, [](const Refusal&) { return kHostRefusal; },
     [](const Refusal& r) -> std::string {
         if (reportStopped(r)) return "";
         // Without the host's list the plug-in's default message takes the code.
         if (r.obtains("Lexon Host Init Suite") || r.is("hostStringSource") ||
             (r.is("lookupIndexedString") && r.call.previous == "hostStringSource")) {
             return "Failed: 42";
         }
         return kHostText;
     },
     keepsNone},
    // Reload from Unloaded with no memory for the SuiteSet: the report through
    // the throttle, the plug-in's own message for '!MEM' (2 entries), the string
    // borrowed; no host list for a four-character code.
    {"ReportOfAFailedReload", State::unloaded, "WB Access", "Reload", "WBBasicAllocateBlock", 1, 99, 11, 0,
     [](const Refusal&) { return kNoMemory; },
     [](const Refusal& r) { return reportStopped(r) || r.is("lookupIndexedString") ? "" : kMemoryText; },
     keepsNone},
};

class ShellFaultWalkTest : public ModuleTest, public ::testing::WithParamInterface<WalkRow> {
protected:
    int liveStringsKept = 0;

    void SetUp() override {
        host.setStringList(16050, {"!MEM", kMemoryText, "CANT", "Failed: %s"});
        host.setStringList(16600, {"Sorvel Suite", "credit"});
        std::vector<std::string> hostMessages(kHostRefusal);
        hostMessages[kHostRefusal - 1] = kHostText;
        host.setHostStringList(257, hostMessages);
    }

    void bringTo(State state) {
        if (state == State::notStarted) return;
        ASSERT_EQ(module.send("WB Interface", "Startup"), 0);
        if (state == State::unloaded) {
            ASSERT_EQ(module.send("WB Access", "Unload"), 0);
        }
    }

    // The clean run's calls, each named and placed; triggerAt counts those up to
    // and including the trigger.
    std::vector<Call> cleanCalls(const WalkRow& row, int& triggerAt) const {
        const std::vector<std::string> log = host.callLog();
        const std::vector<harness::SuiteEvent>& events = host.suiteLog();
        std::vector<Call> calls;
        std::size_t event = 0;
        int seen = 0;
        int returns = 0;
        triggerAt = 0;
        for (std::size_t i = 0; i < log.size(); ++i) {
            const bool trigger =
                row.triggerOperation && log[i] == row.triggerOperation && ++seen == row.triggerNth;
            Call call{log[i], "", i ? log[i - 1] : "", false};
            // A refused call never reaches the suite registry, so it has no event.
            if (!trigger && (call.operation == "obtainSuite" || call.operation == "returnSuite")) {
                call.suite = events.at(event++).name;
            }
            call.inRelease = call.operation == "returnSuite" && returns++ < row.releaseReturns;
            if (trigger) triggerAt = static_cast<int>(i) + 1;
            calls.push_back(call);
        }
        return calls;
    }

    // Suites the host still holds after a refusal: a refused return stops the
    // module's release there, so that suite and the rest of the release stay
    // held; a refused return of a suite borrowed for a report keeps that one.
    static std::multiset<std::string> suitesKept(const std::vector<Call>& calls, int refused) {
        std::multiset<std::string> kept;
        if (refused < 0 || calls[refused].operation != "returnSuite") return kept;
        if (!calls[refused].inRelease) return {calls[refused].suite};
        for (int i = refused; i < static_cast<int>(calls.size()) && calls[i].inRelease; ++i) {
            kept.insert(calls[i].suite);
        }
        return kept;
    }

    // Drives the module to its end and through a whole lifecycle once more.
    void finish() {
        host.clearFaults();
        if (module.pluginData()) {
            EXPECT_EQ(module.send("WB Access", "Unload"), 0);
            EXPECT_EQ(module.send("WB Interface", "Shutdown"), 0);
        }
        EXPECT_EQ(module.send("WB Interface", "Startup"), 0) << "the module answers again";
        EXPECT_EQ(module.send("WB Access", "Unload"), 0);
        EXPECT_EQ(module.send("WB Interface", "Shutdown"), 0);
    }
};

TEST_P(ShellFaultWalkTest, EveryRefusedHostCallEndsWithTheLifecyclesCodeAndLeavesOnlyWhatItKeeps) {
    const WalkRow& row = GetParam();
    std::vector<Call> calls;
    int triggerAt = 0;
    std::map<std::string, int32_t> versions;
    for (int k = 0; k == 0 || k <= static_cast<int>(calls.size()) - triggerAt; ++k) {
        SCOPED_TRACE(k == 0 ? "clean run"
                            : "call " + std::to_string(k) + ", " + calls[triggerAt + k - 1].operation + " " +
                                  calls[triggerAt + k - 1].suite);
        const int blocksBefore = WBBasicLiveBlockCount();
        bringTo(row.from);
        host.clearFaults();
        host.clearCallLog();
        host.clearSuiteLog();
        host.clearAlerts();
        if (row.triggerOperation) host.failCall(row.triggerOperation, row.triggerNth, row.triggerCode);
        const Refusal refusal{k, plantedCode(k), k ? calls[triggerAt + k - 1] : Call{}};
        if (k) host.failCall("", triggerAt + k, refusal.code);

        ResultCode answer = -1;
        EXPECT_NO_THROW(answer = module.send(row.caller, row.selector));
        host.clearFaults();
        if (k == 0) {
            calls = cleanCalls(row, triggerAt);
            ASSERT_EQ(static_cast<int>(calls.size()) - triggerAt, row.calls);
            for (const auto& event : host.suiteLog()) versions[event.name] = event.version;
        }
        EXPECT_EQ(answer, row.answer(refusal));
        const std::string alert = row.alert(refusal);
        EXPECT_EQ(host.alerts(),
                  alert.empty() ? std::vector<std::string>{} : std::vector<std::string>{alert});

        finish();
        // A suite returned by the module that it no longer held would show here.
        for (const auto& event : host.suiteLog()) {
            EXPECT_EQ(event.result, 0) << (event.obtained ? "obtained " : "returned ") << event.name;
        }
        const std::multiset<std::string> kept = suitesKept(calls, k ? triggerAt + k - 1 : -1);
        std::multiset<std::string> held;
        for (const auto& [name, version] : versions) {
            for (int i = 0; i < host.heldCount(name); ++i) held.insert(name);
        }
        EXPECT_EQ(held, kept);
        EXPECT_EQ(host.heldTotal(), static_cast<int>(kept.size()));
        for (const std::string& name : kept) {
            EXPECT_EQ(host.basicSuite()->returnSuite(name.c_str(), versions[name]), 0) << name;
        }

        const int blocksKept = row.keptBlocks(refusal) + (refusal.is("WBBasicFreeBlock") ? 1 : 0);
        EXPECT_EQ(WBBasicLiveBlockCount(), blocksBefore + blocksKept);
        objectBlocksBefore += WBBasicLiveBlockCount() - blocksBefore;
        if (refusal.is("disposeUnicodeString")) ++liveStringsKept;
        EXPECT_EQ(host.liveUnicodeStrings(), liveStringsKept);
        EXPECT_EQ(host.leakReport(), "");
        EXPECT_EQ(host.livePins(), 0);
        EXPECT_EQ(host.contextDepth(), 0);
        EXPECT_EQ(module.pluginData(), nullptr);
    }
    RecordProperty("faults_injected", row.calls);
}

INSTANTIATE_TEST_SUITE_P(Messages, ShellFaultWalkTest, ::testing::ValuesIn(kWalks),
                         [](const ::testing::TestParamInfo<WalkRow>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
