// The vector loops of the shaping passes against the plain ones, bit for bit
// (through the passes as the pipelines call them, and each instruction set's
// loops directly, since the passes pick the widest the processor has):
// values from every part of the 32-bit range (the passes read them as
// unsigned numbers), the conversions' rounding edges, scales of every kind,
// and cell counts that leave a partial vector at the end.
#include "HostFixture.h"
#include "OwnedGrid.h"
#include "solver/Relaxation.h"
#include "solver/Shaping.h"
#include "solver/ShapingCells.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using ShapingVariantsTest = HostTest;

// The cell values: the edges first, then a random spread over all 32 bits,
// with runs near 1 and near single precision's rounding steps.
std::vector<int32_t> testValues(int32_t count, uint32_t seed) {
    std::vector<int32_t> values = {0, 1, -1, ValueOne, ValueOne - 1, ValueOne + 1, ValueOne / 2, 2 * ValueOne,
                                   3 * ValueOne, 2147483647, -2147483647 - 1, 16777216, 16777217, 16777219,
                                   33554433, 33554435, 33554437,
                                   // Halfway between two floats at 2^31 and beyond: ties round to even.
                                   static_cast<int32_t>(0x80000080u), static_cast<int32_t>(0x80000180u),
                                   static_cast<int32_t>(0xFFFFFF80u), static_cast<int32_t>(0xFFFFFF7Fu),
                                   static_cast<int32_t>(0x7FFFFFC0u), static_cast<int32_t>(0x7FFFFF40u)};
    uint64_t state = seed;
    while (static_cast<int32_t>(values.size()) < count) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        const uint32_t r = static_cast<uint32_t>(state >> 32);
        switch (r % 4) {
        case 0: values.push_back(static_cast<int32_t>(r)); break;
        case 1: values.push_back(static_cast<int32_t>(r % (ValueOne + 1u))); break;
        case 2: values.push_back(ValueOne - static_cast<int32_t>(r % 4096u)); break;
        default: values.push_back(static_cast<int32_t>((r | 0x01000000u) & 0x01FFFFFFu)); break;
        }
    }
    values.resize(static_cast<std::size_t>(count));
    return values;
}

// Runs `pass` on a fresh one-row grid `columns` wide, its cells from
// testValues(seed), with the plain loops and with the vector loops, and
// compares the results.
void expectSameBits(int32_t columns, uint32_t seed, const std::string& why,
                    const std::function<void(OwnedGrid&)>& pass) {
    if (!sweepIsaSupported(SweepIsa::avx2)) GTEST_SKIP() << "no AVX2 on this processor";
    const SweepIsa before = activeSweepIsa();
    OwnedGrid plain(columns, 1), fast(columns, 1);
    const int32_t count = plain.cellCount;
    const std::vector<int32_t> values = testValues(count, seed);
    plain.setValues(values);
    fast.setValues(values);
    useSweepIsa(SweepIsa::plain);
    pass(plain);
    useSweepIsa(SweepIsa::avx2);
    pass(fast);
    useSweepIsa(before);
    const std::vector<int32_t> expected = plain.valueTable(), got = fast.valueTable();
    for (int32_t k = 0; k < count; ++k)
        ASSERT_EQ(got[k], expected[k]) << why << ": cell " << k << " of value " << values[k];
}

TEST_F(ShapingVariantsTest, FalloffBiasOfEveryScaleMatchesThePlainLoop) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float scale;
        const char* why;
    } scales[] = {
        {20.0f, "the bias workload's distance scale"},
        {24.0f, "a path's falloff distance"},
        {1.0f, "distances of up to 8 units"},
        {0.001f, "every distance on the flat part"},
        {1e12f, "every distance far away"},
        {0.0f, "no scale"},
        {-0.0f, "a negative zero keeps the flat weight"},
        {-3.0f, "negative distances weigh nothing"},
        {std::numeric_limits<float>::quiet_NaN(), "a NaN passes every test"},
        {inf, "an infinite scale"},
    };
    for (int32_t count : {1, 7, 8, 9, 1003})
        for (const auto& s : scales)
            for (bool positive : {false, true})
                expectSameBits(count, 11u, std::string(s.why) + (positive ? ", positive" : ""),
                               [&](OwnedGrid& grid) { toFalloffBias(grid, s.scale, positive); });
}

