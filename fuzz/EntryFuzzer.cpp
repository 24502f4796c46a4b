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
#include "FuzzSession.h"

#include "loader/ModuleLoader.h"

#include <string>
#include <vector>

namespace {

const char* const kCallers[] = {"WB Interface", "WB Access", "WB Cache", "WB Properties",
                                "Action Manager", "ZT Script Message Caller", "ZT Notifier", ""};
const char* const kSelectors[] = {"Startup", "Shutdown", "Unload", "Reload", "About",
                                  "Plug-in Purge", "Acquire", "Release", "Do Action", "ZT Notify",
                                  ""};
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

void shutDown() {
    module().send("WB Interface", "Shutdown");
    fuzz::require(!running(), "Shutdown left the plug-in object in place");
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
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    harness::Host& host = fuzz::host();
    harness::PluginModule& plugin = module();
    const std::size_t artsBefore = host.document().artCount();

    for (int step = 0; step < 24 && data.remaining_bytes() > 0; ++step) {
        std::string caller, selector, type;
        switch (data.ConsumeIntegralInRange<int>(0, 7)) {
        case 0:
            // Startup over a running plug-in is not a message the host sends.
            if (!running()) plugin.send("WB Interface", "Startup");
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
    return 0;
}
