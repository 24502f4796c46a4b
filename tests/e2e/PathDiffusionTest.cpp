// Path diffusion through the built module file, as a client plug-in calls it:
// paths in the harness's document, the suite acquired by name and version,
// the raster art it leaves in the document read back pixel by pixel.
#include "FailureWalk.h"
#include "PathClientFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr uint8_t kHalfByte = 127;  // 0.5 = 268435455 shifted right by 21 bits

}  // namespace

TEST_F(PathClientTest, AnEmptyListReturnsAtOnceWithoutAHostCall) {
    const ArtHandle path = addLine(0, 0, 40, 0);
    for (int32_t count : {0, -1}) {
        ArtHandle result = sentinel();
        const std::size_t calls = host.callLog().size();
        EXPECT_EQ(diffuse({path}, count, &result), 0) << count;
        EXPECT_EQ(result, sentinel()) << count;
        EXPECT_EQ(host.callLog().size(), calls) << count;
    }
}

TEST_F(PathClientTest, EqualConstantsSpreadWithOneUniformWeightOverTheGrownBounds) {
    setConstants(10, 10, 1.0f);
    profiles.spreadPathValue = 1;
    const Raster art = diffuseOk({addLine(0, 0, 40, 0)});
    // The line's bounds grown by 1.2 x 10 on every side: x -12 ... 52, y -12 ... 12.
    EXPECT_EQ(art.width, 64);
    EXPECT_EQ(art.height, 24);
    expectPlacedAt(art, -12, -12);
    for (int32_t x = 0; x <= 40; ++x) EXPECT_EQ(art.at(x, 0), 255) << "path cell at x = " << x;
    for (int32_t d = 1; d < 12; ++d) {
        EXPECT_LT(art.at(20, d), art.at(20, d - 1)) << "fades away above the path, d = " << d;
        EXPECT_LT(art.at(20, -d), art.at(20, 1 - d)) << "fades away below the path, d = " << d;
    }
    EXPECT_GT(art.at(20, 5), 0);
    EXPECT_EQ(labelCount("bias raster"), 0u) << "equal distances make no falloff field";
}

TEST_F(PathClientTest, TheFalloffFieldAloneHoldsEachSidesShareOfTheLargestDistance) {
    setConstants(10, 20, 1.0f);
    profiles.falloffFieldOnly = 1;
    // Along y = 0.5 to the right: side A (left of travel) is the row above.
    const Raster art = diffuseOk({addLine(0, 0.5f, 40, 0.5f)});
    // x -24 ... 64, y -23.5 ... 24.5; the raster starts at y = -23 (truncated)
    // while the grid's row 0 lies at y = -24.
    EXPECT_EQ(art.width, 88);
    EXPECT_EQ(art.height, 47);
    expectPlacedAt(art, -24, -23);
    for (int32_t x = 1; x < 40; ++x) {
        EXPECT_EQ(art.row(25)[static_cast<size_t>(x + 24)], kHalfByte) << "side A at x = " << x;
        EXPECT_EQ(art.row(24)[static_cast<size_t>(x + 24)], 255) << "side B at x = " << x;
    }
    // Relaxed, not eased: far from the path the field lies between the sides.
    const uint8_t far = art.row(40)[44];
    EXPECT_GE(far, kHalfByte);
    EXPECT_LE(far, 255);
}

TEST_F(PathClientTest, WithoutSpreadOnlyThePathCellsCarryTheValue) {
    setConstants(10, 10, 1.0f);
    profiles.spreadPathValue = 0;
    const Raster art = diffuseOk({addLine(0, 0, 40, 0)});
    std::size_t lit = 0;
    for (uint8_t pixel : art.pixels) {
        EXPECT_TRUE(pixel == 0 || pixel == 255) << int{pixel};
        lit += pixel == 255;
    }
    EXPECT_EQ(lit, 41u) << "one cell on each of the columns 0 to 40";
    for (int32_t x = 0; x <= 40; ++x) EXPECT_EQ(art.at(x, 0), 255);
}

TEST_F(PathClientTest, AConstantPathValueBelowOneIsRefusedWithEverythingUndone) {
    setConstants(10, 20, 0.5f);
    profiles.spreadPathValue = 1;
    const PathProfiles before = profiles;
    const ArtHandle path = addLine(0, 0, 40, 0);
    const std::size_t arts = host.document().artCount();
    ArtHandle result = sentinel();
    EXPECT_EQ(diffuse({path}, 1, &result), kNotImplemented);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(std::memcmp(&before, &profiles, sizeof before), 0) << "falloff values restored bit for bit";
    EXPECT_EQ(host.liveBlockCount(), 0u);
    EXPECT_EQ(host.document().artCount(), arts);
}

TEST_F(PathClientTest, APathValueOfExactlyOnePasses) {
    setConstants(10, 20, 1.0f);
    profiles.spreadPathValue = 1;
    const Raster art = diffuseOk({addLine(0, 0, 40, 0)});
    EXPECT_EQ(art.at(20, 0), 255);
}

