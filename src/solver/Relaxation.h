// One Gauss-Seidel sweep with over-relaxation by 1.5, in place. The plain
// sweep visits the cells one by one in index order and is the reference; the
// fast sweeps (one per instruction set, chosen at run time) update several
// rows at once on a diagonal front and must match it bit for bit.
#pragma once

#include "solver/ValueGrid.h"

#include <cstdint>

// Relaxation - One cell update
// ============================
//
// The arithmetic of one update, written once for every path over an
// arithmetic `A` (add, sub, arithmetic shiftRight, clampToValue on values of
// `A::Value`): 64-bit integers on the plain path, 32-bit lanes on the fast
// paths, which only feed it inputs for which no step leaves 32 bits.

// The four neighbours' mean; the two written last in the sweep come first,
// so that the pair already known can be summed while they are computed.
template <class A>
typename A::Value neighbourMean(typename A::Value fresh1, typename A::Value fresh2,
                                typename A::Value settled1, typename A::Value settled2) {
    return A::shiftRight(A::add(A::add(fresh1, fresh2), A::add(settled1, settled2)), 2);
}

// `mean` is the neighbour mean, `source` the weight term plus the cell's bias.
template <class A>
typename A::Value relaxedValue(typename A::Value mean, typename A::Value source, typename A::Value old) {
    typename A::Value c = A::add(mean, source);
    // c + ((c - old) >> 1) over-relaxes by 1.5; the half step rounds toward minus infinity.
    c = A::add(c, A::shiftRight(A::sub(c, old), 1));
    return A::clampToValue(c);
}

// 64-bit scalars: no intermediate of a cell update wraps, whatever the cells hold.
struct WideArithmetic {
    using Value = int64_t;
    static int64_t add(int64_t a, int64_t b) { return a + b; }
    static int64_t sub(int64_t a, int64_t b) { return a - b; }
    static int64_t shiftRight(int64_t a, int bits) { return a >> bits; }
    static int64_t clampToValue(int64_t c) {
        // Values rarely leave the range, so a predicted branch keeps the clamp
        // off the chain from one cell to the next.
        if (__builtin_expect(static_cast<uint64_t>(c) > static_cast<uint64_t>(ValueOne), 0))
            return c < 0 ? 0 : ValueOne;
        return c;
    }
};

// The update on the plain path; the result is in [0, ValueOne].
inline int64_t relaxedValue(int64_t mean, int64_t source, int64_t old) {
    return relaxedValue<WideArithmetic>(mean, source, old);
}

// The neighbour mean of an unfixed edge cell at (row, column) of a grid of
// `width` x `rows`: only neighbours that exist count. `at(row, column)` reads
// a cell, wherever it is stored.
template <class At>
int64_t edgeMeanAt(const At& at, int32_t row, int32_t column, int32_t width, int32_t rows) {
    const int64_t up = row > 0 ? at(row - 1, column) : 0;
    const int64_t down = row < rows - 1 ? at(row + 1, column) : 0;
    if (row == 0) {
        if (column == 0) return (down + at(row, column + 1)) >> 1;
        if (column == width - 1) return (down + at(row, column - 1)) >> 1;
        return (down + at(row, column + 1) + at(row, column - 1)) / 3;
    }
    if (row == rows - 1) {
        if (column == 0) return (up + at(row, column + 1)) / 2;
        if (column == width - 1) return (up + at(row, column - 1)) / 2;
        return (up + at(row, column + 1) + at(row, column - 1)) / 3;
    }
    if (column == 0) return (down + up + at(row, column + 1)) / 3;
    return (down + up + at(row, column - 1)) / 3;
}

// The same for the unfixed edge cell k of a grid in rows.
int64_t edgeMean(const ValueGrid& grid, int32_t k);

// Relaxation - Sweeps
// ===================

// One sweep over every unfixed cell, forward (increasing index) or backward,
// adding `weightTerm` (the weight x ValueOne, truncated) to each update. The
// ring must be marked: a flag byte of 0 is taken to have all four neighbours.
// Runs the sweep of activeSweepIsa(): the fastest this machine supports.
void relaxSweep(ValueGrid& grid, int32_t weightTerm, bool forward);
// The plain sweep, one cell at a time in index order: the reference.
void relaxSweepReference(ValueGrid& grid, int32_t weightTerm, bool forward);

