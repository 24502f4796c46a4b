#include "solver/CoarseLevel.h"

#include "base/Failure.h"
#include "base/Guard.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int32_t kBiasLimit = ValueOne;

bool isFixed(uint8_t flag) { return (flag & kFixedFlag) != 0; }

// Restriction marks the coarse cells with three or four fixed children for
// hole filling, whose tests need one beside the hole; no other code sees the
// mark, which is cleared from each row once the rows beside it are filled.
constexpr uint8_t kSolidFlag = 4;
static_assert((kSolidFlag & (kFixedFlag | kEdgeFlag)) == 0);
// Restriction masks a value by negating its fixed bit into all ones or none.
static_assert(kFixedFlag == 1);
bool isSolid(uint8_t flag) { return (flag & kSolidFlag) != 0; }

// Eight flag bytes at once, the first in the lowest byte: most runs of
// cells hold no fixed one, or nothing else, and those are passed over whole.
constexpr uint64_t kFixedBits = 0x0101010101010101u * kFixedFlag;
constexpr uint64_t kSolidBits = 0x0101010101010101u * kSolidFlag;
uint64_t eightFlags(const uint8_t* flags) {
    uint64_t bytes;
    std::memcpy(&bytes, flags, sizeof bytes);
    return bytes;
}

#if defined(__SSE2__)
// Sixteen flag bytes at once, and all ones in each of them that is fixed.
__m128i sixteenFlags(const uint8_t* flags) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(flags));
}
__m128i fixedBytes(__m128i flags) {
    const __m128i fixedBits = _mm_set1_epi8(static_cast<char>(kFixedFlag));
    return _mm_cmpeq_epi8(_mm_and_si128(flags, fixedBits), fixedBits);
}
#endif

// The level's shape must be the one makeCoarseLevel gives an even fine grid;
// the traversals below index by it and would run off the planes otherwise.
void requireGeometry(const CoarseLevel& level) {
    const ValueGrid& fine = *level.fine;
    const ValueGrid& coarse = level.coarse;
    require(level.halfWidth > 0 && level.mainRows > 0);
    require(fine.width == 2 * level.halfWidth &&
            static_cast<int64_t>(fine.cellCount) == int64_t{4} * level.halfWidth * level.mainRows);
    require(coarse.width == level.halfWidth || coarse.width == level.halfWidth + 1);
    const int32_t coarseRows = coarse.rows();
    require(coarseRows == level.mainRows || coarseRows == level.mainRows + 1);
    require(coarse.cellCount == coarse.width * coarseRows);
}

}  // namespace

CoarseLevel makeCoarseLevel(ValueGrid& fine) {
    CoarseLevel level;
    level.fine = &fine;
    level.halfWidth = fine.width / 2;
    level.mainRows = fine.rows() / 2;
    level.coarse.setSize(level.halfWidth, level.mainRows);
    try {
        level.coarse.allocateValues(false);
        level.coarse.allocateFlags(false);
        if (fine.bias) level.coarse.allocateBias(false);
    } catch (...) {
        // Planes obtained before the failure would otherwise be lost with the level.
        releaseQuietly([&] { releaseCoarse(level); });
        throw;
    }
    return level;
}

// Coarse levels - Restriction
// ===========================

namespace {

// The mean of n fixed children's values rounded half up, in unsigned 32-bit
// arithmetic: (sum + n / 2) / n, with each divisor a constant.
uint32_t meanOfFixed(uint32_t sum, uint32_t n) {
    switch (n) {
    case 1: return sum;
    case 2: return (sum + 1) / 2;
    case 3: return (sum + 1) / 3;
    default: return (sum + 2) / 4;
    }
}

// Asks for the line `bytes` past `at`. Prefetches never fault, so the
// address, reckoned as a number, may lie past the plane.
void askAhead(const void* at, int64_t bytes) {
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(at) + bytes));
}

// How far ahead along a fine row restriction fetches the values.
constexpr int32_t kValuesAhead = 256;

