// The fast sweep, written once over a set of lanes and built once per
// instruction set (Relaxation_sse2.cpp, _avx2.cpp, _avx512.cpp), each file with
// its own compiler flags. Only those files instantiate what is below.
//
// A cell's new value depends only on which of its four neighbours the sweep
// has already updated, so any order that updates each cell after its left
// and upper neighbours (going forward; right and lower going back) gives the
// plain sweep's results bit for bit. A band of H rows moves as a diagonal
// front: band row q updates column t - q L at step t, so each row trails the
// one above by one block of L columns. One step of the front for L rows is one
// vector, lane j for row j; blocks of L steps are loaded row by row (row q from
// column c - q L) and transposed in registers, and then every neighbour is at
// hand: the left column in the last step's result, the next column in the next
// step, the row above in the last block's result one lane over and the row
// below in the next block one lane over. Only the left column is on the chain
// from step to step, and the rows' blocks fall in different cache sets even
// when rows are a power of two apart. Going back, the two sides swap.
//
// The lanes are 32 bits wide. That is exact while every value read lies in
// [0, ValueOne], every bias in [-2^29, 2^29) and every flag byte inside a band
// is 0 or 1: the source term is first clamped to [-2^29, 2^29], which changes
// no result (beyond those bounds every update clamps the same way), and then
// no intermediate leaves [-2^30, 1.5 x 2^30]. Each block is checked before it
// is used; a band that holds anything else goes on from there one cell at a
// time on the plain path.
#pragma once

#include "solver/Relaxation.h"

#include <cstdint>

void relaxSweepSse2(ValueGrid& grid, int32_t weightTerm, bool forward);
void relaxSweepAvx2(ValueGrid& grid, int32_t weightTerm, bool forward);
void relaxSweepAvx512(ValueGrid& grid, int32_t weightTerm, bool forward);

// What an instruction set offers for the sweeps of a level kept in band
// order (LevelBands.h): whether a grid's shape suits it, the scratch it
// needs, the sweep, which can take the grid into band order or out of it as
// it goes (false when what the planes hold kept them in rows) and, entering
// forward, give the rows their start as it reaches them, and the way back
// into rows between sweeps.
struct BandKit {
    bool (*suits)(const ValueGrid& grid);
    uint64_t (*scratchBytes)(const ValueGrid& grid);
    bool (*sweep)(ValueGrid& grid, int32_t weightTerm, bool forward, void* scratch, bool enter, bool leave,
                  RowStarts* starts);
    void (*leave)(ValueGrid& grid, void* scratch);
};

template <class Bands>
constexpr BandKit bandKitOf() {
    return BandKit{&Bands::suits, &Bands::scratchBytes, &Bands::sweep, &Bands::leave};
}

const BandKit& bandKitSse2();
const BandKit& bandKitAvx2();
const BandKit& bandKitAvx512();

// The source term of a band's updates without bias, the weight term clamped
// to 2^29, and the weight term clamped to 2^30 that each update with bias
// adds its bias to (and clamps to 2^29). Without bias the clamped source is
// one constant. With bias, the weight clamped to 2^30 still saturates
// wherever the unclamped one does, since no bias exceeds 2^29; the sum then
// fits 32 bits.
template <class Lanes>
struct BandSource {
    typename Lanes::Value source, weight;
    explicit BandSource(int32_t weightTerm) {
        constexpr int64_t kHalfRange = 1 << 29;
        auto clampTo = [](int64_t x, int64_t bound) { return x < -bound ? -bound : x > bound ? bound : x; };
        source = Lanes::splat(static_cast<int32_t>(clampTo(weightTerm, kHalfRange)));
        weight = Lanes::splat(static_cast<int32_t>(clampTo(weightTerm, 2 * kHalfRange)));
    }
};

// Lane j of vector v: (v L + j) L, the step at which a band's front reaches
// that lane's row.
template <class Lanes, int32_t Vectors>
void laneStarts(typename Lanes::Value (&starts)[Vectors]) {
    constexpr int32_t L = Lanes::count;
    for (int32_t v = 0; v < Vectors; ++v) {
        alignas(64) int32_t lanes[L];
        for (int32_t j = 0; j < L; ++j) lanes[j] = (v * L + j) * L;
        starts[v] = Lanes::load(lanes);
    }
}

