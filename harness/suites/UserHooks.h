// What a person at the host does while a call runs: a tool that drives the
// module without the host watches the progress reports and asks for a cancel
// through these hooks. Tests use Host::cancelAfterPolls instead; with no
// hooks installed "ZT User Suite" answers as it always did.
#pragma once

#include <cstdint>
#include <functional>

namespace harness {

struct UserHooks {
    std::function<void(int32_t done, int32_t total)> progress;  // each report, after recording
    std::function<bool()> cancelRequested;                      // asked at each cancel poll
};

// The hooks in force, or null; set and cleared by their owner around its calls.
inline UserHooks* installedUserHooks = nullptr;

}  // namespace harness