// The plain update of the cells [first, end) in index order (or the reverse),
// and of the one cell k; fixed cells are skipped. The fast sweeps use these for
// the ring, for the rest of a band that holds values outside their range, and
// for grids too narrow or too short for a band.
void relaxCells(ValueGrid& grid, int32_t weightTerm, int32_t first, int32_t end, bool forward);
void relaxCell(ValueGrid& grid, int32_t weightTerm, int32_t k);

// The sweeps by instruction set: plain is the reference, sse2 the x86-64
// baseline, which runs everywhere; the others run where the processor and the
// system support them. chosenSweepIsa() is never avx512: see sweepIsaFor.
enum class SweepIsa : int32_t { plain, sse2, avx2, avx512 };
constexpr SweepIsa kSweepIsas[] = {SweepIsa::plain, SweepIsa::sse2, SweepIsa::avx2, SweepIsa::avx512};
const char* sweepIsaName(SweepIsa isa);
bool sweepIsaSupported(SweepIsa isa);
// The best supported one.
SweepIsa chosenSweepIsa();
// The one relaxSweep runs: the chosen one unless useSweepIsa picked another
// (tests and benchmarks do, to hold whole solves against the plain path).
// Raises 'CANT' for an instruction set this machine does not support.
SweepIsa activeSweepIsa();
void useSweepIsa(SweepIsa isa);
// What the solver runs on `grid`: the active one, except that with avx2
// active, grids of 512 columns or more take avx512 where the processor has
// it, those of 4096 or more only without bias (faster there; no faster on
// narrower grids, slower on wider ones with bias).
SweepIsa sweepIsaFor(const ValueGrid& grid);
// The sweep of `isa`, which must be supported.
void relaxSweepWith(SweepIsa isa, ValueGrid& grid, int32_t weightTerm, bool forward);

// Relaxation - The sweeps of a level
// ==================================

// Rows of a level still waiting for their start values (the coarser level's
// solution, handed down): the level's first sweep gives each band of rows
// its start just before it first reads them, while they come into the cache
// for it anyway, rather than in a pass over the whole level of its own.
// `give` starts rows [first, end); a row may be given its start again until a
// sweep has updated it.
struct RowStarts {
    void (*give)(void* context, int32_t first, int32_t end) = nullptr;
    void* context = nullptr;
    int32_t rows = 0;
    int32_t given = 0;  // rows [0, given) have theirs

    bool waiting() const { return give && given < rows; }
    // Rows [given, end) started, end taken no further than the last row.
    void through(int32_t end);
    void all() { through(rows); }
};

// The label of the one band of scratch a level in band order holds.
constexpr const char* kBandScratchLabel = "sweep band";

struct BandKit;

// The solver's sweeps of one level. Where the grid's shape suits the bands
// of `isa`, the first sweep checks its planes and puts them in band order as
// it goes, through one band of scratch from the host, and the sweep said to
// be the last puts them back in rows; finish(), or the destructor when a
// failure leaves early, puts back what is still in band order. Where a band
// holds what the lanes are not exact in, the first sweep goes on in rows
// from there and inBands() turns false. Elsewhere each sweep is
// relaxSweepWith's. Nothing else may read the grid in between.
class LevelSweeps {
public:
    // Raises the host's code when it refuses the scratch. With `starts`, the
    // first sweep gives the rows their start (all at once where it is not a
    // forward sweep in band order).
    LevelSweeps(ValueGrid& grid, SweepIsa isa, RowStarts* starts = nullptr);
    ~LevelSweeps();
    LevelSweeps(const LevelSweeps&) = delete;
    LevelSweeps& operator=(const LevelSweeps&) = delete;

    void sweep(int32_t weightTerm, bool forward, bool last);
    // The rows in order and the scratch given back; raises the host's code
    // when it refuses the scratch back, with the rows in order.
    void finish();
    bool inBands() const { return kit_ != nullptr; }

private:
    ValueGrid& grid_;
    const SweepIsa isa_;
    const BandKit* kit_ = nullptr;
    void* scratch_ = nullptr;
    RowStarts* starts_ = nullptr;  // rows still waiting, until the first sweep
    bool entered_ = false;         // the planes are in band order
};

// `count` sweeps of one level alternating from forward, as the solver runs
// them, with `isa`'s sweeps; the rows of `starts` are started in any case.
void relaxLevelWith(SweepIsa isa, ValueGrid& grid, int32_t weightTerm, int32_t count,
                    RowStarts* starts = nullptr);
