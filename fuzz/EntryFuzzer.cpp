// The entry point `main` with fuzzed callers, selectors, notifier types and
// lifecycle order: each input is a run of messages sent to the module in
// whatever state the earlier ones left it (never started, running, unloaded,
// reloaded, shut down). After the run the module is brought to rest with
// Unload and Shutdown, and sent one whole lifecycle more, which must answer.
//
// Shutdown from Running releases no suite: they stay held, and the next
// Startup takes them over rather than obtaining them again, so only that
// lifecycle's Unload returns them. After it nothing is held and no block is
// live.
//
// The module's objects come from the basic library, and a Startup that ends
// in Shutdown keeps one of them on purpose: the suite set, whose suites the
// next Startup takes over. So each Shutdown of a running plug-in frees the
// plug-in object and keeps at most that one block; at rest exactly the kept
// blocks are live (with the set of a Startup that failed after taking its
// suites, which the shell's lifecycle also keeps), and the target frees them, as the host does when it
// drops the module, so that a long run's memory stays flat.
//
// Notifications also come as records of their own: the fields the module
// does not read (the host's private word, the notifier reference) hold
// garbage, the plug-in handle may be null or unknown, the type text null,
// empty or any bytes, the basic suite missing. A host fault or a cancel may
// be planned at the start of an input (FuzzSession.h); it is taken back
// before the module is brought to rest.
#include "FuzzSession.h"

#include "basic/WBBasicControl.h"

#include "loader/ModuleLoader.h"

#include <string>
#include <vector>

namespace {

const char* const kCallers[] = {
    "WB Interface", "WB Access", "WB Cache", "WB Properties", "Action Manager", "ZT Script Message Caller",
    "ZT Notifier",  ""};
const char* const kSelectors[] = {"Startup", "Shutdown", "Unload",    "Reload",    "About", "Plug-in Purge",
                                  "Acquire", "Release",  "Do Action", "ZT Notify", ""};
const char* const kNotifierTypes[] = {"ZT Application Started Notifier", "ZT Notify", ""};

harness::PluginModule& module() {
    static harness::PluginModule* theModule =
        new harness::PluginModule(fuzz::host(), harness::executableFolder() + "Sorvel.ztp");
    return *theModule;
}

// A known text, a text from the bytes, or none at all.
template <std::size_t N>
const char* anyText(FuzzedDataProvider& data, const char* const (&known)[N], std::string& own) {
    switch (data.ConsumeIntegralInRange<int>(0, 5)) {
    case 0: own = data.ConsumeRandomLengthString(64); return own.c_str();
    case 1: return nullptr;
    default: return known[data.ConsumeIntegralInRange<std::size_t>(0, N - 1)];
    }
}

bool running() { return module().pluginData() != nullptr; }

// Basic-library blocks the module keeps on purpose: suite sets left by
// Shutdown, or by a Startup that failed after it had its suites.
int keptBlocks = 0;

void startUp() {
    const int before = fuzz::basicBlocks();
    module().send("WB Interface", "Startup");
    const int made = fuzz::basicBlocks() - before;
    if (running()) {
        fuzz::require(made == 2, "Startup did not make just the plug-in object and its suite set");
    } else {
        fuzz::require(made == 0 || made == 1, "a failed Startup kept more than its suite set");
        keptBlocks += made;
    }
}

void shutDown() {
    const bool wasRunning = running();
    const int before = fuzz::basicBlocks();
    module().send("WB Interface", "Shutdown");
    fuzz::require(!running(), "Shutdown left the plug-in object in place");
    if (!wasRunning) {
        fuzz::require(fuzz::basicBlocks() == before, "Shutdown at rest changed the basic-library blocks");
        return;
    }
    // The plug-in object is gone; its suite set, if it had one, stays.
    fuzz::require(fuzz::basicBlocks() == before - 1, "Shutdown did not free just the plug-in object");
    const int setsLeft = before - 1 - keptBlocks;
    fuzz::require(setsLeft == 0 || setsLeft == 1, "more than one suite set at Shutdown");
    keptBlocks += setsLeft;
}

// The module's entry point, found in the same loaded library, for records
// the harness's well-formed messages never make.
harness::PluginModule::EntryPoint entryPoint() {
    static harness::PluginModule::EntryPoint entry = [] {
        std::string error;
        void* library = harness::openLibrary(harness::executableFolder() + "Sorvel.ztp", error);
        fuzz::require(library != nullptr, "the module file cannot be opened again");
        return reinterpret_cast<harness::PluginModule::EntryPoint>(harness::findSymbol(library, "main"));
    }();
    return entry;
}

void* garbage(FuzzedDataProvider& data) {
    return data.ConsumeBool()
               ? nullptr
               : reinterpret_cast<void*>(uintptr_t{0xDEAD0000} | data.ConsumeIntegral<uint16_t>());
}

// A notifier record of the host's layout with odd fields. The plug-in data
// is the host's kept word, as the host always passes it (or null, which is
// a plug-in that is not started).
void sendOddNotification(FuzzedDataProvider& data, std::string& selector, std::string& type) {
    NotifierMessage record{};
    record.base.hostPrivate = garbage(data);
    switch (data.ConsumeIntegralInRange<int>(0, 2)) {
    case 0: record.base.pluginHandle = module().handle(); break;
    case 1: record.base.pluginHandle = nullptr; break;
    default: record.base.pluginHandle = static_cast<PluginHandle>(garbage(data)); break;
    }
    record.base.pluginData = data.ConsumeIntegralInRange<int>(0, 7) == 0 ? nullptr : module().pluginData();
    record.base.basicServices =
        data.ConsumeIntegralInRange<int>(0, 3) == 0 ? nullptr : fuzz::host().basicSuite();
    record.notifier = garbage(data);
    record.notifierType = anyText(data, kNotifierTypes, type);
    const char* s = anyText(data, kSelectors, selector);
    entryPoint()("ZT Notifier", s, &record.base);
    fuzz::require(record.base.pluginData == nullptr || record.base.pluginData == module().pluginData(),
                  "a notification changed the plug-in data");
}

void bringToRest() {
    if (!running()) return;
    module().send("WB Access", "Unload");
    shutDown();
}

void checkAtRest(std::size_t artsBefore) {
    harness::Host& host = fuzz::host();
    fuzz::require(host.liveUnicodeStrings() == 0, "a Unicode string left undisposed");
    fuzz::require(host.document().artCount() == artsBefore, "an art left behind");
    fuzz::require(host.document().artSetCount() == 0, "an art set left behind");
    fuzz::require(host.contextDepth() == 0, "a host context entered and not left");
    fuzz::require(host.livePins() == 0, "the plug-in still pinned");
    fuzz::require(fuzz::basicBlocks() == keptBlocks,
                  "a basic-library block live at rest beyond the suite sets Shutdown keeps");
}

}  // namespace

