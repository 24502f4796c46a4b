#include "curves/CubicStepper.h"
#include "base/Failure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The channel's value at t, from its Bernstein form.
double cubicAt(const CubicControls& c, double t) {
    const double s = 1 - t;
    return c.p0 * s * s * s + 3 * c.p1 * t * s * s + 3 * c.p2 * t * t * s + c.p3 * t * t * t;
}

std::vector<float> stepAll(const CubicControls& controls, int32_t level) {
    CubicStepper stepper;
    stepper.start(controls, level);
    std::vector<float> points{stepper.next()};
    while (stepper.more()) points.push_back(stepper.next());
    return points;
}

ResultCode startCode(int32_t level) {
    CubicStepper stepper;
    try {
        stepper.start({0, 1, 2, 3}, level);
    } catch (FzyException e) {
        return e.code;
    }
    return kNoError;
}

}  // namespace

TEST(SubdivisionLevelTest, LevelFollowsTheLargestSecondDifference) {
    // The boundaries sit at 4^k / 3, which no float holds: the rows take the
    // floats on either side of each.
    const float third = 1.0f / 3.0f;  // lies just above 1/3
    struct Case {
        const char* reason;
        CubicControls controls;
        int32_t level;
    };
    const Case cases[] = {
        {"all equal", {2, 2, 2, 2}, 0},
        {"evenly spaced along a line", {1, 4, 7, 10}, 0},
        {"D just below 1/3", {0, 0, 0, std::nextafter(third, 0.0f)}, 0},
        {"D of the float nearest 1/3, above it", {0, 0, 0, third}, 1},
        {"D = 0.34", {0, 0, 0, 0.34f}, 1},
        {"D just below 4/3", {0, 0, 0, std::nextafter(4 * third, 0.0f)}, 1},
        {"D = 1.34", {0, 0, 0, 1.34f}, 2},
        // 1.5 - 1/6 rounds to the float just above 4/3 (in double it lies just below, level 1).
        {"D of 4/3 from a first difference taken in single precision", {1.0f / 6, 1.5f, 1.5f, 1.5f}, 2},
        {"D just below 16/3, in the first difference", {16 * third - 1e-6f, 0, 0, 0}, 2},
        {"D = 5.34, negative", {0, 0, 0, -5.34f}, 3},
        {"D just below 64/3", {0, 0, 0, 21.33f}, 3},
        {"D = 21.34", {0, 0, 0, 21.34f}, 4},
        {"D just below 256/3", {0, 0, 0, 85.33f}, 4},
        {"D = 85.34", {0, 0, 0, 85.34f}, 5},
        {"D just below 1024/3", {0, 0, 0, 341.33f}, 5},
        {"D = 1000", {0, 0, 0, 1000}, 6},
        {"D = 10^6", {0, 0, 0, 1e6f}, 11},
        {"the larger of the two differences counts", {0, 1, 0, 0}, 2},  // D = 2 and 1
        {"straight run of 100 with handles on its anchors", {0, 0, 100, 100}, 5},
        {"a second difference that overflows is capped", {-3e38f, 3e38f, -3e38f, 3e38f}, 64},
    };
    for (const Case& c : cases) EXPECT_EQ(subdivisionLevel(c.controls, -2), c.level) << c.reason;
}

TEST(SubdivisionLevelTest, TwoUnitsOfBiasMoveTheLevelByOne) {
    const CubicControls controls{0, 0, 0, 1000};
    EXPECT_EQ(subdivisionLevel(controls, -4), 7);
    EXPECT_EQ(subdivisionLevel(controls, 0), 5);
    EXPECT_EQ(subdivisionLevel(controls, 20), 0);  // never negative
}

