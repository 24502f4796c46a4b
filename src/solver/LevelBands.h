// A level's sweeps in band order, written once over a set of lanes like the
// band front (RelaxationBands.h) and built by the same files.
//
// For all the sweeps of one level the rows are cut into bands of H rows from
// the first, and each band's cells are stored in the order its diagonal front
// visits them: band row q updates column x at step x + q L, and slot s (step s
// modulo the width w) holds the H cells the front updates together,
// row q's at column (s - q L) modulo w, one after another. A step of the
// front then reads and writes whole vectors in place: the cell itself at slot
// s, its left and right neighbours at slots s - 1 and s + 1, the row above at
// slot s - L one lane up and the row below at slot s + L one lane down; only
// the first and last row of the band reach into the bands beside it, one cell
// each. Each slot lane holds one cell, updated at one step of the sweep; at
// the steps where the front passes the lane outside its row, the lane is
// stored back as it was read.
//
// The cells the front does not update go the plain way, in the plain
// sweep's order among their neighbours: the edge columns before and after
// each band's front, the ring rows whole, and the rows under the last whole
// band. Their neighbours are found through the same order.
//
// The lanes are exact where every value is in [0, ValueOne], every bias in
// [-2^29, 2^29), every flag byte inside the ring 0 or 1 and every ring cell
// flagged as one (see RelaxationBands.h); updates keep those bounds, so each
// band is checked once, as the first sweep puts it in band order, while its
// rows are read anyway. Where one fails, the bands in band order go back into
// rows and the level is swept in rows from there on.
#pragma once

#include "base/Failure.h"
#include "solver/RelaxationBands.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

template <class Lanes, int32_t Vectors>
class LevelBands {
public:
    using V = typename Lanes::Value;
    static constexpr int32_t L = Lanes::count;
    static constexpr int32_t H = Vectors * L;  // rows of a band
    // Narrower grids are swept in rows: their fronts would spend most steps
    // outside the rows.
    static constexpr int32_t kMinWidth = 8 * L;

    // The shape alone; what the planes hold is checked as they go into band
    // order.
    static bool suits(const ValueGrid& grid) { return grid.width >= kMinWidth && grid.rows() >= H; }

    static uint64_t scratchBytes(const ValueGrid& grid) {
        return uint64_t{H} * uint64_t(grid.width) * sizeof(int32_t);
    }

    // Every band of every plane back into rows; `scratch` holds one band.
    static void leave(ValueGrid& grid, void* scratch) {
        const Order order = orderOf(grid);
        for (int32_t b = 0; b < order.bandRows / H; ++b) reorderBand<false>(grid, b, scratch);
    }

    // One sweep. With `enter`, the grid is in rows and each band is checked
    // and goes into band order just before the sweep reaches it; with
    // `leave`, each goes back into rows just after, while its cells are still
    // at hand. Without either, the grid is in band order before and after.
    // False when a check failed: the sweep has then gone on in rows, and the
    // grid is in rows. `starts`, entering forward only: the rows waiting for
    // their start get it as the sweep reaches them, each band's rows and the
    // row under them just before the band is checked, and the rows under the
    // last band first of all.
    static bool sweep(ValueGrid& grid, int32_t weightTerm, bool forward, void* scratch, bool enter,
                      bool leave, RowStarts* starts) {
        require(!starts || (enter && forward));
        const Reorder reorder{scratch, enter, leave, starts};
        if (grid.bias)
            return forward ? Sweep<true, kBiasSource>(grid, weightTerm, reorder).run()
                           : Sweep<false, kBiasSource>(grid, weightTerm, reorder).run();
        if (weightTerm == 0)
            return forward ? Sweep<true, kNoSource>(grid, weightTerm, reorder).run()
                           : Sweep<false, kNoSource>(grid, weightTerm, reorder).run();
        return forward ? Sweep<true, kWeightSource>(grid, weightTerm, reorder).run()
                       : Sweep<false, kWeightSource>(grid, weightTerm, reorder).run();
    }

private:
    // A value the compiler must take as computed: it would otherwise fold
    // the sums of a step's update back into one, the last result deepest.
    // (The web build's emulated lanes have no registers to name.)
    static V settled(V x) {
#if defined(__x86_64__) || defined(__i386__)
        asm("" : "+v"(x));
#endif
        return x;
    }

    // Whether rows [first, end), in rows, hold only what the lanes are exact
    // in: values in [0, ValueOne] (unless `values` is false: a band's are
    // checked as they are copied aside), bias in [-2^29, 2^29), flag bytes 0
    // or 1 inside the ring and the edge flag on every ring cell.
    static bool rowsSuit(const ValueGrid& grid, int32_t first, int32_t end, bool values = true) {
        const int32_t w = grid.width, rows = grid.rows();
        uint32_t outside = 0;
        if (values)
            for (int32_t k = first * w; k < end * w; ++k)
                outside |= static_cast<uint32_t>(grid.values[k]) & ~uint32_t(ValueOne);
        if (grid.bias)
            for (int32_t k = first * w; k < end * w; ++k)
                outside |= (static_cast<uint32_t>(grid.bias[k]) + (1u << 29)) & ~((1u << 30) - 1);
        uint8_t edges = kEdgeFlag, inner = 0;
        for (int32_t y = first; y < end; ++y) {
            const uint8_t* row = grid.flags + y * w;
            if (y == 0 || y == rows - 1) {
                for (int32_t x = 0; x < w; ++x) edges &= row[x];
                continue;
            }
            edges &= row[0] & row[w - 1];
            for (int32_t x = 1; x < w - 1; ++x) inner |= row[x];
        }
        return outside == 0 && edges == kEdgeFlag && (inner & ~kFixedFlag) == 0;
    }