// The module is loaded before the first input, so that the fuzzer counts its
// coverage from the start and no input pays for the load.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    module();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    harness::Host& host = fuzz::host();
    harness::PluginModule& plugin = module();
    const std::size_t artsBefore = host.document().artCount();
    fuzz::require(fuzz::basicBlocks() == 0 && keptBlocks == 0, "an input started with blocks live");
    fuzz::planTrouble(data);

    for (int step = 0; step < 24 && data.remaining_bytes() > 0; ++step) {
        std::string caller, selector, type;
        switch (data.ConsumeIntegralInRange<int>(0, 8)) {
        case 8: sendOddNotification(data, selector, type); break;
        case 0:
            // Startup over a running plug-in is not a message the host sends.
            if (!running()) startUp();
            break;
        case 1: shutDown(); break;
        case 2: plugin.send("WB Access", "Unload"); break;
        case 3: plugin.send("WB Access", "Reload"); break;
        case 4: plugin.send("WB Interface", "About"); break;
        case 5:
            plugin.notify(anyText(data, kSelectors, selector), anyText(data, kNotifierTypes, type));
            break;
        default: {
            const char* c = anyText(data, kCallers, caller);
            const char* s = anyText(data, kSelectors, selector);
            // Startup goes to the case above; a second one would start a second plug-in.
            const bool interface = c && s && std::string(c) == "WB Interface";
            if (interface && std::string(s) == "Startup") break;
            if (interface && std::string(s) == "Shutdown") {
                shutDown();
            } else if (c && std::string(c) == "ZT Notifier") {
                // The host sends this caller only with a notifier record.
                plugin.notify(s, anyText(data, kNotifierTypes, type));
            } else {
                plugin.send(c, s);
            }
            break;
        }
        }
    }

    fuzz::clearTrouble();
    bringToRest();
    checkAtRest(artsBefore);
    // A whole lifecycle more still answers, and returns what it took.
    fuzz::require(plugin.send("WB Interface", "Startup") == 0, "Startup after the run failed");
    fuzz::require(plugin.send("WB Access", "Unload") == 0, "Unload after the run failed");
    fuzz::require(host.heldTotal() == 0, "a suite still held after Unload");
    fuzz::require(plugin.send("WB Interface", "Shutdown") == 0, "Shutdown after the run failed");
    fuzz::require(!running(), "Shutdown left the plug-in object in place");
    fuzz::require(host.leakReport().empty(), "a block left live after the lifecycle");
    checkAtRest(artsBefore);
    fuzz::forgetRecords();
    // Each Startup registers the suite once more; the module is shut down now.
    host.clearRegisteredSuites();
    WBBasicFreeAllBlocks();
    keptBlocks = 0;
    return 0;
}