void fetchValuesAhead(const int32_t* v0, const int32_t* v1, int32_t a, int32_t w) {
    const int32_t ahead = std::min(a + kValuesAhead, w - 1);
    __builtin_prefetch(v0 + ahead);
    __builtin_prefetch(v1 + ahead);
}

#if defined(__SSE2__)
// Whether any of the 32 cells from `upper` and from `lower` is fixed: the
// children of sixteen coarse cells.
bool anyFixed(const uint8_t* upper, const uint8_t* lower) {
    const __m128i any = _mm_or_si128(_mm_or_si128(sixteenFlags(upper), sixteenFlags(upper + 16)),
                                     _mm_or_si128(sixteenFlags(lower), sixteenFlags(lower + 16)));
    return _mm_movemask_epi8(fixedBytes(any)) != 0;
}
#endif

void restrictBiasCells(const int32_t* b0, const int32_t* b1, int32_t* bias, int32_t first, int32_t end) {
    for (int32_t c = first; c < end; ++c) {
        const int64_t sum = int64_t{b0[2 * c]} + b0[2 * c + 1] + b1[2 * c] + b1[2 * c + 1];
        bias[c] = static_cast<int32_t>(std::clamp<int64_t>(sum, -kBiasLimit, kBiasLimit));
    }
}

#if defined(__SSE2__)
// How far ahead along a fine row restriction fetches the bias.
constexpr int32_t kBiasAhead = 512;
#endif

// The bias of coarse cells: the sum of the four children's, clamped. With
// SSE2, four cells at a time in 32 bits, which is exact while every child
// lies in [-2^29, 2^29): a sum of four then stays in range. A row where one
// does not is summed again the plain way, in 64 bits.
void restrictBiasRow(const int32_t* b0, int32_t w, int32_t* bias, int32_t halfWidth) {
    const int32_t* b1 = b0 + w;
    int32_t c = 0;
#if defined(__SSE2__)
    auto load = [](const int32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    const __m128i high = _mm_set1_epi32(kBiasLimit), low = _mm_set1_epi32(-kBiasLimit);
    // Each child's magnitude, or its complement's for a negative one.
    __m128i reach = _mm_setzero_si128();
    for (; c + 4 <= halfWidth; c += 4) {
        // Fine rows of bias span pages, where the hardware's prefetch stops:
        // asked for a line a row ahead.
        if (c % 8 == 0) {
            askAhead(b0 + 2 * c, kBiasAhead * sizeof(int32_t));
            askAhead(b1 + 2 * c, kBiasAhead * sizeof(int32_t));
        }
        const __m128i children[4] = {load(b0 + 2 * c), load(b0 + 2 * c + 4), load(b1 + 2 * c),
                                     load(b1 + 2 * c + 4)};
        for (const __m128i& child : children)
            reach = _mm_or_si128(reach, _mm_xor_si128(child, _mm_srai_epi32(child, 31)));
        const __m128 left = _mm_castsi128_ps(_mm_add_epi32(children[0], children[2]));
        const __m128 right = _mm_castsi128_ps(_mm_add_epi32(children[1], children[3]));
        __m128i sum = _mm_add_epi32(_mm_castps_si128(_mm_shuffle_ps(left, right, _MM_SHUFFLE(2, 0, 2, 0))),
                                    _mm_castps_si128(_mm_shuffle_ps(left, right, _MM_SHUFFLE(3, 1, 3, 1))));
        const __m128i above = _mm_cmpgt_epi32(sum, high);
        sum = _mm_or_si128(_mm_and_si128(above, high), _mm_andnot_si128(above, sum));
        const __m128i below = _mm_cmpgt_epi32(low, sum);
        sum = _mm_or_si128(_mm_and_si128(below, low), _mm_andnot_si128(below, sum));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bias + c), sum);
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(reach, 29), _mm_setzero_si128())) != 0xffff) c = 0;
#endif
    restrictBiasCells(b0, b1, bias, c, halfWidth);
}

