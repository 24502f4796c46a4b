// The pieces of path diffusion that need no paths: the falloff range over
// both sides and the in-place scaling of profiles.
#include "OwnedGrid.h"
#include "service/PathDiffusion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

PathProfiles constants(float a, float b) {
    PathProfiles profiles{};
    profiles.falloffA.constant = a;
    profiles.falloffB.constant = b;
    profiles.pathValue.constant = 0.25f;  // never part of the range
    return profiles;
}

}  // namespace

TEST(FalloffRangeTest, TakesBothSidesAndNotThePathValue) {
    std::vector<AnchorValues> a{{3, 9, 4}, {5, 2.5f, 6}};
    std::vector<AnchorValues> b{{7, 12, 8}, {1.5f, 4, 4}};
    struct Case {
        const char* reason;
        bool profileA, profileB;
        float constantA, constantB;
        float min, max;
    } cases[] = {
        {"two constants", false, false, 10, 20, 10, 20},
        {"two constants, B the smaller", false, false, 20, 10, 10, 20},
        {"A's profile, every member of every entry", true, false, 0, 4, 2.5f, 9},
        {"B's profile widens the range A's constant starts", false, true, 6, 0, 1.5f, 12},
        {"both profiles", true, true, 0, 0, 1.5f, 12},
    };
    for (const Case& c : cases) {
        PathProfiles profiles = constants(c.constantA, c.constantB);
        profiles.anchorCount = 2;
        if (c.profileA) profiles.falloffA.profile = a.data(), profiles.falloffAIsProfile = 1;
        if (c.profileB) profiles.falloffB.profile = b.data(), profiles.falloffBIsProfile = 1;
        const FalloffRange range = falloffRange(profiles);
        EXPECT_EQ(range.min, c.min) << c.reason;
        EXPECT_EQ(range.max, c.max) << c.reason;
    }
}

TEST(FalloffRangeTest, AProfileWithNoEntriesOrNoArrayIsRefused) {
    std::vector<AnchorValues> a{{3, 9, 4}};
    PathProfiles profiles = constants(0, 4);
    profiles.falloffAIsProfile = 1;
    profiles.falloffA.profile = a.data();
    profiles.anchorCount = 0;
    EXPECT_EQ(raisedCode([&] { falloffRange(profiles); }), kCant) << "no entries";
    profiles.anchorCount = 1;
    profiles.falloffA.profile = nullptr;
    EXPECT_EQ(raisedCode([&] { falloffRange(profiles); }), kCant) << "no array";
}

TEST(ScaleAnchorValuesTest, ScalesEveryMemberOfTheFirstNEntriesInSinglePrecision) {
    struct Case {
        int16_t n;
        std::vector<AnchorValues> expected;
    } cases[] = {
        {2, {{1.5f, 3, 4.5f}, {0.3f * 3, 3, 0.5f * 3}, {7, 7, 7}}},
        {0, {{0.5f, 1, 1.5f}, {0.3f, 1, 0.5f}, {7, 7, 7}}},
        {-1, {{0.5f, 1, 1.5f}, {0.3f, 1, 0.5f}, {7, 7, 7}}},
    };
    for (const Case& c : cases) {
        std::vector<AnchorValues> values{{0.5f, 1, 1.5f}, {0.3f, 1, 0.5f}, {7, 7, 7}};
        scaleAnchorValues(values.data(), c.n, 3.0f);
        for (size_t k = 0; k < values.size(); ++k) {
            EXPECT_EQ(values[k].first, c.expected[k].first) << c.n << " entry " << k;
            EXPECT_EQ(values[k].second, c.expected[k].second) << c.n << " entry " << k;
            EXPECT_EQ(values[k].third, c.expected[k].third) << c.n << " entry " << k;
        }
    }
}
