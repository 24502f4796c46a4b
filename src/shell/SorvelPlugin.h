// The module's plug-in: the lifecycle of "ZT Sorvel Suite" on top of Plugin.
#pragma once

#include <sorvel/SorvelSuite.h>
#include "shell/Plugin.h"

class SorvelPlugin : public Plugin {
public:
    explicit SorvelPlugin(PluginHandle handle);
    SorvelPlugin(const SorvelPlugin&) = default;
    ~SorvelPlugin() override;

    ResultCode onStartup(HostMessage* message) override;
    ResultCode onShutdown(HostMessage* message) override;
    ResultCode setCurrentPlugin(Plugin* plugin) override;
    ResultCode fillSuiteProcs() override;
    ResultCode clearSuiteProcs() override;

    // The suite's function table; the host is given its address.
    SorvelSuite suiteProcs{};
};

// The object kept by the last setCurrentPlugin.
extern Plugin* currentPlugin;

// A SorvelPlugin in object memory; null when the host gives no memory.
SorvelPlugin* createPlugin(PluginHandle handle) noexcept;

// The object in `memory`, stamped again as a SorvelPlugin of this load of the
// module: its fields are kept, its table of virtual operations is this one's.
// The host keeps the object across an unload of the library file, so the
// table it pointed at may be gone.
SorvelPlugin* restampPlugin(void* memory) noexcept;

// The entry point's work: routes one message of the host. Raises nothing.
ResultCode handleMessage(const char* caller, const char* selector, HostMessage* message) noexcept;
