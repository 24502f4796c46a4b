#include "HostFixture.h"
#include "OwnedGrid.h"
#include "solver/Shaping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using ShapingTest = HostTest;

TEST(FalloffWeight, FlatNearThenFallsAsTheInverseSquare) {
    struct Case {
        double distance, weight;
        const char* why;
    };
    const Case cases[] = {
        {0.0, 1.0, "no distance"},
        {0.5, 1.0, "x = 1.25, still on the flat part"},
        {0.6, 2.0 / 2.25, "x = 1.5, past the threshold"},
        {1.0, 0.32, "x = 2.5"},
        {10.0, 2.0 / 625.0, "0.32 / d^2"},
        {1e10, 0.0, "far away"},
        {-1.0, 0.0, "negative distance"},
        {std::numeric_limits<double>::quiet_NaN(), 1.0, "a NaN passes every test"},
    };
    for (const Case& c : cases) EXPECT_EQ(falloffWeight(c.distance), c.weight) << c.why;
    // The small step at the threshold: just below it the weight is 1, at it slightly less.
    EXPECT_EQ(falloffWeight(1.4142 / 2.5), 1.0);
    EXPECT_LT(falloffWeight(1.4143 / 2.5), 1.0);
}

TEST(SettingsFromParams, TakesTheWeightSignFlagsAndCounts) {
    SorvelParams params{};
    params.falloffDistance = 1.0f;
    params.maxDepth = -1;
    params.iterations = static_cast<int16_t>(0xFFFF);
    params.reservedReal = 1.0f;
    params.flags = kSorvelInvertMask;

    SolveSettings settings = settingsFromParams(params);
    EXPECT_EQ(settings.weight, -0.32);
    EXPECT_EQ(settings.invertMask, 1);
    EXPECT_EQ(settings.iterations, -1);  // sign-extended: no sweep
    EXPECT_EQ(settings.maxDepth, -1);
    EXPECT_EQ(settings.reservedReal, 0x3F800000u);

    params.flags = kSorvelPositiveWeight;
    params.maxDepth = 3;
    params.iterations = 7;
    settings = settingsFromParams(params);
    EXPECT_EQ(settings.weight, 0.32);
    EXPECT_EQ(settings.invertMask, 0);
    EXPECT_EQ(settings.iterations, 7);
    EXPECT_EQ(settings.maxDepth, 3);

    // A zero weight is negated by its sign bit alone.
    params.flags = 0;
    params.falloffDistance = -1.0f;
    settings = settingsFromParams(params);
    EXPECT_EQ(settings.weight, 0.0);
    EXPECT_TRUE(std::signbit(settings.weight));
}

TEST_F(ShapingTest, FalloffBiasIsTheNegatedWeightOfTheScaledDistance) {
    OwnedGrid grid(4, 2);
    grid.setValues({1 << 28, 0, ValueOne, 1 << 27, (1 << 28) + 1, 0, 0, 0});
    int32_t* plane = toFalloffBias(grid, 2.0f, false);
    EXPECT_EQ(plane, grid.values);
    EXPECT_EQ(grid.at(0, 0), static_cast<int32_t>(-0.32 * 536870912.0));  // d = 1
    EXPECT_EQ(grid.at(1, 0), -536870912);                                 // d = 0: the full 2^29
    // d = 2 - 2^-28 in single precision is 2: weight 0.08.
    EXPECT_EQ(grid.at(2, 0), static_cast<int32_t>(-0.08 * 536870912.0));
    EXPECT_EQ(grid.at(3, 0), -536870912);  // d = 0.5: still on the flat part
    // 2^28 + 1 is 2^28 in single precision, so d is exactly 1 again; in double
    // precision, or over ValueOne, the bias would come out one unit smaller.
    EXPECT_EQ(grid.at(0, 1), grid.at(0, 0));

    grid.setValues({1 << 28, 0, 0, 0, 0, 0, 0, 0});
    toFalloffBias(grid, 2.0f, true);
    EXPECT_EQ(grid.at(0, 0), static_cast<int32_t>(0.32 * 536870912.0));
    EXPECT_EQ(grid.at(1, 0), 536870912);
}

TEST_F(ShapingTest, PlacedWithBiasBorrowsThePreviousValuesAsBias) {
    PlacedGrid previous;
    previous.createPlaced({0.0f, 2.0f, 4.0f, 0.0f});
    previous.values[0] = 1 << 28;
    PlacedGrid placed;
    createPlacedWithBias(placed, {0.5f, 1.5f, 3.5f, 0.5f}, previous, 2.0f);
    EXPECT_EQ(placed.width, 4);
    EXPECT_EQ(placed.cellCount, 8);
    EXPECT_EQ(placed.bias, previous.values);
    EXPECT_EQ(placed.bias[0], static_cast<int32_t>(-0.32 * 536870912.0));
    EXPECT_EQ(placed.bias[1], -536870912);
    placed.releasePlaced();
    EXPECT_EQ(host.liveBlockCount(), 2u);  // previous's planes, bias among them
    previous.releasePlaced();
}

