#include "solver/Relaxation.h"

#include "base/Blocks.h"
#include "base/Failure.h"
#include "base/Guard.h"
#include "solver/RelaxationBands.h"

int64_t edgeMean(const ValueGrid& grid, int32_t k) {
    const int32_t* v = grid.values;
    const int32_t w = grid.width;
    return edgeMeanAt([&](int32_t row, int32_t column) -> int64_t { return v[row * w + column]; }, k / w,
                      k % w, w, grid.rows());
}

// Relaxation - The plain path
// ===========================

void relaxCell(ValueGrid& grid, int32_t weightTerm, int32_t k) {
    const uint8_t flag = grid.flags[k];
    if (flag & kFixedFlag) return;
    int32_t* v = grid.values;
    const int32_t w = grid.width;
    const int64_t mean =
        flag == 0 ? neighbourMean<WideArithmetic>(v[k - w], v[k - 1], v[k + 1], v[k + w]) : edgeMean(grid, k);
    int64_t source = weightTerm;
    if (grid.bias) source += grid.bias[k];
    v[k] = static_cast<int32_t>(relaxedValue(mean, source, v[k]));
}

void relaxCells(ValueGrid& grid, int32_t weightTerm, int32_t first, int32_t end, bool forward) {
    if (forward)
        for (int32_t k = first; k < end; ++k) relaxCell(grid, weightTerm, k);
    else
        for (int32_t k = end - 1; k >= first; --k) relaxCell(grid, weightTerm, k);
}

void relaxSweepReference(ValueGrid& grid, int32_t weightTerm, bool forward) {
    relaxCells(grid, weightTerm, 0, grid.cellCount, forward);
}

// Relaxation - Choosing the fast sweep
// ====================================

const char* sweepIsaName(SweepIsa isa) {
    switch (isa) {
    case SweepIsa::plain: return "plain";
    case SweepIsa::sse2: return "sse2";
    case SweepIsa::avx2: return "avx2";
    case SweepIsa::avx512: return "avx512";
    }
    return "?";
}

bool sweepIsaSupported(SweepIsa isa) {
    switch (isa) {
    case SweepIsa::plain:
    case SweepIsa::sse2:
        return true;
        // Also asks whether the system saves the wide registers. WebAssembly
        // has no such lanes; its 128-bit ones run the sse2 sweep.
#if defined(__x86_64__) || defined(__i386__)
    case SweepIsa::avx2: return __builtin_cpu_supports("avx2");
    case SweepIsa::avx512: return __builtin_cpu_supports("avx512f");
#else
    case SweepIsa::avx2:
    case SweepIsa::avx512: return false;
#endif
    }
    return false;
}

SweepIsa chosenSweepIsa() {
    static const SweepIsa chosen = sweepIsaSupported(SweepIsa::avx2) ? SweepIsa::avx2 : SweepIsa::sse2;
    return chosen;
}

namespace {

SweepIsa& activeIsa() {
    static SweepIsa active = chosenSweepIsa();
    return active;
}

}  // namespace

SweepIsa activeSweepIsa() { return activeIsa(); }

void useSweepIsa(SweepIsa isa) {
    require(sweepIsaSupported(isa));
    activeIsa() = isa;
}

void relaxSweepWith(SweepIsa isa, ValueGrid& grid, int32_t weightTerm, bool forward) {
    switch (isa) {
    case SweepIsa::plain: relaxSweepReference(grid, weightTerm, forward); return;
    case SweepIsa::sse2: relaxSweepSse2(grid, weightTerm, forward); return;
    case SweepIsa::avx2: relaxSweepAvx2(grid, weightTerm, forward); return;
    case SweepIsa::avx512: relaxSweepAvx512(grid, weightTerm, forward); return;
    }
}

SweepIsa sweepIsaFor(const ValueGrid& grid) {
    const SweepIsa active = activeIsa();
    // Measured on levels in band order: bands of two 16-lane vectors beat
    // those of two 8-lane ones by 15 to 30 % at 1024 columns and by up to
    // 9 % at 512, tie at 256 and 2048, and at 4096, with the next band asked
    // for as each one runs, win by 8 % without bias and lose by 10 % with
    // it, where a band of 32 rows of three planes no longer stays in the
    // cache beside the next one.
    static const bool wideBands = sweepIsaSupported(SweepIsa::avx512);
    if (active == SweepIsa::avx2 && wideBands && grid.width >= 512 && (grid.width < 4096 || !grid.bias))
        return SweepIsa::avx512;
    return active;
}

void relaxSweep(ValueGrid& grid, int32_t weightTerm, bool forward) {
    relaxSweepWith(sweepIsaFor(grid), grid, weightTerm, forward);
}

// Relaxation - The sweeps of a level
// ==================================

namespace {

const BandKit* bandKitFor(SweepIsa isa) {
    switch (isa) {
    case SweepIsa::plain: return nullptr;
    case SweepIsa::sse2: return &bandKitSse2();
    case SweepIsa::avx2: return &bandKitAvx2();
    case SweepIsa::avx512: return &bandKitAvx512();
    }
    return nullptr;
}

}  // namespace

void RowStarts::through(int32_t end) {
    if (end > rows) end = rows;
    if (!give || end <= given) return;
    give(context, given, end);
    given = end;
}

LevelSweeps::LevelSweeps(ValueGrid& grid, SweepIsa isa, RowStarts* starts)
    : grid_(grid), isa_(isa), starts_(starts && starts->waiting() ? starts : nullptr) {
    require(sweepIsaSupported(isa));
    const BandKit* kit = bandKitFor(isa);
    if (!kit || !kit->suits(grid)) return;
    scratch_ = allocBlock(kit->scratchBytes(grid), kBandScratchLabel);
    kit_ = kit;
}

LevelSweeps::~LevelSweeps() {
    if (entered_) kit_->leave(grid_, scratch_);
    if (scratch_) releaseQuietly([&] { freeBlock(scratch_); });
}

void LevelSweeps::sweep(int32_t weightTerm, bool forward, bool last) {
    // Only a forward sweep into band order starts the rows as it goes.
    RowStarts* const starts = starts_;
    starts_ = nullptr;
    if (starts && !(kit_ && forward && !entered_)) starts->all();
    if (!kit_) {
        relaxSweepWith(isa_, grid_, weightTerm, forward);
        return;
    }
    const bool banded = kit_->sweep(grid_, weightTerm, forward, scratch_, !entered_, last,
                                    starts && starts->waiting() ? starts : nullptr);
    if (banded) {
        entered_ = !last;
    } else {
        // The planes hold what the lanes are not exact in: the sweep went on
        // in rows, and so do the level's other sweeps.
        kit_ = nullptr;
        entered_ = false;
    }
    // Entering, the sweep gives every row its start, whatever it meets.
    if (starts) require(!starts->waiting());
}

void LevelSweeps::finish() {
    if (entered_) kit_->leave(grid_, scratch_);
    entered_ = false;
    kit_ = nullptr;
    if (!scratch_) return;
    // A refused scratch stays held, for the destructor to give back again.
    freeBlock(scratch_);
    scratch_ = nullptr;
}

void relaxLevelWith(SweepIsa isa, ValueGrid& grid, int32_t weightTerm, int32_t count, RowStarts* starts) {
    if (count <= 0 && starts) starts->all();
    LevelSweeps sweeps(grid, isa, starts);
    for (int32_t i = 0; i < count; ++i) sweeps.sweep(weightTerm, i % 2 == 0, i == count - 1);
    sweeps.finish();
}
