// The suites a module can obtain: the harness's own (the one list of served
// suites, suites/Suites.h) and those plug-ins publish through "WB Suites
// Suite", with the uses held and an ordered log of what was obtained and returned.
#pragma once

#include "host/FrameworkSuites.h"
#include "host/ResultCodes.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace harness {

struct SuiteEvent {
    bool obtained;  // false: returned
    std::string name;
    int32_t version;
    ResultCode result;
};

// A suite a plug-in published through "WB Suites Suite".
struct RegisteredSuite {
    PluginHandle plugin;
    std::string name;
    int32_t apiVersion;
    int32_t internalVersion;
    const void* procs;
};

class SuiteRegistry {
public:
    // Starts with every served suite provided.
    SuiteRegistry();

    // A test may offer a suite of its own, or take a served one away.
    void provide(const std::string& name, int32_t version, const void* table);
    void withdraw(const std::string& name);
    // The table of `name` at `version`: the harness's own first, then the
    // plug-ins' (the latest registration first); null when there is none.
    const void* table(const std::string& name, int32_t version) const;

    // The basic suite's two operations. Every call that reaches the registry is logged.
    ResultCode obtain(const char* name, int32_t version, const void** suite);
    ResultCode giveBack(const char* name, int32_t version);
    // Uses obtained and not yet returned.
    int heldCount(const std::string& name) const;
    int heldTotal() const;
    const std::vector<SuiteEvent>& log() const { return log_; }
    void clearLog() { log_.clear(); }

    // "WB Suites Suite" #3: publishes a plug-in's suite under its API version.
    // The suite reference handed back in *suite is the table's address.
    ResultCode registerSuite(PluginHandle plugin, const char* name, int32_t apiVersion,
                             int32_t internalVersion, const void* procs, HostSuiteRef* suite);
    const std::vector<RegisteredSuite>& registered() const { return registered_; }
    void clearRegistered() { registered_.clear(); }

private:
    struct Provided {
        int32_t version;
        const void* table;
    };

    std::map<std::string, Provided> provided_;
    std::map<std::string, int> held_;
    std::vector<SuiteEvent> log_;
    std::vector<RegisteredSuite> registered_;
};

}  // namespace harness