#if defined(__SSE2__)
// Four main cells at once, from the eight children of each fine row at f0,
// v0 and f1, v1, as the cells one at a time below: each child's value
// masked by its fixed bit, the pairs summed in unsigned 32-bit lanes, and
// the mean taken for every count of fixed children, the division by 3 as a
// multiplication by its inverse. Returns how many have a fixed child.
int32_t restrictFourMixed(const uint8_t* f0, const uint8_t* f1, const int32_t* v0, const int32_t* v1,
                          uint8_t* flags, int32_t* values) {
    const __m128i zero = _mm_setzero_si128();
    // The fixed bits of a row's eight children as 0 or 1 in 32-bit lanes.
    auto fixedOnes = [&](const uint8_t* f, __m128i& low, __m128i& high) {
        const __m128i bytes = _mm_and_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(f)),
                                            _mm_set1_epi8(static_cast<char>(kFixedFlag)));
        const __m128i words = _mm_unpacklo_epi8(bytes, zero);
        low = _mm_unpacklo_epi16(words, zero);
        high = _mm_unpackhi_epi16(words, zero);
    };
    auto load = [](const int32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    __m128i ones0Low, ones0High, ones1Low, ones1High;
    fixedOnes(f0, ones0Low, ones0High);
    fixedOnes(f1, ones1Low, ones1High);
    auto masked = [&](const int32_t* v, __m128i ones) {
        return _mm_and_si128(load(v), _mm_sub_epi32(zero, ones));
    };
    // Children 2i and 2i + 1 of both rows are coarse cell i's.
    auto pairSums = [](__m128i left, __m128i right) {
        const __m128 l = _mm_castsi128_ps(left), r = _mm_castsi128_ps(right);
        return _mm_add_epi32(_mm_castps_si128(_mm_shuffle_ps(l, r, _MM_SHUFFLE(2, 0, 2, 0))),
                             _mm_castps_si128(_mm_shuffle_ps(l, r, _MM_SHUFFLE(3, 1, 3, 1))));
    };
    const __m128i sum = pairSums(_mm_add_epi32(masked(v0, ones0Low), masked(v1, ones1Low)),
                                 _mm_add_epi32(masked(v0 + 4, ones0High), masked(v1 + 4, ones1High)));
    const __m128i n = pairSums(_mm_add_epi32(ones0Low, ones1Low), _mm_add_epi32(ones0High, ones1High));
    const __m128i one = _mm_set1_epi32(1);
    const __m128i half = _mm_srli_epi32(_mm_add_epi32(sum, one), 1);
    const __m128i quarter = _mm_srli_epi32(_mm_add_epi32(sum, _mm_set1_epi32(2)), 2);
    // x / 3 for unsigned 32-bit x is (x 0xAAAAAAAB) >> 33, lanes 0 and 2 and
    // then lanes 1 and 3 through the 64-bit products.
    const __m128i third = [&] {
        const __m128i x = _mm_add_epi32(sum, one);
        const __m128i inverse = _mm_set1_epi32(static_cast<int32_t>(0xAAAAAAABu));
        const __m128i even = _mm_srli_epi64(_mm_mul_epu32(x, inverse), 33);
        const __m128i odd = _mm_srli_epi64(_mm_mul_epu32(_mm_srli_epi64(x, 32), inverse), 33);
        return _mm_or_si128(even, _mm_slli_epi64(odd, 32));
    }();
    auto when = [&](int32_t count, __m128i mean) {
        return _mm_and_si128(_mm_cmpeq_epi32(n, _mm_set1_epi32(count)), mean);
    };
    const __m128i mean = _mm_or_si128(_mm_or_si128(when(1, sum), when(2, half)),
                                      _mm_or_si128(when(3, third), when(4, quarter)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(values), mean);
    const __m128i some = _mm_cmpgt_epi32(n, zero);
    const __m128i flag =
        _mm_or_si128(_mm_and_si128(some, _mm_set1_epi32(kFixedFlag)),
                     _mm_and_si128(_mm_cmpgt_epi32(n, _mm_set1_epi32(2)), _mm_set1_epi32(kSolidFlag)));
    const int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(flag, zero), zero));
    std::memcpy(flags, &bytes, 4);
    return __builtin_popcount(_mm_movemask_ps(_mm_castsi128_ps(some)));
}
#endif

