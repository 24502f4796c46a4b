#include "solver/ProgressMeter.h"

#include "base/HostSuites.h"

#include <algorithm>
#include <limits>

namespace {

// Small solves make no progress calls at all.
constexpr int32_t kProgressThreshold = 40000;

int32_t saturatingAdd(int32_t total, int64_t amount) {
    const int64_t sum = int64_t{total} + amount;
    return static_cast<int32_t>(
        std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

int32_t ProgressMeter::pollCancel() {
    // A cancel stays seen: the host is not asked again.
    if (counting || cancelled) return cancelled;
    if (userSuite->userCancelled() != 0) cancelled = 1;
    return cancelled;
}

void ProgressMeter::showProgress() const {
    if (workEstimate > kProgressThreshold) userSuite->reportProgress(workDone, workEstimate);
}

void ProgressMeter::addWork(int64_t amount) {
    if (counting)
        workEstimate = saturatingAdd(workEstimate, amount);
    else
        workDone = saturatingAdd(workDone, amount);
}
