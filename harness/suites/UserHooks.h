// What a person at the host does while a call runs: a tool that drives the
// module without the host watches the progress reports and asks for a cancel
// through these hooks. Tests use Host::cancelAfterPolls instead; with no
// hooks in force "ZT User Suite" answers as it always did.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

namespace harness {

struct UserHooks {
    std::function<void(int32_t done, int32_t total)> progress;  // each report, after recording
    std::function<bool()> cancelRequested;                      // asked at each cancel poll
};

// The hooks in force for as long as this object lives, removed on every way
// out of its scope; a scope opened inside another gives the outer one's
// hooks back when it closes.
class ScopedUserHooks {
public:
    explicit ScopedUserHooks(UserHooks hooks) : hooks_(std::move(hooks)), outer_(current_) {
        current_ = &hooks_;
    }
    ~ScopedUserHooks() { current_ = outer_; }
    ScopedUserHooks(const ScopedUserHooks&) = delete;
    ScopedUserHooks& operator=(const ScopedUserHooks&) = delete;

    // The hooks in force, or null; the user suite asks.
    static const UserHooks* current() { return current_; }

private:
    UserHooks hooks_;
    const UserHooks* outer_;
    static inline const UserHooks* current_ = nullptr;
};

}  // namespace harness