// Restricts the main cells of coarse row r; returns how many have a fixed
// child. The children's flags and values are summed without a branch a child,
// since which of them are fixed follows the paths, not a pattern.
int32_t restrictRow(const ValueGrid& fine, ValueGrid& coarse, int32_t r, int32_t halfWidth) {
    const int32_t w = fine.width;
    const uint8_t* f0 = fine.flags + 2 * r * w;
    const uint8_t* f1 = f0 + w;
    const int32_t* v0 = fine.values + 2 * r * w;
    const int32_t* v1 = v0 + w;
    uint8_t* flags = coarse.flags + r * coarse.width;
    int32_t* values = coarse.values + r * coarse.width;
    int32_t counted = 0;
    for (int32_t c = 0; c < halfWidth; ++c) {
        const int32_t a = 2 * c, b = 2 * c + 1;
        // The values are read only beside fixed cells: fetched ahead, as a
        // stream of them would be.
        if (c % 8 == 0) fetchValuesAhead(v0, v1, a, w);
        // A fine row's flags fill a page or so, where the hardware's
        // prefetch stops: the next pair of rows' flags are asked for a line
        // a row at a time while this pair is restricted.
        if (c % 32 == 0) {
            askAhead(f0 + a, 2 * int64_t{w});
            askAhead(f1 + a, 2 * int64_t{w});
        }
#if defined(__SSE2__)
        if (c % 16 == 0 && c + 16 <= halfWidth && !anyFixed(f0 + a, f1 + a)) {
            fetchValuesAhead(v0, v1, a + 16, w);
            std::memset(flags + c, 0, 16);
            std::fill_n(values + c, 16, 0);
            c += 15;
            continue;
        }
#endif
        if (c % 4 == 0 && c + 4 <= halfWidth) {
            const uint64_t upper = eightFlags(f0 + a), lower = eightFlags(f1 + a);
            if (!((upper | lower) & kFixedBits)) {
                std::memset(flags + c, 0, 4);
                std::fill_n(values + c, 4, 0);
                c += 3;
                continue;
            }
            // Inside a fixed region every child is fixed: four means of four.
            if ((upper & lower & kFixedBits) == kFixedBits) {
                for (int32_t i = 0; i < 4; ++i) {
                    const int32_t x = a + 2 * i;
                    const uint32_t sum = static_cast<uint32_t>(v0[x]) + static_cast<uint32_t>(v0[x + 1]) +
                                         static_cast<uint32_t>(v1[x]) + static_cast<uint32_t>(v1[x + 1]);
                    flags[c + i] = kFixedFlag | kSolidFlag;
                    values[c + i] = static_cast<int32_t>(meanOfFixed(sum, 4));
                }
                counted += 4;
                c += 3;
                continue;
            }
#if defined(__SSE2__)
            counted += restrictFourMixed(f0 + a, f1 + a, v0 + a, v1 + a, flags + c, values + c);
            c += 3;
            continue;
#endif
        }
        const uint32_t fa = f0[a] & kFixedFlag, fb = f0[b] & kFixedFlag;
        const uint32_t fc = f1[a] & kFixedFlag, fd = f1[b] & kFixedFlag;
        const uint32_t n = fa + fb + fc + fd;
        if (n == 0) {
            flags[c] = 0;
            values[c] = 0;
            continue;
        }
        const uint32_t sum = (static_cast<uint32_t>(v0[a]) & -fa) + (static_cast<uint32_t>(v0[b]) & -fb) +
                             (static_cast<uint32_t>(v1[a]) & -fc) + (static_cast<uint32_t>(v1[b]) & -fd);
        flags[c] = n >= 3 ? kFixedFlag | kSolidFlag : kFixedFlag;
        values[c] = static_cast<int32_t>(meanOfFixed(sum, n));
        ++counted;
    }
    if (coarse.bias) restrictBiasRow(fine.bias + 2 * r * w, w, coarse.bias + r * coarse.width, halfWidth);
    return counted;
}

void copyCell(ValueGrid& grid, int32_t to, int32_t from) {
    grid.values[to] = grid.values[from];
    grid.flags[to] = grid.flags[from];
    if (grid.bias) grid.bias[to] = grid.bias[from];
}

}  // namespace