    static int32_t wrap(int64_t x, int32_t w) {
        const int32_t r = static_cast<int32_t>(x % w);
        return r < 0 ? r + w : r;
    }

    struct Reorder {
        void* scratch;
        bool enter, leave;
        RowStarts* starts;
    };

    // Where cell (row, column) is stored: bands [first, end) are in band
    // order, every other row in rows.
    struct Order {
        int32_t width, rows, bandRows;  // bandRows: the rows in whole bands, from row 0
        int32_t first, end;
        bool inBands(int32_t row) const { return row < bandRows && row / H >= first && row / H < end; }
        int32_t at(int32_t row, int32_t column) const {
            if (!inBands(row)) return row * width + column;
            const int32_t q = row % H;
            int32_t slot = column + q * L;
            while (slot >= width) slot -= width;
            return (row - q) * width + slot * H + q;
        }
    };

    static Order orderOf(const ValueGrid& grid) {
        const int32_t rows = grid.rows();
        return Order{grid.width, rows, rows / H * H, 0, rows / H};
    }

    // Reordering - rows to bands and back
    // -----------------------------------
    //
    // Slots [s, s + L) of the lanes of vector v are an L x L tile: row v L + j
    // contributes L cells from column (s - (v L + j) L) modulo w. Where none
    // of them wraps, they lie side by side and the tile is whole: transposed
    // through the lanes, or as bytes for flags. The others, and the slots past
    // the last whole tile, move one cell at a time. The band is first copied
    // aside whole.

    // A whole tile whose row j starts at column from[j].
    template <bool toBands>
    static void moveTile(int32_t* band, const int32_t* aside, int32_t w, int32_t s, int32_t v,
                         const int32_t (&from)[L]) {
        V tile[L];
        if (toBands) {
            for (int32_t j = 0; j < L; ++j) tile[j] = Lanes::load(aside + (v * L + j) * w + from[j]);
            Lanes::transpose(tile);
            for (int32_t i = 0; i < L; ++i) Lanes::store(band + (s + i) * H + v * L, tile[i]);
        } else {
            for (int32_t i = 0; i < L; ++i) tile[i] = Lanes::load(aside + (s + i) * H + v * L);
            Lanes::transpose(tile);
            for (int32_t j = 0; j < L; ++j) Lanes::store(band + (v * L + j) * w + from[j], tile[j]);
        }
    }

    template <bool toBands>
    static void moveTile(uint8_t* band, const uint8_t* aside, int32_t w, int32_t s, int32_t v,
                         const int32_t (&from)[L]) {
        const uint8_t* in[L];
        uint8_t* out[L];
        for (int32_t k = 0; k < L; ++k) {
            const int32_t inRows = (v * L + k) * w + from[k], inBands = (s + k) * H + v * L;
            in[k] = aside + (toBands ? inRows : inBands);
            out[k] = band + (toBands ? inBands : inRows);
        }
        Lanes::transposeBytes(in, out);
    }

    template <bool toBands, class T>
    static void reorderPlane(T* band, T* aside, int32_t w) {
        std::memcpy(aside, band, sizeof(T) * size_t(H) * size_t(w));
        reorderFromAside<toBands>(band, aside, w);
    }

    // A band's values copied aside; false where one lies outside
    // [0, ValueOne]. H w is a whole number of vectors.
    static bool copyAsideInRange(const int32_t* band, int32_t* aside, int32_t w) {
        const V beyond = Lanes::splat(~ValueOne);
        V outside = Lanes::splat(0);
        const int32_t cells = H * w;
        for (int32_t k = 0; k < cells; k += L) {
            const V x = Lanes::load(band + k);
            Lanes::store(aside + k, x);
            outside = Lanes::bitOr(outside, Lanes::bitAnd(x, beyond));
        }
        return !Lanes::anyBits(outside);
    }

