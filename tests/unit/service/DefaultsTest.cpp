#include "service/Defaults.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The table as a client sees it; slots 4 and 5 are the pipelines.
const SorvelSuite kDefaultSlots{&setFeatherDefaults, &setColorDefaults, &setFalloffDefaults, nullptr,
                                nullptr};

struct DefaultCase {
    const char* name;
    ResultCode (*fill)(SorvelParams*);
    float falloffDistance, resolution, featherAmount;
    uint16_t flags;
};

const DefaultCase kCases[] = {
    // distance 3 points at 2 pixels per point: 6 pixels.
    {"feather", [](SorvelParams* p) { return kDefaultSlots.setFeatherDefaults(p, 3, 2, 0.25f); }, 6.0f, 2.0f,
     0.25f, 0x54A8},
    {"colour", [](SorvelParams* p) { return kDefaultSlots.setColorDefaults(p, 3, 2); }, 6.0f, 2.0f, 0.0f,
     0x930F},
    // The falloff set keeps 20 pixels whatever the resolution.
    {"falloff", [](SorvelParams* p) { return kDefaultSlots.setFalloffDefaults(p, 4); }, 20.0f, 4.0f, 0.0f,
     0x1A05},
};

}  // namespace

TEST(DefaultsTest, EachSetWritesItsColumnAndLeavesBytes22And23) {
    for (const DefaultCase& c : kCases) {
        SCOPED_TRACE(c.name);
        SorvelParams params;
        std::memset(&params, 0xEE, sizeof params);
        EXPECT_EQ(c.fill(&params), 0);
        EXPECT_EQ(params.falloffDistance, c.falloffDistance);
        EXPECT_EQ(params.resolution, c.resolution);
        EXPECT_EQ(params.featherAmount, c.featherAmount);
        EXPECT_EQ(params.maxDepth, -1);
        EXPECT_EQ(params.iterations, 7);
        EXPECT_EQ(params.reservedReal, 1.0f);
        EXPECT_EQ(params.flags, c.flags);
        EXPECT_EQ(params.unused22[0], 0xEE);
        EXPECT_EQ(params.unused22[1], 0xEE);
    }
}

TEST(DefaultsTest, NamedBitsOfEachSet) {
    EXPECT_EQ(0x54A8 & 0x1FF, kSorvelPositiveWeight | kSorvelFeatherLow | kSorvelPadBounds);
    EXPECT_EQ(0x930F & 0x1FF, kSorvelInvertMask | kSorvelSwapRenderOptions | kSorvelSeedFromPixels |
                                  kSorvelPositiveWeight | kSorvelThreePlanes);
    EXPECT_EQ(0x1A05 & 0x1FF, kSorvelInvertMask | kSorvelSeedFromPixels);
}

TEST(DefaultsTest, TheDistanceIsASinglePrecisionProduct) {
    SorvelParams params{};
    const float distance = 0.1f, resolution = 3.3f;
    setColorDefaults(&params, distance, resolution);
    const float product = distance * resolution;
    EXPECT_EQ(std::memcmp(&params.falloffDistance, &product, sizeof product), 0);
}
