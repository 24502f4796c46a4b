// The vector loops of the shaping passes against the plain ones, bit for bit:
// values from every part of the 32-bit range (the passes read them as
// unsigned numbers), the conversions' rounding edges, scales of every kind,
// and cell counts that leave a partial vector at the end.
#include "HostFixture.h"
#include "OwnedGrid.h"
#include "solver/Relaxation.h"
#include "solver/Shaping.h"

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

}  // namespace