    // The plane's band, copied aside whole, to band order or back.
    template <bool toBands, class T>
    static void reorderFromAside(T* band, const T* aside, int32_t w) {
        for (int32_t v = 0; v < Vectors; ++v) {
            // The column row v L starts the tile at, kept modulo w as s moves.
            int32_t first = wrap(-int64_t{v} * L * L, w);
            for (int32_t s = 0; s < w; s += L) {
                int32_t from[L];
                bool whole = s + L <= w;
                if (first >= (L - 1) * L) {
                    for (int32_t j = 0; j < L; ++j) from[j] = first - j * L;
                    whole = whole && first + L <= w;
                } else {
                    for (int32_t j = 0; j < L; ++j) {
                        from[j] = wrap(int64_t{first} - j * L, w);
                        whole = whole && from[j] + L <= w;
                    }
                }
                if (whole) {
                    moveTile<toBands>(band, aside, w, s, v, from);
                } else {
                    for (int32_t i = 0; i < L && s + i < w; ++i)
                        for (int32_t j = 0; j < L; ++j) {
                            const int32_t q = v * L + j;
                            const int32_t inRows = q * w + wrap(int64_t{s} + i - q * L, w),
                                          inBands = (s + i) * H + q;
                            if (toBands)
                                band[inBands] = aside[inRows];
                            else
                                band[inRows] = aside[inBands];
                        }
                }
                first += L;
                if (first >= w) first -= w;
            }
        }
    }

    // Band `band` into band order, its values checked on the way: false,
    // with the band left in rows, where one is outside [0, ValueOne].
    static bool enterBand(ValueGrid& grid, int32_t band, void* scratch) {
        const int32_t w = grid.width, first = band * H * w;
        int32_t* const aside = static_cast<int32_t*>(scratch);
        if (!copyAsideInRange(grid.values + first, aside, w)) return false;
        reorderFromAside<true>(grid.values + first, aside, w);
        if (grid.bias) reorderPlane<true>(grid.bias + first, aside, w);
        reorderPlane<true>(grid.flags + first, static_cast<uint8_t*>(scratch), w);
        return true;
    }

    template <bool toBands>
    static void reorderBand(ValueGrid& grid, int32_t band, void* scratch) {
        const int32_t w = grid.width, first = band * H * w;
        reorderPlane<toBands>(grid.values + first, static_cast<int32_t*>(scratch), w);
        if (grid.bias) reorderPlane<toBands>(grid.bias + first, static_cast<int32_t*>(scratch), w);
        reorderPlane<toBands>(grid.flags + first, static_cast<uint8_t*>(scratch), w);
    }

    // Sweeping
    // --------

    // What a cell's source is: 0 (the weight term 0, no bias plane), the
    // weight term, or the weight term and the cell's bias.
    enum SourceKind { kNoSource, kWeightSource, kBiasSource };

    template <bool forward, SourceKind sourceKind>
    class Sweep {
        static constexpr bool hasBias = sourceKind == kBiasSource;

    public:
        Sweep(ValueGrid& grid, int32_t weightTerm, const Reorder& reorder)
            : grid_(grid), order_(orderOf(grid)), reorder_(reorder), weightTerm_(weightTerm), w_(grid.width) {
            // Entering, no band is in band order until the sweep reaches it.
            if (reorder.enter) order_.first = order_.end = forward ? 0 : order_.end;
            const BandSource<Lanes> terms(weightTerm);
            source_ = terms.source;
            weight_ = terms.weight;
            laneStarts<Lanes, Vectors>(laneStart_);
        }

        // The bands top down going forward, bottom up going back, each
        // between its edge columns; the ring rows where the plain sweep
        // has them, and the rows under the last band plainly. Entering,
        // those rows are checked first: the last band reads one of them.
        bool run() {
            const int32_t rows = order_.rows, bands = order_.bandRows / H;
            RowStarts* const starts = reorder_.starts;
            // Those rows are not swept before the bands are: started twice,
            // they take the same values.
            if (starts && order_.bandRows < rows) starts->give(starts->context, order_.bandRows, rows);
            if (reorder_.enter && !rowsSuit(grid_, order_.bandRows, rows)) {
                finishInRows(forward ? 0 : rows);
                return false;
            }
            if (forward) {
                for (int32_t b = 0; b < bands; ++b)
                    if (!band(b)) return false;
                if (starts) starts->given = rows;
                for (int32_t y = order_.bandRows; y < rows; ++y) plainRow(y);
            } else {
                for (int32_t y = rows - 1; y >= order_.bandRows; --y) plainRow(y);
                for (int32_t b = bands - 1; b >= 0; --b)
                    if (!band(b)) return false;
            }
            return true;
        }

    private:
        // Where cell x of a row lies: at `first` + ((x + shift) modulo w)
        // stride in every plane.
        struct RowCells {
            int64_t first;
            int32_t stride, shift;
            int64_t at(int32_t x, int32_t w) const {
                int32_t slot = x + shift;
                if (slot >= w) slot -= w;
                return first + int64_t{slot} * stride;
            }
        };

        RowCells rowCells(int32_t row) const {
            if (!order_.inBands(row)) return RowCells{int64_t{row} * w_, 1, 0};
            const int32_t q = row % H;
            return RowCells{int64_t{row - q} * w_ + q, H, wrap(int64_t{q} * L, w_)};
        }

        // A neighbour row of the band: none, or a row read through the order.
        struct Beside {
            const int32_t* cells = nullptr;  // column 0's cell when shift is 0
            int32_t stride = 0, shift = 0;   // cell x at slot (x + shift) modulo w, stride apart
        };

