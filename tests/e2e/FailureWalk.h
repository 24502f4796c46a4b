// A failure walk: one call of a pipeline, run again once for every host call
// it makes, with call k (k = 1 ... all of them) failing with a code of its
// own. After each run: the call answered that code with a null result, or,
// where the failed operation is one of `cannotFail` (it returns nothing, or
// its answer is no failure: a cancel poll), it succeeded and its art is
// removed; no block is live and no art is left in the document; then `check`
// looks at whatever else must hold.
#pragma once

#include "Host.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

struct WalkCounts {
    int calls = 0;     // host calls of one run
    int failures = 0;  // runs that ended with the planted code
};

inline WalkCounts walkEveryHostCall(harness::Host& host, const std::set<std::string>& cannotFail,
                                    const std::function<ResultCode(ArtHandle*)>& run,
                                    const std::function<void(int k)>& check) {
    WalkCounts counts;
    const std::size_t arts = host.document().artCount();
    const std::size_t callsBefore = host.callLog().size();
    ArtHandle made = nullptr;
    EXPECT_EQ(run(&made), 0) << "the run to walk must succeed";
    const std::vector<std::string> log = host.callLog();
    counts.calls = static_cast<int>(log.size() - callsBefore);
    host.document().removeArt(made);

    const ArtHandle sentinel = reinterpret_cast<ArtHandle>(uintptr_t{0x5EE});
    for (int k = 1; k <= counts.calls; ++k) {
        const ResultCode code = 0x46000000 + k;
        host.failCall("", k, code);
        ArtHandle result = sentinel;
        const ResultCode answer = run(&result);
        host.clearFaults();
        const std::string& operation = log[callsBefore + static_cast<std::size_t>(k) - 1];
        if (cannotFail.count(operation)) {
            EXPECT_EQ(answer, 0) << "call " << k << ", " << operation;
        } else {
            EXPECT_EQ(answer, code) << "call " << k << ", " << operation;
        }
        if (answer == 0) {
            EXPECT_NE(result, nullptr) << "call " << k;
            EXPECT_NE(result, sentinel) << "call " << k;
            host.document().removeArt(result);
        } else {
            ++counts.failures;
            EXPECT_EQ(result, nullptr) << "call " << k;
        }
        EXPECT_EQ(host.leakReport(), "") << "call " << k;
        EXPECT_EQ(host.document().artCount(), arts) << "call " << k << ": an art left behind";
        check(k);
    }
    return counts;
}