TEST_F(ShapingVariantsTest, EaseAndProductMatchThePlainLoops) {
    for (int32_t count : {1, 7, 8, 9, 1003}) {
        expectSameBits(count, 5u, "ease", [](OwnedGrid& grid) { easeValues(grid); });
        for (uint32_t seed : {5u, 6u}) {
            // Against the same values (squares) and against others.
            expectSameBits(count, 5u, "product, seed " + std::to_string(seed), [&](OwnedGrid& grid) {
                OwnedGrid other(count, 1);
                other.setValues(testValues(other.cellCount, seed));
                multiplyBy(grid, other);
            });
        }
    }
}

TEST_F(ShapingVariantsTest, EaseIntoPixelsIsTheEasedValuesPixels) {
    for (SweepIsa isa : {SweepIsa::plain, SweepIsa::avx2}) {
        if (!sweepIsaSupported(isa)) continue;
        const SweepIsa before = activeSweepIsa();
        useSweepIsa(isa);
        for (int32_t count : {1, 15, 16, 17, 1003}) {
            OwnedGrid grid(count, 1), eased(count, 1);
            const std::vector<int32_t> values = testValues(grid.cellCount, 7u);
            grid.setValues(values);
            eased.setValues(values);
            easeValues(eased);
            std::vector<uint8_t> pixels(static_cast<std::size_t>(grid.cellCount), 0xAB);
            easeIntoPixels(grid, pixels.data());
            EXPECT_EQ(grid.valueTable(), values) << "the grid keeps its values";
            for (int32_t k = 0; k < grid.cellCount; ++k)
                ASSERT_EQ(pixels[k], static_cast<uint8_t>(static_cast<uint32_t>(eased.values[k]) >> 21))
                    << sweepIsaName(isa) << ": cell " << k << " of value " << values[k];
        }
        useSweepIsa(before);
    }
}

// Each instruction set's loops against the cell functions, whichever the
// passes would pick on this processor.
struct CellLoopSet {
    SweepIsa isa;
    const ShapingLoops& loops;
};

TEST_F(ShapingVariantsTest, EveryInstructionSetsLoopsMatchTheCellFunctions) {
    const CellLoopSet sets[] = {
        {SweepIsa::avx2, kAvx2ShapingLoops},
        {SweepIsa::avx512, kAvx512ShapingLoops},
    };
    const float scales[] = {24.0f, 1.0f, 0.001f, 1e12f, 0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()};
    for (const CellLoopSet& set : sets) {
        if (!sweepIsaSupported(set.isa)) continue;
        const std::string name = sweepIsaName(set.isa);
        // Counts that end on a whole vector of 8 or 16 cells and just past one.
        for (int32_t count : {1, 7, 8, 9, 16, 17, 1003}) {
            const std::vector<int32_t> values = testValues(count, 13u), other = testValues(count, 14u);
            for (float scale : scales) {
                const float s = scale * (1.0f / 536870912.0f);
                for (float m : {-536870912.0f, 536870912.0f}) {
                    std::vector<int32_t> got = values;
                    set.loops.falloffBias(got.data(), count, s, m);
                    for (int32_t k = 0; k < count; ++k)
                        ASSERT_EQ(got[k], falloffBiasCell(values[k], s, m))
                            << name << " bias, scale " << scale << ": cell " << k << " of value "
                            << values[k];
                }
            }
            std::vector<int32_t> eased = values, product = values;
            std::vector<uint8_t> pixels(static_cast<std::size_t>(count), 0xAB);
            set.loops.ease(eased.data(), count);
            set.loops.easedPixels(values.data(), pixels.data(), count);
            set.loops.product(product.data(), other.data(), count);
            for (int32_t k = 0; k < count; ++k) {
                ASSERT_EQ(eased[k], easeCell(values[k]))
                    << name << " ease: cell " << k << " of value " << values[k];
                ASSERT_EQ(pixels[k], easedPixel(values[k]))
                    << name << " pixels: cell " << k << " of value " << values[k];
                ASSERT_EQ(product[k], productCell(values[k], other[k]))
                    << name << " product: cell " << k << " of " << values[k] << " and " << other[k];
            }
        }
    }
}

}  // namespace