        Beside besideRow(int32_t row) const {
            Beside beside;
            if (row < 0 || row >= order_.rows) return beside;
            const RowCells cells = rowCells(row);
            beside.cells = grid_.values + cells.first;
            beside.stride = cells.stride;
            beside.shift = cells.shift;
            return beside;
        }

        bool ringRow(int32_t row) const { return row == 0 || row == order_.rows - 1; }

        bool band(int32_t b) {
            const int32_t top = b * H;
            const int32_t w = w_, rows = order_.rows;
            if (reorder_.enter) {
                // The front also reads the row next to the band on the side
                // it has not swept yet, before that row's own band is checked.
                const int32_t ahead = forward ? top + H : top - 1;
                if (reorder_.starts) reorder_.starts->through(std::min(top + H + 1, order_.bandRows));
                if (!rowsSuit(grid_, top, top + H, false) ||
                    (ahead >= 0 && ahead < rows && !rowsSuit(grid_, ahead, ahead + 1)) ||
                    !enterBand(grid_, b, reorder_.scratch)) {
                    finishInRows(forward ? top : top + H);
                    return false;
                }
                forward ? ++order_.end : --order_.first;
            }
            const int32_t leading = forward ? 0 : w - 1, trailing = forward ? w - 1 : 0;
            const int32_t firstRing = forward ? 0 : rows - 1, lastRing = forward ? rows - 1 : 0;
            if (firstRing >= top && firstRing < top + H) plainRow(firstRing);
            edgeColumn(top, leading);
            front(top);
            edgeColumn(top, trailing);
            if (lastRing >= top && lastRing < top + H) plainRow(lastRing);
            if (reorder_.leave) {
                reorderBand<false>(grid_, b, reorder_.scratch);
                forward ? ++order_.first : --order_.end;
            }
            return true;
        }

        // After a failed check: the bands in band order back into rows, and
        // the rest of the sweep the plain way, from row `swept` on going
        // forward, from the rows above it going back. The plain sweep's
        // order allows it: every cell on the swept side is updated, none on
        // the other.
        void finishInRows(int32_t swept) {
            for (int32_t b = order_.first; b < order_.end; ++b)
                reorderBand<false>(grid_, b, reorder_.scratch);
            order_.first = order_.end;
            if (RowStarts* const starts = reorder_.starts) {
                // The rows under the last band have theirs already.
                starts->through(order_.bandRows);
                starts->given = starts->rows;
            }
            if (forward)
                relaxCells(grid_, weightTerm_, swept * w_, grid_.cellCount, true);
            else
                relaxCells(grid_, weightTerm_, 0, swept * w_, false);
        }

        // The edge cells of one end column of the band at `top`, which is
        // in band order, the plain way: each has the cell above, the cell
        // below and its inner neighbour in the row. Every value read is in
        // [0, ValueOne], so three of them sum inside 32 bits unsigned. The
        // row the sweep left last is carried from cell to cell.
        void edgeColumn(int32_t top, int32_t column) {
            const int32_t w = w_, inner = column == 0 ? 1 : w - 2;
            int32_t* const v = grid_.values;
            const uint8_t* const flags = grid_.flags;
            // The band's own rows by their slots, the rows beside it through
            // the order.
            auto cellOf = [&](int32_t row, int32_t x) -> int64_t {
                const int32_t q = row - top;
                if (q < 0 || q >= H) return rowCells(row).at(x, w);
                return int64_t{top} * w + q + int64_t{wrap(int64_t{x} + q * L, w)} * H;
            };
            int64_t carried = 0;  // the last row's cell, once there is one
            bool carrying = false;
            for (int32_t i = 0; i < H; ++i) {
                const int32_t y = top + (forward ? i : H - 1 - i);
                const int64_t k = cellOf(y, column);
                if (ringRow(y) || (flags[k] & kFixedFlag)) {
                    carried = v[k];
                    carrying = true;
                    continue;
                }
                const int32_t swept = forward ? y - 1 : y + 1, ahead = forward ? y + 1 : y - 1;
                const uint32_t before = static_cast<uint32_t>(carrying ? carried : v[cellOf(swept, column)]);
                const uint32_t others = static_cast<uint32_t>(v[cellOf(ahead, column)]) +
                                        static_cast<uint32_t>(v[cellOf(y, inner)]);
                const int64_t mean = (before + others) / 3u;
                int64_t source = weightTerm_;
                if (hasBias) source += grid_.bias[k];
                carried = relaxedValue(mean, source, v[k]);
                carrying = true;
                v[k] = static_cast<int32_t>(carried);
            }
        }