TEST(SegmentLevelTest, TheLargestChannelLevelWins) {
    const CubicControls x{0, 0, 0, 85.34f};  // level 5
    const CubicControls y{0, 0, 0, 1.34f};   // level 2
    const CubicControls flat{0.5f, 0.5f, 0.5f, 0.5f};
    EXPECT_EQ(segmentLevel({x, y}), 5);
    EXPECT_EQ(segmentLevel({y, x}), 5);
    EXPECT_EQ(segmentLevel({y, flat}), 2);
    EXPECT_EQ(segmentLevel({flat, flat, x}), 5);  // a value channel raises it too

    // Stepped together at level 5, both channels give 33 points and end on p3.
    const std::vector<float> xs = stepAll(x, 5);
    const std::vector<float> ys = stepAll(y, 5);
    ASSERT_EQ(xs.size(), 33u);
    ASSERT_EQ(ys.size(), 33u);
    EXPECT_NEAR(xs.back(), x.p3, 1e-4);
    EXPECT_NEAR(ys.back(), y.p3, 1e-6);
}

TEST(CubicStepperTest, LevelZeroYieldsBothEndsAndStops) {
    CubicStepper stepper;
    stepper.start({1, 4, 7, 10}, 0);
    EXPECT_EQ(stepper.steps, 1u);
    EXPECT_EQ(stepper.next(), 1.0f);
    EXPECT_TRUE(stepper.more());  // index 1 <= steps 1
    EXPECT_EQ(stepper.next(), 10.0f);
    EXPECT_FALSE(stepper.more());
}

TEST(CubicStepperTest, StepsFollowTheCubic) {
    const CubicControls controls{0.25f, -3.0f, 7.5f, 2.0f};
    const std::vector<float> points = stepAll(controls, 4);
    ASSERT_EQ(points.size(), 17u);
    EXPECT_EQ(points.front(), 0.25f);  // exactly p0
    for (size_t k = 0; k < points.size(); ++k)
        EXPECT_NEAR(points[k], cubicAt(controls, k / 16.0), 1e-5) << "step " << k;
}

TEST(CubicStepperTest, LevelsFrom32OnAndNegativeLevelsAreRefused) {
    EXPECT_EQ(startCode(31), kNoError);
    EXPECT_EQ(startCode(32), kCant);
    EXPECT_EQ(startCode(64), kCant);
    EXPECT_EQ(startCode(-1), kCant);
}

TEST(CubicStepperTest, EveryLevelSteppedToItsEndArrivesAtTheEnd) {
    const CubicControls controls{-2.0f, 5.0f, -1.0f, 3.0f};
    for (int32_t level = 0; level < 32; ++level) {
        CubicStepper started;
        started.start(controls, level);
        // A local copy that nothing else sees keeps the loop in registers.
        CubicStepper stepper = started;
        float last = stepper.next();
        ASSERT_EQ(last, controls.p0) << "level " << level;
        uint64_t points = 1;
        while (stepper.more()) {
            last = stepper.next();
            ++points;
        }
        EXPECT_EQ(points, (uint64_t{1} << level) + 1) << "level " << level;
        EXPECT_NEAR(last, controls.p3, 1e-6) << "level " << level;
    }
}

TEST(RangeTest, ProfileRangeTakesInAllThreeMembers) {
    struct Case {
        const char* reason;
        AnchorValues entry;
        float min;
        float max;
    };
    const Case starts[] = {
        {"second is the largest", {0.2f, 0.9f, 0.5f}, 0.2f, 0.9f},
        {"second below first, third above", {0.5f, 0.1f, 0.9f}, 0.1f, 0.9f},
        {"third below first", {0.5f, 0.9f, 0.1f}, 0.1f, 0.9f},
        {"all equal", {0.3f, 0.3f, 0.3f}, 0.3f, 0.3f},
    };
    for (const Case& c : starts) {
        float min = -100, max = 100;
        startRange(c.entry, min, max);
        EXPECT_EQ(min, c.min) << c.reason;
        EXPECT_EQ(max, c.max) << c.reason;
    }

    float min = 0, max = 0;
    startRange({0.2f, 0.9f, 0.5f}, min, max);
    extendRange({1.1f, -0.1f, 0.4f}, min, max);
    EXPECT_EQ(min, -0.1f);
    EXPECT_EQ(max, 1.1f);
    extendRange({0.0f, 0.5f, 1.0f}, min, max);  // inside: nothing moves
    EXPECT_EQ(min, -0.1f);
    EXPECT_EQ(max, 1.1f);
}
