// The one place where an exception becomes a result code again. The entry
// point, the message dispatcher and every suite slot run their work through
// guardCall, so every boundary with the host or a client answers the same
// code for the same failure and nothing unwinds into the caller's frames.
#pragma once

#include "base/Failure.h"

#include <exception>
#include <new>

// The code a caught exception stands for: its own code for the module's two
// kinds, '!MEM' for a failed allocation, 'CANT' for anything else.
ResultCode codeOfCurrentException() noexcept;

// Runs one step of the clean-up on the way out of a failing call; a failure
// of its own is dropped, since the one already leaving is the one to report.
template <class Release>
void releaseQuietly(Release&& release) noexcept {
    try {
        release();
    } catch (...) {
    }
}

// Runs `work` (which returns a ResultCode) and answers its result, or the
// code of whatever it raised.
template <class Work>
ResultCode guardCall(Work&& work) noexcept {
    try {
        return work();
    } catch (...) {
        return codeOfCurrentException();
    }
}
