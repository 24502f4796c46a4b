#include "shell/SorvelPlugin.h"

#include "service/Defaults.h"
#include "service/Pipelines.h"
#include "shell/ErrorReporting.h"
#include "base/Guard.h"
#include "base/HostSuites.h"
#include "shell/TextHelpers.h"

#include <cstring>
#include <new>

Plugin* currentPlugin = nullptr;

SorvelPlugin::SorvelPlugin(PluginHandle handle) : Plugin(handle) {
    copyBounded(name, sizeof name, "KestorySorvel", sizeof name - 1);
}

SorvelPlugin::~SorvelPlugin() = default;

ResultCode SorvelPlugin::onStartup(HostMessage* message) {
    if (ResultCode result = Plugin::onStartup(message)) return result;
    HostSuiteRef suite = nullptr;
    return suitesSuite->registerSuite(nullptr, pluginHandle, kSorvelSuiteName, kSorvelSuiteVersion,
                                      kSorvelSuiteInternalVersion, &suiteProcs, &suite);
}

// The suites stay held: the host takes them back when it drops the module.
ResultCode SorvelPlugin::onShutdown(HostMessage*) { return kNoError; }

ResultCode SorvelPlugin::setCurrentPlugin(Plugin* plugin) {
    currentPlugin = plugin;
    return kNoError;
}

ResultCode SorvelPlugin::fillSuiteProcs() {
    suiteProcs =
        SorvelSuite{&setFeatherDefaults, &setColorDefaults, &setFalloffDefaults, &diffuseArt, &diffusePaths};
    return kNoError;
}

ResultCode SorvelPlugin::clearSuiteProcs() {
    suiteProcs = SorvelSuite{};
    return kNoError;
}

SorvelPlugin* createPlugin(PluginHandle handle) noexcept { return new SorvelPlugin(handle); }

SorvelPlugin* restampPlugin(void* memory) noexcept {
    // The old table pointer may point at nothing, so the object is never
    // used as an object here: its bytes are kept, a new SorvelPlugin is made
    // in place (which sets this load's table pointer, the object's first
    // word under the platform's C++ ABI), and every byte after that pointer
    // is put back.
    static_assert(sizeof(SorvelPlugin) > sizeof(void*));
    alignas(SorvelPlugin) unsigned char kept[sizeof(SorvelPlugin)];
    std::memcpy(kept, memory, sizeof kept);
    auto* object = ::new (memory) SorvelPlugin(nullptr);
    std::memcpy(static_cast<unsigned char*>(memory) + sizeof(void*), kept + sizeof(void*),
                sizeof kept - sizeof(void*));
    return object;
}

// The entry point
// ===============

namespace {

ResultCode startUp(HostMessage* message, Plugin*& plugin) {
    SorvelPlugin* created = createPlugin(message->pluginHandle);
    if (!created) {
        showCode(message->pluginHandle, kNoMemory);
        return kNoMemory;
    }
    message->pluginData = created;
    if (ResultCode result = created->onStartup(message)) {
        delete created;
        message->pluginData = nullptr;
        showCode(message->pluginHandle, result);
        return result;
    }
    plugin = created;
    return kNoError;
}

ResultCode shutDown(HostMessage* message, Plugin* plugin) {
    if (!plugin) return kNoError;
    ResultCode result = plugin->onShutdown(message);
    delete plugin;
    message->pluginData = nullptr;
    if (result != kNoError) showCode(message->pluginHandle, result);
    return result;
}

ResultCode route(const char* caller, const char* selector, HostMessage* message) {
    basicServices = message->basicServices;
    auto* plugin = static_cast<Plugin*>(message->pluginData);
    if (sameText(caller, "WB Interface") && sameText(selector, "Startup")) {
        if (ResultCode result = startUp(message, plugin)) return result;
    } else if (sameText(caller, "WB Interface") && sameText(selector, "Shutdown")) {
        return shutDown(message, plugin);
    }
    if (!plugin) return kNoError;
    ResultCode result;
    if (sameText(caller, "WB Access") && sameText(selector, "Reload")) {
        plugin = restampPlugin(message->pluginData);
        result = plugin->onReload(message);
    } else {
        if (!plugin->suites) return kNoError;  // unloaded: the message is ignored
        result = plugin->dispatch(caller, selector, message);
    }
    if (result == kNoError || result == kMessageNotHandled) return kNoError;
    plugin->reportFailure(result, caller, selector, message);
    return result;
}

}  // namespace

ResultCode handleMessage(const char* caller, const char* selector, HostMessage* message) noexcept {
    if (!message) return kCant;
    // Nothing here raises but what a derived plug-in's operations might; the
    // host must never see an exception, whatever happens.
    return guardCall([&] { return route(caller, selector, message); });
}
