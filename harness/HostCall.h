// The one entry of every host operation the harness serves.
//
// A trampoline in a suite's table is one line: hostCall (or hostCallVoid,
// hostCallValue for the few operations that answer no code) with the
// operation's name and the work that its part does. The entry counts and
// logs the call in the fault plan, answers a planned fault that comes due
// instead of serving the call, and otherwise answers what the work answers.
// Nothing the work throws leaves the entry: the module's frames above it are
// C frames as far as it knows, so an exception answers kHarnessException.
#pragma once

#include "FaultPlan.h"
#include "HarnessCodes.h"
#include "Host.h"

namespace harness {

enum class OnFault { answer, serveAnyway };

// `work` takes the Host and answers a ResultCode.
template <class Work>
ResultCode enterHost(Operation operation, OnFault onFault, Work&& work) noexcept {
    try {
        if (!Host::exists()) return kNoHost;
        Host& host = Host::current();
        const ResultCode fault = host.faults().enter(operation);
        if (fault != 0 && onFault == OnFault::answer) return fault;
        return work(host);
    } catch (...) {
        return kHarnessException;
    }
}

// An operation answering a code. On any non-zero answer each place named in
// `clearOnFailure` is reset to an empty value, so that a refused call leaves
// no stale handle or pointer behind.
template <class Work, class... Place>
ResultCode hostCall(Operation operation, Work&& work, Place*... clearOnFailure) noexcept {
    const ResultCode answer = enterHost(operation, OnFault::answer, work);
    if (answer != 0) ((clearOnFailure ? void(*clearOnFailure = Place{}) : void()), ...);
    return answer;
}

// An operation returning nothing: it cannot fail, so it is served even when
// a planned fault comes due on it (the fault is spent).
template <class Work>
void hostCallVoid(Operation operation, Work&& work) noexcept {
    enterHost(operation, OnFault::serveAnyway, [&](Host& host) {
        work(host);
        return ResultCode{0};
    });
}

// An operation answering a value: a fault (or an exception) answers `refused`.
template <class T, class Work>
T hostCallValue(Operation operation, T refused, Work&& work) noexcept {
    T value = refused;
    const ResultCode answer = enterHost(operation, OnFault::answer, [&](Host& host) {
        value = work(host);
        return ResultCode{0};
    });
    return answer == 0 ? value : refused;
}

}  // namespace harness