// Coarse levels - Hole filling
// ============================

namespace {

enum class Direction { previousRow, nextRow, previousColumn, nextColumn };

struct HoleFiller {
    CoarseLevel& level;
    const ValueGrid& fine;
    ValueGrid& coarse;

    uint32_t fineValue(int32_t column, int32_t row) const {
        return static_cast<uint32_t>(fine.values[row * fine.width + column]);
    }
    bool fineFixed(int32_t column, int32_t row) const {
        return isFixed(fine.flags[row * fine.width + column]);
    }

    // Succeeds when the fixed neighbour in `direction` shows a step in value
    // across itself; the near pair's mean becomes the candidate.
    bool neighbourTest(int32_t c, int32_t r, Direction direction) {
        int32_t nc = c, nr = r;
        switch (direction) {
        case Direction::previousRow: --nr; break;
        case Direction::nextRow: ++nr; break;
        case Direction::previousColumn: --nc; break;
        case Direction::nextColumn: ++nc; break;
        }
        // A remainder neighbour has no children. It copies a cell of H's own
        // row or column, unfixed whenever H is a hole, so this never decides.
        if (nc >= level.halfWidth || nr >= level.mainRows) return false;
        // The test needs three fixed children of the four: a solid neighbour.
        // A filled hole is never one, so the order of filling decides nothing.
        if (!isSolid(coarse.flags[nr * coarse.width + nc])) return false;

        // Children as (column, row): near touches the hole, far lies behind it.
        int32_t nearX[2], nearY[2], farX[2], farY[2];
        const bool alongRow = direction == Direction::previousColumn || direction == Direction::nextColumn;
        if (alongRow) {
            const int32_t nearColumn = direction == Direction::nextColumn ? 2 * c + 2 : 2 * c - 1;
            const int32_t farColumn = direction == Direction::nextColumn ? 2 * c + 3 : 2 * c - 2;
            for (int i = 0; i < 2; ++i) {
                nearX[i] = nearColumn;
                farX[i] = farColumn;
                nearY[i] = farY[i] = 2 * r + i;
            }
        } else {
            const int32_t nearRow = direction == Direction::nextRow ? 2 * r + 2 : 2 * r - 1;
            const int32_t farRow = direction == Direction::nextRow ? 2 * r + 3 : 2 * r - 2;
            for (int i = 0; i < 2; ++i) {
                nearY[i] = nearRow;
                farY[i] = farRow;
                nearX[i] = farX[i] = 2 * c + i;
            }
        }
        const bool near1 = fineFixed(nearX[0], nearY[0]), near2 = fineFixed(nearX[1], nearY[1]);
        const bool far1 = fineFixed(farX[0], farY[0]), far2 = fineFixed(farX[1], farY[1]);

        const uint32_t vNear1 = fineValue(nearX[0], nearY[0]), vNear2 = fineValue(nearX[1], nearY[1]);
        const uint32_t vFar1 = fineValue(farX[0], farY[0]), vFar2 = fineValue(farX[1], farY[1]);
        uint32_t a, b, third, secondThird;
        if (!near1) {
            a = vNear2, b = vFar1, third = secondThird = vFar2;
        } else if (!near2) {
            a = vNear1, b = vFar2, third = secondThird = vFar1;
        } else if (!far1) {
            a = vNear1, b = vNear2, third = secondThird = vFar2;
        } else if (!far2) {
            a = vNear1, b = vNear2, third = secondThird = vFar1;
        } else {
            a = vNear1, b = vNear2, third = vFar1, secondThird = vFar2;
        }
        level.candidate = static_cast<int32_t>((a + b) / 2);
        const uint32_t low = std::min(a, b), high = std::max(a, b);
        auto outside = [&](uint32_t v) { return v < low || v > high; };
        return outside(third) || outside(secondThird);
    }

