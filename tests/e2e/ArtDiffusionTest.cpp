// Art diffusion through the built module file, as a client plug-in calls it:
// filled shapes rendered by the harness's rasterizer, diffused plane by
// plane, and the raster art read back.
#include "ArtClientFixture.h"
#include "FailureWalk.h"
#include "GoldenPicture.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

// The pixel of a raster under the document point (x, y).
struct PixelPlace {
    int32_t column;
    int32_t row;
};

PixelPlace pixelOf(const harness::RasterArt& raster, float x, float y) {
    const ArtMatrix& m = raster.matrix;
    return {static_cast<int32_t>((x - m.tx) / m.a), static_cast<int32_t>((m.ty - y) / m.d)};
}

uint8_t at(const harness::RasterArt& raster, int plane, float x, float y) {
    const PixelPlace p = pixelOf(raster, x, y);
    return pixelAt(raster, plane, p.column, p.row);
}

}  // namespace

TEST_F(ArtClientTest, AnEmptyListReturnsAtOnceWithoutAHostCall) {
    ASSERT_EQ(client.suite().setFeatherDefaults(&params, 3, 1, 0.25f), 0);
    const std::vector<ArtHandle> arts = scene();
    const std::size_t calls = host.callLog().size();
    ArtHandle result = sentinel();
    EXPECT_EQ(client.suite().diffuseArt(arts.data(), 0, &params, 0, nullptr, &result), 0);
    EXPECT_EQ(client.suite().diffuseArt(nullptr, 2, &params, 0, nullptr, &result), 0);
    EXPECT_EQ(result, sentinel());
    EXPECT_EQ(host.callLog().size(), calls);
}

// The three default sets -------------------------------------------------------

TEST_F(ArtClientTest, TheFeatherSetIsZeroOutsideAndRisesInsideWithinTheDistance) {
    ASSERT_EQ(client.suite().setFeatherDefaults(&params, 3, 1, 0.25f), 0);
    const harness::RasterArt& art = diffuseOk(scene());
    ASSERT_EQ(art.planes.size(), 1u);
    EXPECT_EQ(pixelAt(art, 0, 0, 0), 0) << "the padded corner shows the background";
    EXPECT_EQ(at(art, 0, 0, 0), 255) << "the ellipse's middle";
    EXPECT_EQ(at(art, 0, 75, 0), 255) << "the star's middle";
    for (float x = -39; x < -2; x += 1) {
        EXPECT_LE(at(art, 0, x, 0), at(art, 0, x + 1, 0)) << "rising inward at x = " << x;
    }
    EXPECT_EQ(at(art, 0, -34, 0), 255) << "full within a few units of the edge";
}

TEST_F(ArtClientTest, TheColourSetKeepsThePaintAndSpreadsTowardWhite) {
    ASSERT_EQ(client.suite().setColorDefaults(&params, 3, 1), 0);
    const harness::RasterArt& art = diffuseOk(scene());
    ASSERT_EQ(art.planes.size(), 3u);
    const uint8_t ellipse[3] = {200, 60, 30}, star[3] = {40, 90, 220};
    for (int plane = 0; plane < 3; ++plane) {
        EXPECT_EQ(at(art, plane, 0, 0), ellipse[plane]) << "plane " << plane;
        EXPECT_EQ(at(art, plane, 75, 0), star[plane]) << "plane " << plane;
        // The corner beside the ellipse lies outside both shapes.
        EXPECT_GE(pixelAt(art, plane, 0, 0), ellipse[plane]) << "plane " << plane << " lifted toward white";
    }
}

TEST_F(ArtClientTest, TheFalloffSetKeepsTheShapeAndFadesOutwardToBlack) {
    ASSERT_EQ(client.suite().setFalloffDefaults(&params, 1), 0);
    // Two black dots far out widen the raster; between them the background shows.
    const std::vector<ArtHandle> arts{addEllipse(0, 0, 40, 25, {200, 200, 200}),
                                      addEllipse(-90, -70, 1, 1, {0, 0, 0}),
                                      addEllipse(90, 70, 1, 1, {0, 0, 0})};
    const harness::RasterArt& art = diffuseOk(arts);
    ASSERT_EQ(art.planes.size(), 1u);
    EXPECT_EQ(at(art, 0, 0, 0), 200) << "the shape as painted";
    for (float x = 41; x < 80; x += 1)
        EXPECT_LE(at(art, 0, x + 1, 0), at(art, 0, x, 0)) << "fading at x = " << x;
    EXPECT_LT(at(art, 0, 75, 0), 20) << "black a few tens of units out";
}