// A set of lanes supplies, on top of the arithmetic of a cell update, with
// `L` = Lanes::count: splat, load, store (unaligned), min, max, bitAnd, bitOr,
// bitAndNot(a, b) (~a & b), equal, greater (signed), select(mask, a, b),
// anyBits, shiftUp(v, above) (lane j takes lane j - 1, lane 0 takes above's
// last lane), shiftDown(v, below) (lane j takes lane j + 1, the last lane
// takes below's lane 0), transpose (L vectors in place), loadFlags (L rows of
// L flag bytes, as L transposed vectors of 32-bit flags), loadBytes (L bytes
// as L lanes) and transposeBytes (an L x L tile of bytes, rows to columns).
// A partial band updates only its first `active` rows; the others belong to
// the next band down, which runs after it going forward and before it going
// back, so nothing changes them while this band runs, and their cells are
// read, kept and stored back unchanged, their old values the row below the
// last active one needs.
template <class Lanes, int32_t Vectors, bool forward, bool hasBias, bool partial = false>
class BandFront {
public:
    using V = typename Lanes::Value;
    static constexpr int32_t L = Lanes::count;
    static constexpr int32_t H = Vectors * L;  // rows of a band

    // The narrowest grid the band reads stay inside; narrower grids and
    // grids of fewer than H + 2 rows take the plain path.
    static constexpr int32_t kMinWidth = (H + 3) * L + 2;

    BandFront(ValueGrid& grid, int32_t weightTerm, int32_t active = H)
        : grid_(grid), weightTerm_(weightTerm), active_(active) {
        const BandSource<Lanes> terms(weightTerm);
        source_ = terms.source;
        weight_ = terms.weight;
        laneStarts<Lanes, Vectors>(laneRow_);
        for (int32_t v = 0; v < Vectors; ++v) {
            alignas(64) int32_t rows[L];
            for (int32_t j = 0; j < L; ++j) rows[j] = v * L + j < active ? -1 : 0;
            activeLanes_[v] = Lanes::load(rows);
        }
    }

    // The band of rows [top, top + H), all of them inside the ring.
    // Kept out of line: inlined into the sweep, its loop is compiled worse.
    [[gnu::noinline]] void run(int32_t top) {
        top_ = top;
        const int32_t w = grid_.width;
        // The edge columns go the plain way: the first one before the front
        // (after it going back), the last one after it (before it going back).
        const int32_t leading = forward ? 0 : w - 1, trailing = forward ? w - 1 : 0;
        for (int32_t i = 0; i < active_; ++i)
            relaxCell(grid_, weightTerm_, cellOf(forward ? i : active_ - 1 - i, leading));
        // Band row q of the block at c starts at cell c + q (w - L) from the
        // band's first cell. Kept in locals: vector stores may alias anything
        // in memory, the grid record included.
        const int32_t first = top * w;
        const Rows rows{
            grid_.values + first,     grid_.flags + first,          hasBias ? grid_.bias + first : nullptr,
            grid_.values + first - w, grid_.values + first + H * w, w};
        // The front starts and ends with blocks whose lanes off the band's
        // inner columns take no update; the first block, all of whose lanes
        // are outside, only loads the last step's values.
        const int32_t stride = forward ? L : -L;
        Block blocks[3];
        Block* before = &blocks[0];
        Block* current = &blocks[1];
        Block* ahead = &blocks[2];
        int32_t c = forward ? 1 - L : w - 1 + (H - 1) * L;
        if (load(rows, *current, c)) {
            V last[Vectors];
            for (int32_t v = 0; v < Vectors; ++v) {
                last[v] = Lanes::splat(0);
                for (int32_t i = 0; i < L; ++i) before->done[v][i] = Lanes::splat(0);
            }
            for (; forward ? c - (H - 1) * L <= w - 2 : c + L - 1 >= 1; c += stride) {
                if (!load(rows, *ahead, c + stride)) break;
                advance(rows, *before, *current, *ahead, c, last);
                Block* free = before;
                before = current;
                current = ahead;
                ahead = free;
            }
        }
        finishPlain(c);
        for (int32_t i = 0; i < active_; ++i)
            relaxCell(grid_, weightTerm_, cellOf(forward ? i : active_ - 1 - i, trailing));
    }

private:
    struct Rows {
        int32_t* values;
        const uint8_t* flags;
        const int32_t* bias;
        const int32_t* above;  // the row above the band
        const int32_t* below;  // the row below
        int32_t width;
        int32_t offset(int32_t q, int32_t c) const { return c + q * (width - L); }
    };