TEST_F(PathClientTest, FalloffProfilesOfOneValueGiveTheBytesOfTheConstants) {
    // Two paths, so each array runs on from the first path into the second.
    const std::vector<ArtHandle> paths{addLine(0, 0, 40, 10), addCurve({{0, 30}, {20, -10}, {40, 30}})};
    setConstants(8, 16, 1.0f);
    profiles.spreadPathValue = 1;
    const Raster constants = diffuseOk(paths);

    std::vector<AnchorValues> a(5, AnchorValues{8, 8, 8});
    std::vector<AnchorValues> b(5, AnchorValues{16, 16, 16});
    useProfile(profiles.falloffA, profiles.falloffAIsProfile, a);
    useProfile(profiles.falloffB, profiles.falloffBIsProfile, b);
    const Raster withProfiles = diffuseOk(paths);
    EXPECT_EQ(withProfiles.pixels, constants.pixels);
    for (const AnchorValues& entry : a) EXPECT_EQ(entry.second, 8.0f) << "restored";
}

TEST_F(PathClientTest, APathValueProfileMultipliesItsFieldIn) {
    const ArtHandle path = addLine(0, 0, 40, 0);
    setConstants(10, 10, 1.0f);
    profiles.spreadPathValue = 1;
    const Raster full = diffuseOk({path});

    // From 0.2 at the start to 1.0 at the end, as a cubic between the anchors.
    std::vector<AnchorValues> value{{0.0f, 0.2f, 0.2f}, {1.0f, 1.0f, 0.0f}};
    useProfile(profiles.pathValue, profiles.pathValueIsProfile, value);
    const Raster ramp = diffuseOk({path});
    EXPECT_EQ(labelCount("32 bit raster") > 0, true);
    // On the path: eased 0.2 times the profile's 0.2, about 0.059, byte 15.
    EXPECT_NEAR(ramp.at(0, 0), 15, 1);
    EXPECT_EQ(ramp.at(40, 0), 255);
    for (int32_t x = 1; x <= 40; ++x) EXPECT_GE(ramp.at(x, 0), ramp.at(x - 1, 0)) << x;
    for (std::size_t k = 0; k < full.pixels.size(); ++k) {
        ASSERT_LE(ramp.pixels[k], full.pixels[k]) << "a factor of at most 1, pixel " << k;
    }
}

TEST_F(PathClientTest, TwoPathsOneInsideTheOthersBoundsCoverTheOuterBounds) {
    setConstants(10, 10, 1.0f);
    profiles.spreadPathValue = 1;
    const ArtHandle outer = harness::addPolyline(host.document(), {{0, 0}, {40, 0}, {40, 30}, {0, 30}}, true);
    const ArtHandle inner = addLine(10, 10, 20, 15);
    const Raster art = diffuseOk({inner, outer});
    EXPECT_EQ(art.width, 64);
    EXPECT_EQ(art.height, 54);
    expectPlacedAt(art, -12, -12);
}

TEST_F(PathClientTest, BlocksCarryTheirLabelsAndAreAllGivenBack) {
    setConstants(10, 20, 1.0f);
    profiles.spreadPathValue = 1;
    diffuseOk({addLine(0, 0, 40, 0)});
    for (const char* label :
         {"segement copy", "air brsh tile", "32 bit raster", "mask raster", "bias raster"}) {
        EXPECT_GT(labelCount(label), 0u) << label;
    }
    EXPECT_EQ(host.leakReport(), "");
}

TEST_F(PathClientTest, AValueExtendedPastAPathsEndStaysWithinZeroAndOne) {
    // Toward smaller x, the walk visits the column x = 0 beyond the end at
    // 0.3, where the value is extended past its end value.
    setConstants(10, 10, 1.0f);
    profiles.spreadPathValue = 1;
    struct Case {
        const char* reason;
        float start, end;
    } cases[] = {
        {"rising to 1.0: just past it, not a wrapped byte", 0.5f, 1.0f},
        {"falling to 0: just below it, not a bright pixel", 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        std::vector<AnchorValues> value{{c.start, c.start, c.start}, {c.end, c.end, c.end}};
        useProfile(profiles.pathValue, profiles.pathValueIsProfile, value);
        const Raster art = diffuseOk({addLine(40.5f, 0, 0.3f, 0)});
        // The grid starts at x = -12 and y = -12; the path's row is row 12.
        const uint8_t* row = art.row(12);
        const int end = c.end > c.start ? 255 : 0;
        EXPECT_NEAR(row[12], end, 8) << c.reason;
        EXPECT_NEAR(row[13], end, 8) << c.reason << ", its neighbour";
        host.document().removeArt(lastResult);
    }
}

// Bad input ------------------------------------------------------------------

TEST_F(PathClientTest, BadInputEndsWithCantBeforeAnyGridAndLeavesTheValuesAlone) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float huge = std::numeric_limits<float>::max();
    struct Case {
        const char* reason;
        float a, b;
        float x1;
    } cases[] = {
        {"every distance zero", 0, 0, 40},
        {"the largest distance negative", -5, -2, 40},
        {"a distance that is not a number", nan, nan, 40},
        {"a margin that overflows", huge, huge, 40},
        {"a path at infinity", 10, 10, std::numeric_limits<float>::infinity()},
        {"a path that is not a number", 10, 10, nan},
    };
    for (const Case& c : cases) {
        setConstants(c.a, c.b, 1.0f);
        const PathProfiles before = profiles;
        const ArtHandle path = addLine(0, 0, c.x1, 0);
        const int blocksBefore = host.callCount("newBlock");
        ArtHandle result = sentinel();
        EXPECT_EQ(diffuse({path}, 1, &result), kCant) << c.reason;
        EXPECT_EQ(result, nullptr) << c.reason;
        EXPECT_EQ(host.callCount("newBlock"), blocksBefore) << c.reason << ": no grid";
        EXPECT_EQ(std::memcmp(&before, &profiles, sizeof before), 0) << c.reason;
    }
}

