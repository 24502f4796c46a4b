// What every fuzz target shares: one host and one loaded module per process,
// a reader over the fuzzer's bytes, and the checks that must hold after each
// input. A check that fails aborts, which the fuzzer reports as a crash with
// the input that caused it.
#pragma once

#include "Host.h"
#include "client/SorvelClient.h"
#include "suites/UserHooks.h"

#include <sorvel/SorvelSuite.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzz {

// Live bytes of host blocks a fuzzed call may hold at once, rasters
// included: the module's planes for a grid of a thousand cells or so, which
// is what most inputs draw. A larger grid is refused by the host, quickly,
// instead of costing the run its speed. One input in 256 gets
// kWideBlockBudget, a grid of some five thousand cells, wide and tall
// enough for the fast sweep's bands (154 by 18 cells and more); every long
// path gets kLargeBlockBudget, for its profiles' copies.
constexpr std::size_t kBlockBudget = 12u << 10;
constexpr std::size_t kWideBlockBudget = 64u << 10;
constexpr std::size_t kLargeBlockBudget = 256u << 10;
// Relaxation sweeps a fuzzed call may ask for, to keep each input quick.
constexpr int16_t kMaxIterations = 3;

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
// True for one input in 256 and never for one whose bytes ran out (a spent
// provider answers 0): what makes an input costly must stay rare, not become
// what every short input gets.
inline bool rarely(FuzzedDataProvider& data) { return data.ConsumeIntegral<uint8_t>() == 255; }
// Parameters as a client fills them: a default set, then any field overridden.
SorvelParams anyParams(FuzzedDataProvider& data);

// Trouble before the call under test ----------------------------------------
// One byte says whether the host misbehaves during the call. If it does, more
// bytes choose an operation (any the host serves except those that release
// something: a refused release leaves the host holding what it refused to
// let go, which is no fault of the module), its nth call from now and the
// code it answers; and the poll from which userCancelled answers yes.
void planTrouble(FuzzedDataProvider& data);
// Takes back whatever planTrouble planned and did not come due.
void clearTrouble();

// Handles a careless client passes: an art of the wrong kind (a small raster
// art, live in the document until the caller removes it), one that was
// removed, one the host never handed out.
ArtHandle wrongKindArt();
ArtHandle removedArt();
ArtHandle unknownArt();

// While it lives, the host's progress reports and cancel polls each make one
// call of the suite from inside the call under test (once per scope): the
// inner call must answer a code like any other, leave its result sound, and
// break nothing of the outer call.
class ReentrantCalls {
public:
    ReentrantCalls();

private:
    void callInside();
    bool called_ = false;
    harness::ScopedUserHooks hooks_;  // in force while the object lives
};

// Basic-library blocks (the module's objects) live now.
int basicBlocks();

// The answer of one call through the suite and what it left: `result` as
// the slot left it, starting from a sentinel.
void checkAnswer(ResultCode answer, ArtHandle result, bool mayReturnAtOnce);
// Nothing left behind: no host block live, no basic-library block beyond
// `basicBefore`, no art beyond `artsBefore`, no art set.
void checkNothingLeft(std::size_t artsBefore, int basicBefore);
// The module still answers a plain path call with a raster art.
void checkNextCall();

// Lets go of what the host records of every call (calls, suites, block
// labels, alerts, notifiers, progress, about boxes): kept for a whole run, those records
// grow past the fuzzer's memory limit.
void forgetRecords();

extern const ArtHandle kSentinel;

}  // namespace fuzz