TEST_F(ShapingTest, PlacedWithBiasWithoutPreviousValuesHasNoBias) {
    PlacedGrid previous;
    PlacedGrid placed;
    createPlacedWithBias(placed, {0.0f, 2.0f, 2.0f, 0.0f}, previous, 2.0f);
    EXPECT_EQ(placed.bias, nullptr);
    EXPECT_NE(placed.values, nullptr);
    placed.releasePlaced();
}

TEST_F(ShapingTest, PlacedWithBiasOfAnotherSizeRaisesAfterAllocating) {
    OwnedGrid previous(4, 4);
    PlacedGrid placed;
    EXPECT_EQ(raisedCode([&] {
                  createPlacedWithBias(placed, {0.0f, 2.0f, 4.0f, 0.0f}, previous, 2.0f);
              }),
              kCant);
    EXPECT_NE(placed.values, nullptr);
    EXPECT_NE(placed.flags, nullptr);
    EXPECT_EQ(placed.bias, nullptr);
    EXPECT_EQ(previous.at(0, 0), 0);  // not turned into bias
    placed.releasePlaced();
}

TEST_F(ShapingTest, MultiplyByIsTheFixedPointProduct) {
    OwnedGrid grid(4, 2);
    OwnedGrid other(4, 2);
    // Rows: one times one; one times a half (both ways round); zero either side;
    // a half squared; products below one unit truncate to 0.
    grid.setValues({ValueOne, ValueOne, 12345, 0, 1 << 28, 1 << 28, 1 << 14, 7});
    other.setValues({ValueOne, 1 << 28, 0, ValueOne, 1 << 28, ValueOne, 1 << 14, 1});
    multiplyBy(grid, other);
    EXPECT_EQ(grid.valueTable(), (std::vector<int32_t>{ValueOne, 1 << 28, 0, 0, 1 << 27, 1 << 28, 0, 0}));
}

TEST_F(ShapingTest, MultiplyByRequiresTheSameShape) {
    OwnedGrid grid(4, 2);
    OwnedGrid taller(4, 4);
    OwnedGrid wider(8, 1);
    grid.setValues({1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(raisedCode([&] { multiplyBy(grid, taller); }), kCant);
    EXPECT_EQ(raisedCode([&] { multiplyBy(grid, wider); }), kCant);
    EXPECT_EQ(grid.valueTable(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(ShapingTest, EaseValuesFollowsTheCubicCurve) {
    OwnedGrid grid(4, 1);
    grid.setValues({0, ValueOne, ValueOne / 2, ValueOne / 4});
    easeValues(grid);
    EXPECT_EQ(grid.at(0, 0), 0);
    EXPECT_EQ(grid.at(1, 0), ValueOne);
    // b just under 0.5: just under 11/16 of ValueOne.
    const int32_t elevenSixteenths = static_cast<int32_t>(ValueOne * 11.0 / 16.0);
    EXPECT_LT(grid.at(2, 0), elevenSixteenths);
    EXPECT_GT(grid.at(2, 0), elevenSixteenths - 2);
    // b just under 0.25: 47/128 of ValueOne, lifted well above 1/4.
    EXPECT_NEAR(grid.at(3, 0), ValueOne * 47.0 / 128.0, 2.0);
}

TEST_F(ShapingTest, ResultsBeyondThirtyTwoBitsSaturate) {
    // Cells can hold values from outside [0, 1], as a chord extended past its
    // end writes them; read as unsigned numbers they can push a result past
    // 32 bits, which is stored as the nearest value that fits.
    OwnedGrid grid(2, 1);
    OwnedGrid other(2, 1);
    grid.setValues({-1, 2 * ValueOne});
    other.setValues({-1, ValueOne});
    multiplyBy(grid, other);
    EXPECT_EQ(grid.valueTable(), (std::vector<int32_t>{2147483647, 2 * ValueOne}));

    // b = 2 gives (3 - 4) x ValueOne = -ValueOne; b near 8 goes below -2^31.
    grid.setValues({2 * ValueOne, -1});
    easeValues(grid);
    EXPECT_EQ(grid.valueTable(), (std::vector<int32_t>{-ValueOne, -2147483647 - 1}));
}