TEST_F(PathClientTest, ProfilesThatDoNotCoverThePathsAreRefused) {
    setConstants(10, 20, 1.0f);
    std::vector<AnchorValues> a(2, AnchorValues{10, 10, 10});
    useProfile(profiles.falloffA, profiles.falloffAIsProfile, a);
    const ArtHandle first = addLine(0, 0, 40, 0);
    const ArtHandle second = addLine(0, 10, 40, 10);
    ArtHandle result = sentinel();
    EXPECT_EQ(diffuse({first, second}, 2, &result), kCant) << "four segments, two entries";
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(a[1].second, 10.0f);
    EXPECT_EQ(host.liveBlockCount(), 0u);

    profiles.anchorCount = 0;
    EXPECT_EQ(diffuse({first}, 1, &result), kCant) << "a profile of no entries";
    useProfile(profiles.falloffA, profiles.falloffAIsProfile, a);
    profiles.falloffA.profile = nullptr;
    EXPECT_EQ(diffuse({first}, 1, &result), kCant) << "a profile that is not there";
}

TEST_F(PathClientTest, APathWithoutSegmentsEndsTheCall) {
    setConstants(10, 20, 1.0f);
    const ArtHandle empty = host.document().addPath({}, false);
    ArtHandle result = sentinel();
    EXPECT_NE(diffuse({addLine(0, 0, 40, 0), empty}, 2, &result), 0);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(host.liveBlockCount(), 0u);
}

// Failures of the host ------------------------------------------------------

TEST_F(PathClientTest, EveryFailingHostCallEndsTheCallWithItsCodeAndNothingLeft) {
    // Profiles on all three quantities, so that every step runs. The largest
    // distance is a power of two, so scaling and restoring are exact.
    const std::vector<ArtHandle> paths{addCurve({{0, 0}, {20, 12}, {40, 0}}), addLine(5, 20, 35, 20)};
    std::vector<AnchorValues> a{{4, 4, 4}, {6, 6, 6}, {5, 5, 5}, {4, 4, 4}, {4, 4, 4}};
    std::vector<AnchorValues> b{{8, 8, 8}, {8, 8, 8}, {7, 7, 7}, {6, 6, 6}, {8, 8, 8}};
    std::vector<AnchorValues> v{
        {0.5f, 0.5f, 0.3f}, {1, 1, 1}, {0.7f, 0.7f, 0.7f}, {1, 1, 1}, {0.9f, 0.9f, 0.9f}};
    setConstants(0, 0, 0);
    useProfile(profiles.falloffA, profiles.falloffAIsProfile, a);
    useProfile(profiles.falloffB, profiles.falloffBIsProfile, b);
    useProfile(profiles.pathValue, profiles.pathValueIsProfile, v);
    profiles.spreadPathValue = 1;
    const auto keptA = a, keptB = b, keptV = v;
    const PathProfiles keptProfiles = profiles;

    const WalkCounts walk = walkEveryHostCall(
        host, {"concatTranslation", "concatScaling"},
        [&](ArtHandle* result) { return diffuse(paths, 2, result); },
        [&](int k) {
            EXPECT_EQ(std::memcmp(&keptProfiles, &profiles, sizeof profiles), 0) << "call " << k;
            EXPECT_EQ(std::memcmp(a.data(), keptA.data(), a.size() * sizeof a[0]), 0) << "call " << k;
            EXPECT_EQ(std::memcmp(b.data(), keptB.data(), b.size() * sizeof b[0]), 0) << "call " << k;
            EXPECT_EQ(std::memcmp(v.data(), keptV.data(), v.size() * sizeof v[0]), 0) << "call " << k;
        });
    ASSERT_GT(walk.calls, 20);
    EXPECT_EQ(walk.failures, walk.calls - 2) << "every call but the two matrix operations";
    RecordProperty("host_calls_walked", walk.calls);
    RecordProperty("calls_failed", walk.failures);
}