TEST_F(ArtClientTest, TheFeatherSetSeesACompoundPathsHoleAndAStrokeAsWhatTheyPaint) {
    // A ring (a compound path under even-odd) and, to its right, a circle
    // that is only stroked: the ring's hole and the circle's inside are
    // outside what is painted, so the feather leaves them at 0.
    ASSERT_EQ(client.suite().setFeatherDefaults(&params, 3, 1, 0.25f), 0);
    harness::Document& document = host.document();
    const auto pathOf = [&](ArtHandle made) {
        std::vector<PathSegment> segments = document.pathArt(made)->segments;
        document.removeArt(made);
        return document.addPath(std::move(segments), true, harness::ArtStyle{});
    };
    harness::ArtStyle ring = harness::ArtStyle::filled({200, 60, 30});
    ring.fillRule = harness::FillRule::evenOdd;
    const ArtHandle donut = document.addCompoundPath(
        {pathOf(addEllipse(0, 0, 40, 40, {})), pathOf(addEllipse(0, 0, 20, 20, {}))}, ring);
    harness::ArtStyle outline;
    outline.stroke = harness::Paint::solidColour({40, 90, 220});
    outline.strokeStyle.width = 12;
    const ArtHandle circle = addEllipse(100, 0, 30, 30, {});
    std::vector<PathSegment> segments = document.pathArt(circle)->segments;
    document.removeArt(circle);
    const ArtHandle stroked = document.addPath(std::move(segments), true, outline);

    const harness::RasterArt& art = diffuseOk({donut, stroked});
    ASSERT_EQ(art.planes.size(), 1u);
    EXPECT_EQ(at(art, 0, 0, 0), 0) << "the ring's hole";
    EXPECT_EQ(at(art, 0, 30, 0), 255) << "the ring's body";
    EXPECT_EQ(at(art, 0, 100, 0), 0) << "inside the stroked circle";
    EXPECT_GT(at(art, 0, 130, 0), 0) << "on its stroke";
    EXPECT_EQ(at(art, 0, 52, 0), 0) << "between them";
}

TEST_F(ArtClientTest, BitsNineToFifteenChangeNoByte) {
    for (int set = 0; set < 3; ++set) {
        if (set == 0) client.suite().setFeatherDefaults(&params, 3, 1, 0.25f);
        if (set == 1) client.suite().setColorDefaults(&params, 3, 1);
        if (set == 2) client.suite().setFalloffDefaults(&params, 1);
        const std::vector<ArtHandle> arts = scene();
        const std::vector<std::vector<uint8_t>> planes = diffuseOk(arts).planes;
        params.flags ^= 0xFE00;
        EXPECT_EQ(diffuseOk(arts).planes, planes) << "set " << set;
    }
}

TEST_F(ArtClientTest, InvertOutputAloneTurnsEveryByteOver) {
    client.suite().setColorDefaults(&params, 3, 1);
    const std::vector<ArtHandle> arts = scene();
    const std::vector<std::vector<uint8_t>> plain = diffuseOk(arts).planes;
    params.flags |= kSorvelInvertOutput;
    const std::vector<std::vector<uint8_t>> inverted = diffuseOk(arts).planes;
    ASSERT_EQ(inverted.size(), plain.size());
    for (size_t p = 0; p < plain.size(); ++p) {
        for (size_t k = 0; k < plain[p].size(); ++k)
            ASSERT_EQ(inverted[p][k], 255 - plain[p][k]) << p << ", " << k;
    }
}

// Progress and cancel ------------------------------------------------------------

TEST_F(ArtClientTest, ACancelDuringPlaneOneLeavesPlaneTwoAsRasterized) {
    client.suite().setColorDefaults(&params, 3, 1);
    const std::vector<ArtHandle> arts = scene();
    // With no sweep and no coarse level, the planes come back as rendered.
    const int16_t iterations = params.iterations;
    params.iterations = 0;
    params.maxDepth = 0;
    const std::vector<std::vector<uint8_t>> rendered = diffuseOk(arts).planes;
    params.iterations = iterations;
    params.maxDepth = -1;

    const int pollsBefore = host.cancelPolls();
    const std::vector<std::vector<uint8_t>> full = diffuseOk(arts).planes;
    const int pollsPerPlane = (host.cancelPolls() - pollsBefore) / 3;
    ASSERT_GT(pollsPerPlane, 1);

    host.cancelAfterPolls(host.cancelPolls() + pollsPerPlane + 1);  // the first poll of plane 1
    const std::vector<std::vector<uint8_t>> cancelled = diffuseOk(arts).planes;
    host.cancelAfterPolls(0);
    ASSERT_EQ(cancelled.size(), 3u);
    EXPECT_EQ(cancelled[0], full[0]) << "plane 0 was solved whole";
    EXPECT_NE(cancelled[1], rendered[1]) << "plane 1 was written as far as it got";
    EXPECT_EQ(cancelled[2], rendered[2]) << "plane 2 keeps the rasterizer's pixels";
}

TEST_F(ArtClientTest, ProgressReachesTheHostOnlyPastFortyThousand) {
    client.suite().setColorDefaults(&params, 3, 1);
    diffuseOk({addEllipse(0, 0, 3, 3, {10, 20, 30})});
    EXPECT_TRUE(host.progressReports().empty()) << "a tiny raster's estimate stays small";
    diffuseOk(scene());
    ASSERT_FALSE(host.progressReports().empty());
    for (auto [done, total] : host.progressReports()) {
        EXPECT_GT(total, 40000);
        EXPECT_LE(done, total);
    }
}