    // Fills the holes of main row r. Its tests read the fine rows beside it
    // and the coarse rows r - 1, r and r + 1 (restricted), so each row is
    // filled as soon as the next is restricted, while its fine rows are still
    // in the cache. Since no filled hole decides a test, the holes of a row
    // may be filled in any order. Which cells lie on the ring follows from
    // their place, as markEdges will mark them.
    void fillRow(int32_t r) {
        const int32_t lastRow = coarse.rows() - 1;
        const int32_t lastColumn = coarse.width - 1;
        const int32_t w = coarse.width;
        const int32_t end = level.halfWidth;
        if (r == 0 || r == lastRow) {
            for (int32_t c = 0; c < end; ++c) fillCell(c, r, true);
            return;
        }
        fillCell(0, r, true);
        // The inner cells eight at a time: only the unfixed ones beside a
        // solid cell can pass a test.
        const int32_t innerEnd = std::min(end, lastColumn);
        const uint8_t* flags = coarse.flags + r * w;
        int32_t c = 1;
        for (; c + 8 <= innerEnd; c += 8) {
            uint64_t candidates = (eightFlags(flags + c - 1) | eightFlags(flags + c + 1) |
                                   eightFlags(flags + c - w) | eightFlags(flags + c + w)) &
                                  kSolidBits;
            // The fixed bit moved onto the solid one, byte by byte.
            candidates &= ~(eightFlags(flags + c) << 2);
            for (; candidates; candidates &= candidates - 1)
                fillCell(c + __builtin_ctzll(candidates) / 8, r, false);
        }
        for (; c < innerEnd; ++c)
            if (isSolid(flags[c - 1] | flags[c + 1] | flags[c - w] | flags[c + w])) fillCell(c, r, false);
        if (innerEnd > 0 && innerEnd < end) fillCell(innerEnd, r, true);
    }

    // One cell of main row r: filled by the first test that passes, in the
    // order of an edge cell or of an inner one.
    void fillCell(int32_t c, int32_t r, bool edge) {
        static constexpr Direction edgeOrder[4] = {Direction::previousRow, Direction::nextRow,
                                                   Direction::previousColumn, Direction::nextColumn};
        static constexpr Direction innerOrder[4] = {Direction::nextColumn, Direction::nextRow,
                                                    Direction::previousColumn, Direction::previousRow};
        const int32_t k = r * coarse.width + c;
        const uint8_t flag = coarse.flags[k];
        if (isFixed(flag)) return;
        const int32_t lastRow = coarse.rows() - 1, lastColumn = coarse.width - 1;
        for (Direction direction : edge ? edgeOrder : innerOrder) {
            // Only edge cells can lack a neighbour.
            if ((direction == Direction::previousRow && r == 0) ||
                (direction == Direction::nextRow && r == lastRow) ||
                (direction == Direction::previousColumn && c == 0) ||
                (direction == Direction::nextColumn && c == lastColumn))
                continue;
            if (neighbourTest(c, r, direction)) {
                coarse.values[k] = level.candidate;
                coarse.flags[k] = flag | kFixedFlag;
                return;
            }
        }
    }

    // Row r's marks, once no row left to fill reads them; the remainder
    // column and row carry copies.
    void clearSolid(int32_t r) {
        const int32_t w = coarse.width;
        uint8_t* flags = coarse.flags + r * w;
        for (int32_t c = 0; c < w; ++c) flags[c] &= ~kSolidFlag;
    }
};

}  // namespace

bool restrict(CoarseLevel& level) {
    requireGeometry(level);
    const ValueGrid& fine = *level.fine;
    ValueGrid& coarse = level.coarse;
    require(fine.values && fine.flags && coarse.values && coarse.flags);
    require((fine.bias != nullptr) == (coarse.bias != nullptr));

    // Remainder cells copy their neighbours before those are filled. Where
    // every cell is fixed the filling changes nothing.
    HoleFiller filler{level, fine, coarse};
    int32_t counted = 0;
    for (int32_t r = 0; r < level.mainRows; ++r) {
        counted += restrictRow(fine, coarse, r, level.halfWidth);
        // The remainder column repeats the cell before it.
        if (coarse.width > level.halfWidth) {
            const int32_t k = r * coarse.width + level.halfWidth;
            copyCell(coarse, k, k - 1);
        }
        if (r > 0) filler.fillRow(r - 1);
        if (r > 1) filler.clearSolid(r - 2);
    }
    // The remainder row repeats the row before it.
    if (coarse.rows() > level.mainRows) {
        const int32_t start = level.mainRows * coarse.width;
        for (int32_t k = start; k < start + coarse.width; ++k) copyCell(coarse, k, k - coarse.width);
    }
    filler.fillRow(level.mainRows - 1);
    for (int32_t r = std::max(level.mainRows - 2, 0); r < coarse.rows(); ++r) filler.clearSolid(r);

    if (counted >= coarse.cellCount) return false;
    coarse.markEdges();
    return true;
}

