#include "client/SorvelClient.h"

#include "Host.h"

#include <limits>
#include <stdexcept>
#include <string>

namespace harness {

SorvelClient::SorvelClient(Host& host, const std::string& modulePath)
    : host_(host), module_(host, modulePath) {
    const ResultCode started = module_.send("WB Interface", "Startup");
    if (started != 0) {
        throw std::runtime_error(modulePath + ": start-up answered " + std::to_string(started));
    }
    const void* table = nullptr;
    const ResultCode acquired =
        host_.basicSuite()->obtainSuite(kSorvelSuiteName, kSorvelSuiteVersion, &table);
    if (acquired != 0 || !table) {
        stopModule();
        throw std::runtime_error(std::string(kSorvelSuiteName) +
                                 " could not be acquired: " + std::to_string(acquired));
    }
    suite_ = static_cast<const SorvelSuite*>(table);
}

SorvelClient::~SorvelClient() {
    host_.clearFaults();
    host_.basicSuite()->returnSuite(kSorvelSuiteName, kSorvelSuiteVersion);
    // A user may have dropped the file; the module then has nothing left to stop.
    if (module_.loaded()) stopModule();
}

ResultCode SorvelClient::diffuseArt(const ArtList& arts, const SorvelParams& params, ArtHandle* result,
                                    uint16_t placement, ArtHandle reference) const {
    if (arts.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max()))
        throw std::length_error("an art list longer than the suite's count");
    return suite_->diffuseArt(arts.data(), static_cast<int32_t>(arts.size()), &params, placement, reference,
                              result);
}

void SorvelClient::stopModule() {
    module_.send("WB Access", "Unload");
    module_.send("WB Interface", "Shutdown");
}

}  // namespace harness