        // A ring row the plain way: each cell has its neighbour row's cell
        // and the one or two cells beside it in the row, the one the sweep
        // left last carried from cell to cell. Every ring cell is an edge
        // cell and every value read is in [0, ValueOne].
        void ringRowCells(int32_t y) {
            const int32_t w = w_;
            int32_t* const v = grid_.values;
            const uint8_t* const flags = grid_.flags;
            const RowCells row = rowCells(y), next = rowCells(y == 0 ? 1 : y - 1);
            int64_t carried = 0;
            for (int32_t i = 0; i < w; ++i) {
                const int32_t x = forward ? i : w - 1 - i;
                const int64_t k = row.at(x, w);
                if (flags[k] & kFixedFlag) {
                    carried = v[k];
                    continue;
                }
                const uint32_t across = static_cast<uint32_t>(v[next.at(x, w)]);
                const bool first = x == (forward ? 0 : w - 1), last = x == (forward ? w - 1 : 0);
                int64_t mean;
                if (first)
                    mean = (across + static_cast<uint32_t>(v[row.at(forward ? 1 : w - 2, w)])) >> 1;
                else if (last)
                    mean = (across + static_cast<uint32_t>(carried)) >> 1;
                else
                    mean = (across + static_cast<uint32_t>(v[row.at(forward ? x + 1 : x - 1, w)]) +
                            static_cast<uint32_t>(carried)) /
                           3u;
                int64_t source = weightTerm_;
                if (hasBias) source += grid_.bias[k];
                carried = relaxedValue(mean, source, v[k]);
                v[k] = static_cast<int32_t>(carried);
            }
        }

        void plainRow(int32_t y) {
            if (ringRow(y)) {
                ringRowCells(y);
                return;
            }
            Before before;
            if (forward)
                for (int32_t x = 0; x < w_; ++x) before = {y, x, plainCell(y, x, before)};
            else
                for (int32_t x = w_ - 1; x >= 0; --x) before = {y, x, plainCell(y, x, before)};
        }

        // The cell the plain path updated (or passed over) just before, and
        // its value: the next cell, its neighbour, takes that from here
        // rather than through memory, just stored, off the chain of updates.
        struct Before {
            int32_t row = -1, column = -1;
            int64_t value = 0;
        };

        // The plain path's update of one cell, its neighbours found through
        // the order, `before` among them where it is one; its value after.
        int64_t plainCell(int32_t y, int32_t x, const Before& before) {
            const int32_t k = order_.at(y, x);
            const uint8_t flag = grid_.flags[k];
            int32_t* v = grid_.values;
            if (flag & kFixedFlag) return v[k];
            auto at = [&](int32_t row, int32_t column) -> int64_t {
                return row == before.row && column == before.column ? before.value
                                                                    : v[order_.at(row, column)];
            };
            const int64_t mean = flag == 0 ? neighbourMean<WideArithmetic>(at(y - 1, x), at(y, x - 1),
                                                                           at(y, x + 1), at(y + 1, x))
                                           : edgeMeanAt(at, y, x, w_, order_.rows);
            int64_t source = weightTerm_;
            if (hasBias) source += grid_.bias[k];
            const int64_t value = relaxedValue(mean, source, v[k]);
            v[k] = static_cast<int32_t>(value);
            return value;
        }

        // The front over the band at `top`: steps [0, w + (H - 1) L), in
        // the sweep's direction. Lane q is in its row at steps [q L, q L + w);
        // the steps are cut into runs that each take the cheapest form that
        // holds throughout: masked where some lane is outside its row, with
        // the vectors wholly outside left out, and with slots found from the
        // current one alone where none of s - L - 1, s -+ 1 and s + L + 1
        // wraps.
        void front(int32_t top) {
            const int32_t w = w_, steps = w + (H - 1) * L;
            const Beside above = besideRow(top - 1), below = besideRow(top + H);
            int32_t cuts[8 + 2 * Vectors + 4 * (H * L / kMinWidth + 2)];
            int32_t count = 0;
            auto cut = [&](int64_t t) {
                if (t > 0 && t < steps) cuts[count++] = static_cast<int32_t>(t);
            };
            cut((H - 1) * L);                                               // every lane in its row from here
            cut(w);                                                         // until here
            for (int32_t v = 1; v < Vectors; ++v) cut(int64_t{v} * L * L);  // vector v enters
            for (int32_t v = 0; v + 1 < Vectors; ++v)
                cut(int64_t{w} + (v * L + L - 1) * L);  // vector v is done
            for (int64_t start = 0; start < steps; start += w) {
                cut(start + L + 1);
                cut(start + w - L - 1);
            }
            cuts[count++] = 0;
            cuts[count++] = steps;
            std::sort(cuts, cuts + count);
            count = static_cast<int32_t>(std::unique(cuts, cuts + count) - cuts);

            Cursor cursor(grid_, top, w, forward ? 0 : steps - 1);
            NextBand nextBand;
            NextBand* const next = w >= kNextBandFromWidth ? &nextBand : nullptr;
            if (next) next->aim(grid_, forward ? top + H : top - H);
            V last[Vectors];
            cursor.loadLast(last);
            for (int32_t r = 0; r + 1 < count; ++r) {
                const int32_t k = forward ? r : count - 2 - r;
                const int32_t a = cuts[k], b = cuts[k + 1];  // the run's steps [a, b)
                const int32_t here = a % w;
                const bool wraps = here <= L || here >= w - 1 - L;
                // Lanes not in their rows yet, or done with them.
                const bool rising = a < (H - 1) * L, falling = a >= w;
                int32_t firstVector = 0, endVector = Vectors;
                while (firstVector < Vectors && int64_t{a} >= int64_t{w} + (firstVector * L + L - 1) * L)
                    ++firstVector;
                while (endVector > 0 && a < (endVector - 1) * L * L) --endVector;
                const int32_t from = forward ? a : b - 1, to = forward ? b : a - 1;
                // Lane 0 is in its row before step w, lane H - 1 from step
                // (H - 1) L: only then do the rows beside the band count.
                const Run run{from, to, firstVector, endVector, a < w, a >= (H - 1) * L};
                if (rising && falling)
                    runOf<kRisingAndFalling>(wraps, cursor, next, last, above, below, run);
                else if (rising)
                    runOf<kRising>(wraps, cursor, next, last, above, below, run);
                else if (falling)
                    runOf<kFalling>(wraps, cursor, next, last, above, below, run);
                else
                    runOf<kInRows>(wraps, cursor, next, last, above, below, run);
            }
        }