// Bad input and sound behaviour ----------------------------------------------------

TEST_F(ArtClientTest, ARasterOnePixelWideIsRefusedAndRemoved) {
    client.suite().setFalloffDefaults(&params, 1);
    const ArtHandle sliver = harness::addPolyline(host.document(), {{0, 0}, {0.5f, 0}, {0.5f, 30}, {0, 30}},
                                                  true, {255, 255, 255});
    const std::size_t arts = host.document().artCount();
    ArtHandle result = sentinel();
    EXPECT_EQ(diffuse({sliver}, &result), kCant);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(host.document().artCount(), arts) << "the output raster was removed";
}

TEST_F(ArtClientTest, AResolutionThatIsNoPositiveNumberIsRefusedBeforeRendering) {
    const std::vector<ArtHandle> arts = scene();
    const std::size_t artCount = host.document().artCount();
    for (float resolution :
         {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        client.suite().setColorDefaults(&params, 3, resolution);
        ArtHandle result = sentinel();
        EXPECT_EQ(diffuse(arts, &result), kCant) << resolution;
        EXPECT_EQ(result, nullptr) << resolution;
        EXPECT_EQ(host.callCount("rasterizeArtSet"), 0) << resolution;
        EXPECT_EQ(host.document().artCount(), artCount) << resolution;
    }
}

TEST_F(ArtClientTest, TheSameInputGivesTheSameBytesWhateverTheHostsMemoryHeld) {
    // Values not loaded from pixels, and rasters of odd width and height (a
    // 5 x 3 raster solves on a 6 x 4 grid): every cell the pipeline never
    // writes must start the same.
    client.suite().setFeatherDefaults(&params, 3, 1, 0.25f);
    params.flags &= static_cast<uint16_t>(~kSorvelPadBounds);
    struct Case {
        const char* reason;
        std::vector<ArtHandle> arts;
        int32_t width, height;
    } cases[] = {
        {"an ellipse", {addEllipse(0.5f, 0, 20.3f, 13.6f, {255, 255, 255})}, 41, 28},
        {"five by three",
         {harness::addPolyline(host.document(), {{0, 0}, {5, 0}, {2, 3}}, true, {255, 255, 255})},
         5,
         3},
    };
    for (const Case& c : cases) {
        const harness::RasterArt& art = diffuseOk(c.arts);
        EXPECT_EQ(art.width(), c.width) << c.reason;
        EXPECT_EQ(art.height(), c.height) << c.reason;
        const std::vector<std::vector<uint8_t>> clean = art.planes;
        host.poisonNewBlocks(true);
        const std::vector<std::vector<uint8_t>> poisoned = diffuseOk(c.arts).planes;
        host.poisonNewBlocks(false);
        EXPECT_EQ(poisoned, clean) << c.reason;
    }
}

// Failures of the host --------------------------------------------------------------

TEST_F(ArtClientTest, EveryFailingHostCallEndsTheCallWithItsCodeAndNothingLeft) {
    client.suite().setColorDefaults(&params, 3, 1);
    const std::vector<ArtHandle> arts{addEllipse(0, 0, 12, 8, {200, 60, 30}),
                                      addStar(20, 0, 9, 4, {40, 90, 220})};
    // A cancel poll that answers is a cancel; a progress report returns nothing.
    const WalkCounts walk = walkEveryHostCall(
        host, {"userCancelled", "reportProgress"}, [&](ArtHandle* result) { return diffuse(arts, result); },
        [&](int k) { EXPECT_EQ(host.document().artSetCount(), 0u) << "call " << k; });
    ASSERT_GT(walk.failures, 40);
    RecordProperty("host_calls_walked", walk.calls);
    RecordProperty("calls_failed", walk.failures);
}

// Golden pictures -------------------------------------------------------------------

class ArtGoldenTest : public ArtClientTest {
protected:
    void expectGolden(const std::string& name, std::vector<ArtHandle> arts) {
        diffuseOk(arts);
        expectGoldenPicture(host.document(), lastResult, name);
    }
};

TEST_F(ArtGoldenTest, Feather) {
    client.suite().setFeatherDefaults(&params, 4, 2, 0.25f);
    expectGolden("art-feather", scene());
}

TEST_F(ArtGoldenTest, Colour) {
    client.suite().setColorDefaults(&params, 4, 2);
    expectGolden("art-colour", scene());
}

TEST_F(ArtGoldenTest, Falloff) {
    client.suite().setFalloffDefaults(&params, 2);
    // Two dots far out give the fade room to show.
    std::vector<ArtHandle> arts = scene();
    arts.push_back(addEllipse(-70, -45, 0.5f, 0.5f, {0, 0, 0}));
    arts.push_back(addEllipse(145, 45, 0.5f, 0.5f, {0, 0, 0}));
    expectGolden("art-falloff", arts);
}