    // L steps of the front for every vector of the band, transposed: lane j
    // of old[v][i] is band row v L + j at step c + i.
    struct Block {
        V old[Vectors][L];
        V done[Vectors][L];    // the results, once the block is advanced
        V update[Vectors][L];  // all ones where the cell is updated
        V source[Vectors][L];  // with bias: the clamped source term
        V above[L];            // the row above the band at column c + i, in every lane
        V below[L];            // the row below at column c + i - (H - 1) L
    };

    int32_t cellOf(int32_t bandRow, int32_t column) const { return (top_ + bandRow) * grid_.width + column; }

    // A band reads 2 or 3 planes along each of its H rows: more streams than
    // the hardware prefetcher follows once the grid is out of the caches. So
    // each row asks for its cells kPrefetchCells ahead of the front (64 and
    // 128 measure alike). Inner blocks only, and never farther than
    // kMinWidth - 2: the addresses then stay inside the grid, the ring row
    // beyond the band's end included.
    static constexpr int32_t kPrefetchCells = kMinWidth - 2 < 64 ? kMinWidth - 2 : 64;
    static void prefetchAhead(const Rows& rows, int32_t k) {
        const int32_t at = forward ? k + kPrefetchCells : k - kPrefetchCells;
        __builtin_prefetch(rows.values + at, 1);
        if (hasBias) __builtin_prefetch(rows.bias + at, 0);
        __builtin_prefetch(rows.flags + at, 0);
    }

    bool load(const Rows& rows, Block& block, int32_t c) const {
        const bool edge = c - (H - 1) * L < 1 || c + L - 1 > rows.width - 2;
        return edge ? load<true>(rows, block, c) : load<false>(rows, block, c);
    }