        // Steps [from, to) going forward, (to, from] going back; the vectors
        // [firstVector, endVector) that have lanes in their rows; whether
        // the rows above and below count.
        struct Run {
            int32_t from, to, firstVector, endVector;
            bool aboveCounts, belowCounts;
        };

        // The band the sweep reaches next (or the rows under the last one),
        // asked for two lines a step while this band's front runs: values,
        // flags, then bias. On levels this wide the next band's lines would
        // otherwise come from memory only when its front or its check reads
        // them; narrower levels stay in the cache from sweep to sweep, and
        // there the asking costs more than it saves.
        static constexpr int32_t kNextBandFromWidth = 2048;
        struct NextBand {
            const char* at[3] = {};
            const char* end[3] = {};
            int32_t plane = 0, planes = 0;
            void aim(const ValueGrid& grid, int32_t top) {
                const int32_t first = std::max(top, 0), last = std::min(top + H, grid.rows());
                if (first >= last) return;
                const int64_t from = int64_t{first} * grid.width, to = int64_t{last} * grid.width;
                auto add = [&](const void* cells, int64_t cellBytes) {
                    at[planes] = static_cast<const char*>(cells) + from * cellBytes;
                    end[planes] = static_cast<const char*>(cells) + to * cellBytes;
                    ++planes;
                };
                add(grid.values, sizeof(int32_t));
                add(grid.flags, 1);
                if (hasBias) add(grid.bias, sizeof(int32_t));
            }
            void ask() {
                if (plane == planes) return;
                __builtin_prefetch(at[plane]);
                at[plane] += 64;
                if (at[plane] >= end[plane]) ++plane;
            }
        };

        // The slots a step reads, kept modulo the width as the front moves.
        struct Cursor {
            int32_t* values;
            const uint8_t* flags;
            const int32_t* bias;
            int32_t w;
            int32_t here, after, up, down;  // slots s, s +- 1 (the sweep's order), s - L, s + L

            Cursor(ValueGrid& grid, int32_t top, int32_t width, int32_t step)
                : values(grid.values + top * width),
                  flags(grid.flags + top * width),
                  bias(hasBias ? grid.bias + top * width : nullptr),
                  w(width) {
                here = wrap(step, w);
                after = wrap(int64_t{here} + (forward ? 1 : -1), w);
                up = wrap(int64_t{here} - L, w);
                down = wrap(int64_t{here} + L, w);
            }
            // What the step before the front's first left, as its last results.
            void loadLast(V (&last)[Vectors]) const {
                const int32_t before = wrap(int64_t{here} + (forward ? -1 : 1), w);
                for (int32_t v = 0; v < Vectors; ++v) last[v] = Lanes::load(values + before * H + v * L);
            }
            // The slots the front reaches kSlotsAhead steps on, values and
            // bias, asked for now: a large level is swept from memory, and
            // the slot s + L the front reads first is too close ahead for the
            // memory to keep pace. Prefetches never fault, so the address,
            // reckoned as a number, may pass the band's end.
            void askAhead(int32_t slot) const {
                constexpr int64_t kSlotsAhead = 32, kSlotBytes = H * int64_t{sizeof(int32_t)};
                const int64_t offset = (slot + (forward ? kSlotsAhead : -kSlotsAhead)) * kSlotBytes;
                auto ask = [](const int32_t* plane, int64_t at) {
                    __builtin_prefetch(
                        reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(plane) + at));
                };
                for (int64_t line = 0; line < kSlotBytes; line += 64) {
                    ask(values, offset + line);
                    if (hasBias) ask(bias, offset + line);
                }
            }
            static void move(int32_t& slot, int32_t w) {
                if (forward) {
                    if (++slot == w) slot = 0;
                } else {
                    if (--slot < 0) slot = w - 1;
                }
            }
            void advance() {
                move(here, w);
                move(after, w);
                move(up, w);
                move(down, w);
            }
            // Past `count` steps during which nothing wraps; the step after
            // them may.
            void skip(int32_t count) {
                const int32_t by = forward ? count : -count;
                for (int32_t* slot : {&here, &after, &up, &down}) {
                    *slot += by;
                    if (*slot >= w) *slot -= w;
                    if (*slot < 0) *slot += w;
                }
            }
        };