namespace {

// Fine cells [2 first, 2 end) of a row: every unfixed one takes its parent's
// value. Branch-free and with the planes declared apart, the compiler runs it
// in vectors.
void prolongPairs(int32_t* __restrict values, const uint8_t* __restrict flags,
                  const int32_t* __restrict parents, int32_t first, int32_t end) {
    for (int32_t c = first; c < end; ++c) {
        const int32_t parent = parents[c];
        const int32_t keepLeft = -static_cast<int32_t>(flags[2 * c] & kFixedFlag);
        const int32_t keepRight = -static_cast<int32_t>(flags[2 * c + 1] & kFixedFlag);
        values[2 * c] = (values[2 * c] & keepLeft) | (parent & ~keepLeft);
        values[2 * c + 1] = (values[2 * c + 1] & keepRight) | (parent & ~keepRight);
    }
}

// One fine row of `pairs` pairs. With SSE2, sixteen cells at a time, each
// parent taken twice: runs all unfixed are written without being read, runs
// all fixed are passed over, and the rest keep their fixed cells by masks.
void prolongRow(int32_t* values, const uint8_t* flags, const int32_t* parents, int32_t pairs) {
    int32_t c = 0;
#if defined(__SSE2__)
    for (; c + 8 <= pairs; c += 8) {
        const __m128i keep = fixedBytes(sixteenFlags(flags + 2 * c));
        const int kept = _mm_movemask_epi8(keep);
        if (kept == 0xffff) continue;
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(parents + c));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(parents + c + 4));
        __m128i taken[4] = {_mm_unpacklo_epi32(low, low), _mm_unpackhi_epi32(low, low),
                            _mm_unpacklo_epi32(high, high), _mm_unpackhi_epi32(high, high)};
        __m128i* out = reinterpret_cast<__m128i*>(values + 2 * c);
        if (kept != 0) {
            const __m128i keepLow = _mm_unpacklo_epi8(keep, keep), keepHigh = _mm_unpackhi_epi8(keep, keep);
            const __m128i masks[4] = {
                _mm_unpacklo_epi16(keepLow, keepLow), _mm_unpackhi_epi16(keepLow, keepLow),
                _mm_unpacklo_epi16(keepHigh, keepHigh), _mm_unpackhi_epi16(keepHigh, keepHigh)};
            for (int i = 0; i < 4; ++i)
                taken[i] = _mm_or_si128(_mm_and_si128(masks[i], _mm_loadu_si128(out + i)),
                                        _mm_andnot_si128(masks[i], taken[i]));
        }
        for (int i = 0; i < 4; ++i) _mm_storeu_si128(out + i, taken[i]);
    }
#endif
    prolongPairs(values, flags, parents, c, pairs);
}

}  // namespace

void prolong(CoarseLevel& level) { prolongRows(level, 0, 2 * level.mainRows); }

void prolongRows(CoarseLevel& level, int32_t first, int32_t end) {
    requireGeometry(level);
    require(first >= 0 && first <= end && end <= 2 * level.mainRows);
    ValueGrid& fine = *level.fine;
    const ValueGrid& coarse = level.coarse;
    for (int32_t y = first; y < end; ++y)
        prolongRow(fine.values + y * fine.width, fine.flags + y * fine.width,
                   coarse.values + (y / 2) * coarse.width, level.halfWidth);
}

void releaseCoarse(CoarseLevel& level) {
    level.coarse.freeValues();
    level.coarse.freeFlags();
    level.coarse.freeBias();
}
