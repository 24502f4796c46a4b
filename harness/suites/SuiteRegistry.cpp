#include "suites/SuiteRegistry.h"

#include "HarnessCodes.h"
#include "suites/Suites.h"

namespace harness {

SuiteRegistry::SuiteRegistry() {
    for (const ServedSuite& served : servedSuites()) provided_[served.name] = {served.version, served.table};
}

void SuiteRegistry::provide(const std::string& name, int32_t version, const void* table) {
    provided_[name] = Provided{version, table};
}

void SuiteRegistry::withdraw(const std::string& name) { provided_.erase(name); }

const void* SuiteRegistry::table(const std::string& name, int32_t version) const {
    auto it = provided_.find(name);
    if (it != provided_.end() && it->second.version == version) return it->second.table;
    for (auto r = registered_.rbegin(); r != registered_.rend(); ++r) {
        if (r->name == name && r->apiVersion == version) return r->procs;
    }
    return nullptr;
}

ResultCode SuiteRegistry::obtain(const char* name, int32_t version, const void** suite) {
    const void* found = name ? table(name, version) : nullptr;
    const ResultCode result = found ? 0 : kSuiteUnavailable;
    if (suite) *suite = found;
    if (found) ++held_[name];
    log_.push_back({true, name ? name : "", version, result});
    return result;
}

ResultCode SuiteRegistry::giveBack(const char* name, int32_t version) {
    const bool held = name && heldCount(name) > 0 && table(name, version);
    if (held) --held_[name];
    log_.push_back({false, name ? name : "", version, held ? 0 : kSuiteUnavailable});
    return held ? 0 : kSuiteUnavailable;
}

int SuiteRegistry::heldCount(const std::string& name) const {
    auto it = held_.find(name);
    return it == held_.end() ? 0 : it->second;
}

int SuiteRegistry::heldTotal() const {
    int total = 0;
    for (auto& [name, count] : held_) total += count;
    return total;
}

ResultCode SuiteRegistry::registerSuite(PluginHandle plugin, const char* name, int32_t apiVersion,
                                        int32_t internalVersion, const void* procs, HostSuiteRef* suite) {
    if (!name || !procs) return kUnknownReference;
    registered_.push_back({plugin, name, apiVersion, internalVersion, procs});
    if (suite) *suite = reinterpret_cast<HostSuiteRef>(const_cast<void*>(procs));
    return 0;
}

}  // namespace harness
