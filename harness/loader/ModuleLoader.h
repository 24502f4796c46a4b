// Loading a module file the way the host does, and sending it messages.
//
// A PluginModule is one plug-in of the host: the library file (loaded and
// unloaded on demand, as the host may drop a module between Unload and
// Reload), its entry point `main`, and the record the host keeps for the
// plug-in between calls (handle and `pluginData`), from which every message
// is made well formed.
#pragma once

#include "host/HostMessage.h"

#include <string>

namespace harness {

class Host;

// The folder of the running executable, with a trailing separator.
std::string executableFolder();

class PluginModule {
public:
    using EntryPoint = ResultCode (*)(const char* caller, const char* selector, HostMessage* message);

    // Loads the module file at `path` for `host`; throws std::runtime_error
    // when the file cannot be loaded or has no `main`.
    PluginModule(Host& host, std::string path);
    ~PluginModule();
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    // Sends one message; pluginData is kept from one call to the next.
    ResultCode send(const char* caller, const char* selector);
    // Sends a "ZT Notifier" message carrying `notifierType`.
    ResultCode notify(const char* selector, const char* notifierType);

    // Drops the library file and loads it again (the kept record survives).
    void unloadLibrary();
    void loadLibrary();
    bool loaded() const { return library_ != nullptr; }

    PluginHandle handle() const { return message_.pluginHandle; }
    void* pluginData() const { return message_.pluginData; }
    // The module's own string `id` from its resources; empty when none.
    std::string moduleString(int id) const;

private:
    Host& host_;
    std::string path_;
    void* library_ = nullptr;
    EntryPoint entry_ = nullptr;
    HostMessage message_{};
    char hostPrivate_ = 0;
};

// Platform part: open a library file, find a symbol, close it, read a string resource.
void* openLibrary(const std::string& path, std::string& error);
void* findSymbol(void* library, const char* name);
void closeLibrary(void* library);
std::string libraryString(void* library, int id);

}  // namespace harness
