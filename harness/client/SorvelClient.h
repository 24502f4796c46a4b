// A client plug-in's view of the module: the module file loaded and started
// the way the host does it, and "ZT Sorvel Suite" acquired by name and
// version through the host's basic suite, the way another plug-in gets it.
// Tests, and tools that drive the module without the host, call the suite's
// functions through suite().
#pragma once

#include "client/PathBuilders.h"
#include "loader/ModuleLoader.h"

#include <sorvel/SorvelSuite.h>

#include <string>

namespace harness {

class Host;

class SorvelClient {
public:
    // Loads the module file at `modulePath`, sends it "WB Interface"/"Startup"
    // and acquires the suite. Throws std::runtime_error, naming the code,
    // when the file cannot be loaded, start-up fails or the suite is not
    // published; a module that started is shut down again first.
    SorvelClient(Host& host, const std::string& modulePath);
    // Returns the suite, then sends "WB Access"/"Unload" and
    // "WB Interface"/"Shutdown". Faults still planned are dropped first: they
    // were meant for the calls of the client's user, not for its shut-down.
    ~SorvelClient();
    SorvelClient(const SorvelClient&) = delete;
    SorvelClient& operator=(const SorvelClient&) = delete;

    const SorvelSuite& suite() const { return *suite_; }
    // Slot 4 over an art list: the arts in order, placed by `placement` and
    // `reference`; the suite's answer and *result as the slot leaves them.
    ResultCode diffuseArt(const ArtList& arts, const SorvelParams& params, ArtHandle* result,
                          uint16_t placement = 0, ArtHandle reference = nullptr) const;
    PluginModule& module() { return module_; }

private:
    Host& host_;
    PluginModule module_;
    const SorvelSuite* suite_ = nullptr;

    void stopModule();
};

}  // namespace harness