    // Fills `block` with the steps [c, c + L); false when a value it holds is
    // outside the range the lanes are exact in.
    template <bool edge>
    bool load(const Rows& rows, Block& block, int32_t c) const {
        const int32_t w = rows.width;
        const V zero = Lanes::splat(0);
        V values = zero, biases = zero, flags = zero;
        for (int32_t v = 0; v < Vectors; ++v) {
            const uint8_t* flagRows[L];
            for (int32_t j = 0; j < L; ++j) {
                const int32_t k = rows.offset(v * L + j, c);
                block.old[v][j] = Lanes::load(rows.values + k);
                if (hasBias) block.source[v][j] = Lanes::load(rows.bias + k);
                flagRows[j] = rows.flags + k;
                if (!edge) prefetchAhead(rows, k);
            }
            Lanes::transpose(block.old[v]);
            if (hasBias) Lanes::transpose(block.source[v]);
            Lanes::loadFlags(flagRows, block.update[v]);
            for (int32_t i = 0; i < L; ++i) {
                V old = block.old[v][i], flag = block.update[v][i];
                V bias = hasBias ? Lanes::add(block.source[v][i], Lanes::splat(1 << 29)) : zero;
                V update = Lanes::equal(flag, zero);
                if (partial) update = Lanes::bitAnd(update, activeLanes_[v]);
                if (edge) {
                    // Lanes off the grid's columns read other rows' cells, which
                    // nothing here uses; the edge columns are read but not updated.
                    const V column = Lanes::sub(Lanes::splat(c + i), laneRow_[v]);
                    const V inRow = Lanes::bitAnd(Lanes::greater(column, Lanes::splat(-1)),
                                                  Lanes::greater(Lanes::splat(w), column));
                    const V inner = Lanes::bitAnd(Lanes::greater(column, zero),
                                                  Lanes::greater(Lanes::splat(w - 1), column));
                    old = Lanes::bitAnd(old, inRow);
                    flag = Lanes::bitAnd(flag, inner);
                    bias = Lanes::bitAnd(bias, inner);
                    update = Lanes::bitAnd(update, inner);
                }
                values = Lanes::bitOr(values, old);
                flags = Lanes::bitOr(flags, flag);
                if (hasBias) biases = Lanes::bitOr(biases, bias);
                block.update[v][i] = update;
                if (hasBias) {
                    const V sum = Lanes::add(weight_, block.source[v][i]);
                    block.source[v][i] =
                        Lanes::min(Lanes::max(sum, Lanes::splat(-(1 << 29))), Lanes::splat(1 << 29));
                }
            }
        }
        // The rows above and below reach the band's first and last rows only
        // at inner columns; elsewhere any cell of the row will do.
        for (int32_t i = 0; i < L; ++i) {
            const int32_t upper = c + i, lower = c + i - (H - 1) * L;
            if (edge) {
                block.above[i] = Lanes::splat(rows.above[upper < 0 ? 0 : upper >= w ? w - 1 : upper]);
                block.below[i] = Lanes::splat(rows.below[lower < 0 ? 0 : lower >= w ? w - 1 : lower]);
                if (upper >= 1 && upper <= w - 2) values = Lanes::bitOr(values, block.above[i]);
                if (lower >= 1 && lower <= w - 2) values = Lanes::bitOr(values, block.below[i]);
            } else {
                block.above[i] = Lanes::splat(rows.above[upper]);
                block.below[i] = Lanes::splat(rows.below[lower]);
                values = Lanes::bitOr(values, Lanes::bitOr(block.above[i], block.below[i]));
            }
        }
        const V outside = Lanes::bitOr(Lanes::bitAnd(values, Lanes::splat(~ValueOne)),
                                       Lanes::bitOr(Lanes::bitAnd(biases, Lanes::splat(-(1 << 30))),
                                                    Lanes::bitAnd(flags, Lanes::splat(0xFE))));
        return !Lanes::anyBits(outside);
    }

    // The L steps of `block`, then its rows stored. `before` is the block
    // advanced last, `ahead` the next one in the sweep's direction; `last`
    // carries the front's last step from block to block.
    void advance(const Rows& rows, const Block& before, Block& block, const Block& ahead, int32_t c,
                 V (&last)[Vectors]) const {
#pragma GCC unroll 16
        for (int32_t s = 0; s < L; ++s) {
            const int32_t i = forward ? s : L - 1 - s;
            const int32_t n = forward ? i + 1 : i - 1;  // the step after, in the sweep's order
            const bool inBlock = n >= 0 && n < L;
            const V(*nextStep)[L] = inBlock ? block.old : ahead.old;
            const int32_t nextIndex = inBlock ? n : forward ? 0 : L - 1;
            V result[Vectors];
#pragma GCC unroll 4
            for (int32_t v = 0; v < Vectors; ++v) {
                // The next column in this row, old; the rows above and below:
                // the side done in the last block, the other in the next one.
                const V settled = nextStep[v][nextIndex];
                V freshRow, settledRow;
                if (forward) {
                    freshRow =
                        Lanes::shiftUp(before.done[v][i], v > 0 ? before.done[v - 1][i] : block.above[i]);
                    settledRow = Lanes::shiftDown(ahead.old[v][i],
                                                  v + 1 < Vectors ? ahead.old[v + 1][i] : block.below[i]);
                } else {
                    freshRow = Lanes::shiftDown(before.done[v][i],
                                                v + 1 < Vectors ? before.done[v + 1][i] : block.below[i]);
                    settledRow =
                        Lanes::shiftUp(ahead.old[v][i], v > 0 ? ahead.old[v - 1][i] : block.above[i]);
                }
                const V old = block.old[v][i];
                const V mean = neighbourMean<Lanes>(last[v], freshRow, settled, settledRow);
                const V relaxed = relaxedValue<Lanes>(mean, hasBias ? block.source[v][i] : source_, old);
                result[v] = Lanes::select(block.update[v][i], relaxed, old);
            }
            for (int32_t v = 0; v < Vectors; ++v) {
                last[v] = result[v];
                block.done[v][i] = result[v];
            }
        }
        for (int32_t v = 0; v < Vectors; ++v) {
            V out[L];
            for (int32_t i = 0; i < L; ++i) out[i] = block.done[v][i];
            Lanes::transpose(out);
            for (int32_t j = 0; j < L; ++j) Lanes::store(rows.values + rows.offset(v * L + j, c), out[j]);
        }
    }

