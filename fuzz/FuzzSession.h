// What every fuzz target shares: one host and one loaded module per process,
// a reader over the fuzzer's bytes, and the checks that must hold after each
// input. A check that fails aborts, which the fuzzer reports as a crash with
// the input that caused it.
#pragma once

#include "Host.h"
#include "client/SorvelClient.h"

#include <sorvel/SorvelSuite.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzz {

// Live bytes of host blocks a fuzzed call may hold at once: the module's
// grids for a raster of a few hundred thousand pixels. A larger input is refused by
// the host instead of exhausting the machine.
constexpr std::size_t kBlockBudget = 8u << 20;
// Relaxation sweeps a fuzzed call may ask for, to keep each input quick.
constexpr int16_t kMaxIterations = 64;

harness::Host& host();
// The module, loaded and started once per process, the suite acquired.
harness::SorvelClient& client();

// Prints `what` and aborts.
[[noreturn]] void fail(const char* what);
inline void require(bool holds, const char* what) {
    if (!holds) fail(what);
}

// A float from the fuzzer's bytes: mostly a value of a useful size, sometimes
// any bit pattern at all (NaN, infinities, denormals, the largest values).
float anyFloat(FuzzedDataProvider& data, float scale);
// Parameters as a client fills them: a default set, then any field overridden.
SorvelParams anyParams(FuzzedDataProvider& data);

// The answer of one call through the suite and what it left: `result` as
// the slot left it, starting from a sentinel.
void checkAnswer(ResultCode answer, ArtHandle result, bool mayReturnAtOnce);
// Nothing left behind: no block live, no art beyond `artsBefore`, no art set.
void checkNothingLeft(std::size_t artsBefore);
// The module still answers a plain path call with a raster art.
void checkNextCall();

// Lets go of what the host records of every call (calls, suites, block
// labels, alerts, notifiers, progress, about boxes): kept for a whole run, those records
// grow past the fuzzer's memory limit.
void forgetRecords();

extern const ArtHandle kSentinel;

}  // namespace fuzz