        // A neighbour row's cell under the front as it moves one column a
        // step, for runs of steps that stay inside the row.
        struct BesideCursor {
            const int32_t* cell;
            const int32_t *first, *end;  // the row's cells in slot order
            int32_t stride;
            // A row that does not count, or is not there, reads 0.
            BesideCursor(const Beside& beside, bool counts, int32_t column, int32_t w) {
                static const int32_t none = 0;
                if (!beside.cells || !counts) {
                    // Stays on `none` as it moves: with no stride, the row's
                    // end is its first cell.
                    cell = first = end = &none;
                    stride = 0;
                    return;
                }
                stride = beside.stride;
                first = beside.cells;
                end = first + int64_t{w} * stride;
                int32_t slot = column + beside.shift;
                if (slot >= w) slot -= w;
                cell = first + int64_t{slot} * stride;
            }
            int32_t value() const { return *cell; }
            // The neighbour row waiting for the front is read one cell a step,
            // each from a line of its own: asked for well ahead, its misses
            // stay off the chain of updates. Prefetches never fault, so the
            // address, reckoned as a number, may pass the row's end.
            void askAhead() const {
                constexpr int64_t kAhead = 32;
                const int64_t bytes = (forward ? kAhead : -kAhead) * stride * int64_t{sizeof(int32_t)};
                __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(cell) + bytes));
            }
            void advance() {
                if (forward) {
                    cell += stride;
                    if (cell == end) cell = first;
                } else {
                    if (cell == first) cell = end;
                    cell -= stride;
                }
            }
        };

        // Which lanes a run of steps can find outside their rows.
        enum Form { kInRows, kRising, kFalling, kRisingAndFalling };

        template <Form form>
        void runOf(bool wraps, Cursor& cursor, NextBand* next, V (&last)[Vectors], const Beside& above,
                   const Beside& below, const Run& run) const {
            if (next)
                wraps ? stepsOf<form, true, true>(cursor, next, last, above, below, run)
                      : stepsOf<form, false, true>(cursor, next, last, above, below, run);
            else
                wraps ? stepsOf<form, true, false>(cursor, next, last, above, below, run)
                      : stepsOf<form, false, false>(cursor, next, last, above, below, run);
        }

        // Steps [from, to) (going back, (to, from]), asking for the next
        // band's lines as they go where `asking`. Kept out of line, with
        // everything it carries in locals, so that the last results stay in
        // registers from step to step.
        template <Form form, bool wraps, bool asking>
        [[gnu::noinline]] void stepsOf(Cursor& cursor, NextBand* next, V (&lastOut)[Vectors],
                                       const Beside& above, const Beside& below, const Run& run) const {
            const int32_t from = run.from, to = run.to;
            if (from == to) return;
            constexpr bool masked = form != kInRows;
            const V zero = Lanes::splat(0);
            const int32_t w = w_;
            Cursor c = cursor;
            NextBand nextBand = asking ? *next : NextBand{};
            V last[Vectors];
            for (int32_t v = 0; v < Vectors; ++v) last[v] = lastOut[v];
            const V source = source_, weight = weight_;
            BesideCursor aboveCursor(above, run.aboveCounts, from, w);
            BesideCursor belowCursor(below, run.belowCounts, from - (H - 1) * L, w);
            const BesideCursor& waiting = forward ? belowCursor : aboveCursor;
            // Each lane's column at this step, and less w: a lane is in its
            // row where the first is not negative and the second is.
            V column[Vectors], beyond[Vectors];
            const V step = Lanes::splat(forward ? 1 : -1);
            for (int32_t v = 0; v < Vectors; ++v) {
                column[v] = Lanes::sub(Lanes::splat(from), laneStart_[v]);
                beyond[v] = Lanes::sub(column[v], Lanes::splat(w));
            }
            V firstLane, lastLane;
            {
                alignas(64) int32_t lanes[L] = {};
                lanes[0] = -1;
                firstLane = Lanes::load(lanes);
                lanes[0] = 0;
                lanes[L - 1] = -1;
                lastLane = Lanes::load(lanes);
            }
            // Without wraps every slot is a fixed distance from this one, and
            // none of s - L - 1 and s + L + 1 leaves the band.
            int32_t here = c.here;
            for (int32_t t = from; t != to; forward ? ++t : --t) {
                if (wraps) here = c.here;
                const int32_t* hereCells = c.values + here * H;
                const int32_t* aside = wraps ? c.values + c.after * H : hereCells + (forward ? H : -H);
                const int32_t* upCells = wraps ? c.values + c.up * H : hereCells - L * H;
                const int32_t* downCells = wraps ? c.values + c.down * H : hereCells + L * H;
                V upRow[Vectors], downRow[Vectors];
                if (wraps)
                    for (int32_t v = 0; v < Vectors; ++v) {
                        upRow[v] = Lanes::load(upCells + v * L);
                        downRow[v] = Lanes::load(downCells + v * L);
                    }
                waiting.askAhead();
                c.askAhead(here);
                if (asking) {
                    nextBand.ask();
                    nextBand.ask();
                }
                const V aboveCell = Lanes::splat(aboveCursor.value());
                const V belowCell = Lanes::splat(belowCursor.value());
#pragma GCC unroll 4
                for (int32_t v = 0; v < Vectors; ++v) {
                    if (masked && (v < run.firstVector || v >= run.endVector)) continue;
                    const V old = Lanes::load(hereCells + v * L);
                    const V side = Lanes::load(aside + v * L);
                    V upper, lower;
                    if (wraps) {
                        upper = Lanes::shiftUp(upRow[v], v > 0 ? upRow[v - 1] : aboveCell);
                        lower = Lanes::shiftDown(downRow[v], v + 1 < Vectors ? downRow[v + 1] : belowCell);
                    } else {
                        // The slots beside s - L and s + L hold the cells a
                        // lane over: one load each, the band's first and last
                        // lane taken from the rows beside it.
                        upper = Lanes::load(upCells + v * L - 1);
                        if (v == 0) upper = Lanes::select(firstLane, aboveCell, upper);
                        lower = Lanes::load(downCells + v * L + 1);
                        if (v + 1 == Vectors) lower = Lanes::select(lastLane, belowCell, lower);
                    }
                    V update = Lanes::equal(Lanes::loadBytes(c.flags + here * H + v * L), zero);
                    if (form == kRising || form == kRisingAndFalling)
                        update = Lanes::bitAndNot(Lanes::shiftRight(column[v], 31), update);
                    if (form == kFalling || form == kRisingAndFalling)
                        update = Lanes::bitAnd(Lanes::shiftRight(beyond[v], 31), update);
                    if (masked) {
                        column[v] = Lanes::add(column[v], step);
                        beyond[v] = Lanes::add(beyond[v], step);
                    }
                    V cellSource = source;
                    if (hasBias) {
                        const V sum = Lanes::add(weight, Lanes::load(c.bias + here * H + v * L));
                        cellSource =
                            Lanes::min(Lanes::max(sum, Lanes::splat(-(1 << 29))), Lanes::splat(1 << 29));
                    }
                    // The update as relaxedValue has it, with the last
                    // result as the only operand on the chain from step to
                    // step: the other three neighbours summed before it
                    // (four values in [0, ValueOne] sum below 2^31 in any
                    // order).
                    const V others = settled(Lanes::add(upper, Lanes::add(side, lower)));
                    V relaxed;
                    if (sourceKind == kNoSource) {
                        // With no source, m + ((m - old) >> 1) for m = X >> 2,
                        // X = last + others, is (X >> 2) + ((X - 4 old) >> 3),
                        // floors of floors being floors: the two shifts side
                        // by side. X - 4 old is in [-4 ValueOne, 4 ValueOne],
                        // inside 32 bits whichever operand comes last.
                        const V twice = Lanes::add(old, old);
                        const V othersLessOld = settled(Lanes::sub(others, Lanes::add(twice, twice)));
                        relaxed = Lanes::add(Lanes::shiftRight(Lanes::add(last[v], others), 2),
                                             Lanes::shiftRight(Lanes::add(last[v], othersLessOld), 3));
                    } else {
                        // c - old, for c = mean + source, taken as mean +
                        // (source - old): in [-2^30, 2^30] either way; c and
                        // the half step beside each other, not one after the
                        // other.
                        const V towards = settled(Lanes::sub(cellSource, old));
                        const V mean = Lanes::shiftRight(Lanes::add(last[v], others), 2);
                        const V plain = settled(Lanes::add(mean, cellSource));
                        relaxed = Lanes::add(plain, Lanes::shiftRight(Lanes::add(mean, towards), 1));
                    }
                    // Clamped to [0, ValueOne] where the cell is updated and
                    // to [old, old] where not: the choice made beside the
                    // chain, in the bounds.
                    const V low = Lanes::bitAndNot(update, old);
                    const V high = Lanes::select(update, Lanes::splat(ValueOne), old);
                    last[v] = Lanes::min(Lanes::max(relaxed, low), high);
                    Lanes::store(c.values + here * H + v * L, last[v]);
                }
                if (wraps)
                    c.advance();
                else
                    here += forward ? 1 : -1;
                aboveCursor.advance();
                belowCursor.advance();
            }
            if (!wraps) c.skip(forward ? to - from : from - to);
            cursor = c;
            if (asking) *next = nextBand;
            for (int32_t v = 0; v < Vectors; ++v) lastOut[v] = last[v];
        }

        ValueGrid& grid_;
        Order order_;
        const Reorder reorder_;
        const int32_t weightTerm_;
        const int32_t w_;
        V source_;
        V weight_;
        V laneStart_[Vectors];  // lane j of vector v: (v L + j) L, the step its row starts at
    };
};