    // The cells of the band's inner columns that the front has not reached
    // when it stops before the block at c: row by row, each from where the
    // front left it, which keeps every neighbour's order.
    void finishPlain(int32_t c) {
        const int32_t w = grid_.width;
        for (int32_t s = 0; s < active_; ++s) {
            const int32_t q = forward ? s : active_ - 1 - s;
            int32_t from = forward ? c - q * L : c + L - 1 - q * L;
            if (forward) {
                for (from = from < 1 ? 1 : from; from <= w - 2; ++from)
                    relaxCell(grid_, weightTerm_, cellOf(q, from));
            } else {
                for (from = from > w - 2 ? w - 2 : from; from >= 1; --from)
                    relaxCell(grid_, weightTerm_, cellOf(q, from));
            }
        }
    }

    ValueGrid& grid_;
    const int32_t weightTerm_;
    const int32_t active_;  // rows updated, from the band's first
    int32_t top_ = 0;
    V source_;
    V weight_;
    V laneRow_[Vectors];      // lane j of vector v: band row v L + j
    V activeLanes_[Vectors];  // all ones in the lanes of active rows
};

// The whole sweep: the first and last rows the plain way, and the inner rows
// in bands, top down going forward, bottom up back. The rows that do not fill
// a whole band come first, as a partial band over the top of the first whole
// one: of one vector where they fit in one, else of the whole height. That
// costs a band's instructions an update on its active rows, where the plain
// path costs several times as many.
template <class Lanes, int32_t Vectors, bool forward, bool hasBias>
void sweepInBands(ValueGrid& grid, int32_t weightTerm) {
    using Front = BandFront<Lanes, Vectors, forward, hasBias>;
    using PartialFront = BandFront<Lanes, Vectors, forward, hasBias, true>;
    using PartialNarrow = BandFront<Lanes, 1, forward, hasBias, true>;
    const int32_t w = grid.width, rows = grid.rows();
    if (w < Front::kMinWidth || rows < Front::H + 2) {
        relaxCells(grid, weightTerm, 0, grid.cellCount, forward);
        return;
    }
    const int32_t bands = (rows - 2) / Front::H;
    const int32_t leftover = (rows - 2) % Front::H;
    // PartialNarrow::kMinWidth is below Front's, so only the rows decide.
    auto runPartial = [&] {
        if (leftover == 0) return;
        if (leftover <= PartialNarrow::H)
            PartialNarrow(grid, weightTerm, leftover).run(1);
        else
            PartialFront(grid, weightTerm, leftover).run(1);
    };
    Front front(grid, weightTerm);
    const int32_t firstWhole = 1 + leftover;
    if (forward) {
        relaxCells(grid, weightTerm, 0, w, true);
        runPartial();
        for (int32_t b = 0; b < bands; ++b) front.run(firstWhole + b * Front::H);
        relaxCells(grid, weightTerm, (rows - 1) * w, grid.cellCount, true);
    } else {
        relaxCells(grid, weightTerm, (rows - 1) * w, grid.cellCount, false);
        for (int32_t b = bands - 1; b >= 0; --b) front.run(firstWhole + b * Front::H);
        runPartial();
        relaxCells(grid, weightTerm, 0, w, false);
    }
}

template <class Lanes, int32_t Vectors>
void sweepInBands(ValueGrid& grid, int32_t weightTerm, bool forward) {
    if (grid.bias)
        forward ? sweepInBands<Lanes, Vectors, true, true>(grid, weightTerm)
                : sweepInBands<Lanes, Vectors, false, true>(grid, weightTerm);
    else
        forward ? sweepInBands<Lanes, Vectors, true, false>(grid, weightTerm)
                : sweepInBands<Lanes, Vectors, false, false>(grid, weightTerm);
}
