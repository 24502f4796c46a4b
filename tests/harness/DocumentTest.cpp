// The document behind the artwork suites: handles that are checked before
// anything is touched, tight path bounds, and the path suite's ranges.
#include "HarnessCodes.h"
#include "Host.h"
#include "client/PathBuilders.h"
#include "suites/Suites.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

class DocumentTest : public ::testing::Test {
protected:
    harness::Host host;
    harness::Document& document = host.document();
    const ZTArtSuite& art = harness::artSuiteTable;
    const ZTPathSuite& paths = harness::pathSuiteTable;
    const ZTRasterSuite& rasters = harness::rasterSuiteTable;

    ArtHandle newRaster() {
        ArtHandle made = nullptr;
        EXPECT_EQ(art.createArt(harness::kRasterArtKind, 5, nullptr, &made), 0);
        return made;
    }
};

// A cubic from `from` to `to` with the two control points between.
std::vector<PathSegment> cubic(PathPoint from, PathPoint out, PathPoint in, PathPoint to) {
    return {PathSegment{from, from, out, 0}, PathSegment{to, in, to, 0}};
}

}  // namespace

TEST_F(DocumentTest, AHandleNeverMadeRemovedOrOfTheOtherKindGetsItsCodeAndNothingIsTouched) {
    const ArtHandle path = harness::addPolyline(document, {{0, 0}, {10, 0}});
    const ArtHandle raster = newRaster();
    const ArtHandle removed = harness::addPolyline(document, {{1, 1}, {2, 2}});
    ASSERT_EQ(art.removeArt(removed), 0);
    const ArtHandle neverMade = reinterpret_cast<ArtHandle>(uintptr_t{0x5EE});
    const ArtHandle pastTheLast = reinterpret_cast<ArtHandle>(reinterpret_cast<uintptr_t>(removed) + 16);
    const ArtHandle between = reinterpret_cast<ArtHandle>(reinterpret_cast<uintptr_t>(path) + 1);

    struct Case {
        const char* reason;
        ArtHandle handle;
        ResultCode asPath;    // what a path operation answers
        ResultCode asRaster;  // what a raster operation answers
    } cases[] = {
        {"null", nullptr, harness::kUnknownArt, harness::kUnknownArt},
        {"a small number", neverMade, harness::kUnknownArt, harness::kUnknownArt},
        {"the next handle, not made yet", pastTheLast, harness::kUnknownArt, harness::kUnknownArt},
        {"inside a handle's spacing", between, harness::kUnknownArt, harness::kUnknownArt},
        {"removed", removed, harness::kRemovedArt, harness::kRemovedArt},
        {"a raster where a path is wanted", raster, harness::kWrongArtKind, 0},
        {"a path where a raster is wanted", path, 0, harness::kWrongArtKind},
    };
    for (const Case& c : cases) {
        int16_t count = -7;
        int32_t closed = -7;
        PathSegment segment{};
        EXPECT_EQ(paths.readSegmentCount(c.handle, &count), c.asPath) << c.reason;
        EXPECT_EQ(paths.readClosed(c.handle, &closed), c.asPath) << c.reason;
        EXPECT_EQ(paths.readSegments(c.handle, 0, 1, &segment), c.asPath) << c.reason;
        if (c.asPath != 0) {
            EXPECT_EQ(count, -7) << c.reason;
            EXPECT_EQ(closed, -7) << c.reason;
        }
        RasterInfo info{};
        ArtMatrix matrix{};
        EXPECT_EQ(rasters.readRasterInfo(c.handle, &info), c.asRaster) << c.reason;
        EXPECT_EQ(rasters.readRasterMatrix(c.handle, &matrix), c.asRaster) << c.reason;
        if (c.asRaster != 0) {
            EXPECT_EQ(rasters.writeRasterMatrix(c.handle, &harness::kIdentityMatrix), c.asRaster) << c.reason;
        }
        const bool live = c.asPath == 0 || c.asRaster == 0;
        GridBounds bounds{};
        EXPECT_EQ(art.readArtBounds(c.handle, &bounds), live ? 0 : c.asPath) << c.reason;
        EXPECT_EQ(document.pathArt(c.handle) != nullptr, c.asPath == 0) << c.reason;
        EXPECT_EQ(document.rasterArt(c.handle) != nullptr, c.asRaster == 0) << c.reason;
    }
    EXPECT_EQ(art.removeArt(removed), harness::kRemovedArt) << "removed twice";
    EXPECT_EQ(document.artCount(), 2u);
    EXPECT_EQ(document.arts(), (std::vector<ArtHandle>{path, raster}));
}

TEST_F(DocumentTest, CreateArtMakesOnlyRasterArtsAndRecordsWhereTheyGo) {
    const ArtHandle path = harness::addPolyline(document, {{0, 0}, {10, 0}});
    ArtHandle made = path;
    EXPECT_EQ(art.createArt(3, 5, nullptr, &made), harness::kBadArgument) << "not the raster kind";
    EXPECT_EQ(made, nullptr) << "a refused call leaves no handle behind";
    EXPECT_EQ(art.createArt(harness::kRasterArtKind, 5, nullptr, nullptr), harness::kBadArgument);
    const ArtHandle gone = harness::addPolyline(document, {{0, 0}});
    document.removeArt(gone);
    EXPECT_EQ(art.createArt(harness::kRasterArtKind, 2, gone, &made), harness::kRemovedArt)
        << "placed relative to an art that is no more";
    EXPECT_EQ(document.artCount(), 1u);

    ASSERT_EQ(art.createArt(harness::kRasterArtKind, 2, path, &made), 0);
    const harness::RasterArt* raster = document.rasterArt(made);
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(raster->placement, 2);
    EXPECT_EQ(raster->reference, path);
    EXPECT_TRUE(raster->planes.empty()) << "no pixels until its size is written";
    const ArtMatrix& m = raster->matrix;
    EXPECT_EQ((std::vector<float>{m.a, m.b, m.c, m.d, m.tx, m.ty}), (std::vector<float>{1, 0, 0, 1, 0, 0}));
}

TEST_F(DocumentTest, PathBoundsAreTheExtremesOfTheCurvesNotOfTheControlPoints) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* reason;
        std::vector<PathSegment> segments;
        bool closed;
        GridBounds bounds;  // left, top, right, bottom
    } cases[] = {
        // y(t) = 90 t (1 - t): its top is 22.5 at t = 0.5, the handles reach 30.
        {"an arch rises beyond its anchors, short of its handles",
         cubic({0, 0}, {10, 30}, {20, 30}, {30, 0}),
         false,
         {0, 22.5f, 30, 0}},
        // x(t) = 120 t (1 - t) (2t - 1): extremes -+20 / sqrt(3) at t = 1/2 -+ 1 / sqrt(12).
        {"an S bends out on both sides",
         cubic({0, 0}, {-40, 10}, {40, 20}, {0, 30}),
         false,
         {static_cast<float>(-20 / std::sqrt(3.0)), 30, static_cast<float>(20 / std::sqrt(3.0)), 0}},
        {"straight segments: the anchors",
         {harness::cornerAnchor({-3, 2}), harness::cornerAnchor({5, -1}), harness::cornerAnchor({1, 7})},
         false,
         {-3, 7, 5, -1}},
        // The closing segment runs from (30, 0) back to (0, 0) through handles
        // 30 below: y(t) = -90 t (1 - t), down to -22.5.
        {"a closed path's closing segment counts",
         {PathSegment{{0, 0}, {0, -30}, {0, 0}, 0}, PathSegment{{30, 0}, {30, 0}, {30, -30}, 0}},
         true,
         {0, 0, 30, -22.5f}},
        {"the same path open: the closing segment does not",
         {PathSegment{{0, 0}, {0, -30}, {0, 0}, 0}, PathSegment{{30, 0}, {30, 0}, {30, -30}, 0}},
         false,
         {0, 0, 30, 0}},
        {"one anchor: a point", {harness::cornerAnchor({4, 5})}, false, {4, 5, 4, 5}},
        {"a coordinate that is not a number makes bounds that are not",
         {harness::cornerAnchor({0, 0}), harness::cornerAnchor({nan, 0})},
         false,
         {nan, 0, nan, 0}},
    };
    for (const Case& c : cases) {
        const ArtHandle path = document.addPath(c.segments, c.closed);
        GridBounds bounds{};
        ASSERT_EQ(art.readArtBounds(path, &bounds), 0) << c.reason;
        const float got[] = {bounds.left, bounds.top, bounds.right, bounds.bottom};
        const float want[] = {c.bounds.left, c.bounds.top, c.bounds.right, c.bounds.bottom};
        for (int k = 0; k < 4; ++k) {
            if (std::isnan(want[k])) {
                EXPECT_TRUE(std::isnan(got[k])) << c.reason << ", side " << k;
            } else {
                EXPECT_NEAR(got[k], want[k], 1e-5f) << c.reason << ", side " << k;
            }
        }
        EXPECT_GE(bounds.top, bounds.bottom) << c.reason;
    }
    GridBounds untouched{1, 2, 3, 4};
    EXPECT_EQ(art.readArtBounds(document.addPath({}, false), &untouched), harness::kEmptyPath);
}

TEST_F(DocumentTest, SegmentsAreReadByRangeAndARangeOutsideThePathIsRefused) {
    const ArtHandle path = harness::addSmoothPath(document, {{0, 0}, {10, 5}, {20, 0}}, true);
    int16_t count = 0;
    int32_t closed = 0;
    ASSERT_EQ(paths.readSegmentCount(path, &count), 0);
    EXPECT_EQ(count, 3);
    ASSERT_EQ(paths.readClosed(path, &closed), 0);
    EXPECT_EQ(closed, 1);

    struct Case {
        const char* reason;
        int16_t first, count;
        ResultCode result;
    } cases[] = {
        {"all of them", 0, 3, 0},
        {"the last two", 1, 2, 0},
        {"none", 3, 0, 0},
        {"one past the end", 1, 3, harness::kOutOfRange},
        {"a negative first index", -1, 2, harness::kOutOfRange},
        {"a negative count", 0, -1, harness::kOutOfRange},
    };
    const std::vector<PathSegment>& stored = document.pathArt(path)->segments;
    for (const Case& c : cases) {
        std::vector<PathSegment> read(4, PathSegment{{-9, -9}, {-9, -9}, {-9, -9}, -9});
        EXPECT_EQ(paths.readSegments(path, c.first, c.count, read.data()), c.result) << c.reason;
        for (int16_t k = 0; k < 4; ++k) {
            const bool copied = c.result == 0 && k < c.count;
            EXPECT_EQ(read[k].anchor.x, copied ? stored[c.first + k].anchor.x : -9.0f)
                << c.reason << " " << k;
            EXPECT_EQ(read[k].outHandle.y, copied ? stored[c.first + k].outHandle.y : -9.0f) << c.reason;
        }
    }
    // The middle anchor's handles lie a sixth of the way toward its neighbours.
    EXPECT_EQ(stored[1].inHandle.x, 10 - 20.0f / 6);
    EXPECT_EQ(stored[1].outHandle.x, 10 + 20.0f / 6);
}

TEST_F(DocumentTest, TheShapeBuildersMakeClosedFilledPathsOnTheirOutlines) {
    const harness::Rgb fill{200, 60, 30};
    const harness::PathArt& ellipse = *document.pathArt(harness::addEllipse(document, {10, 5}, 8, 4, fill));
    EXPECT_TRUE(ellipse.closed);
    EXPECT_EQ(ellipse.style.fill.colour.green, 60);
    ASSERT_EQ(ellipse.segments.size(), 4u);
    const PathPoint anchors[] = {{18, 5}, {10, 9}, {2, 5}, {10, 1}};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(ellipse.segments[k].anchor.x, anchors[k].x) << "anchor " << k;
        EXPECT_EQ(ellipse.segments[k].anchor.y, anchors[k].y) << "anchor " << k;
    }
    // The first arc's middle lies on the ellipse, at 45 degrees of its parameter.
    const PathSegment& from = ellipse.segments[0];
    const PathSegment& to = ellipse.segments[1];
    const float middleX = (from.anchor.x + 3 * from.outHandle.x + 3 * to.inHandle.x + to.anchor.x) / 8;
    const float middleY = (from.anchor.y + 3 * from.outHandle.y + 3 * to.inHandle.y + to.anchor.y) / 8;
    EXPECT_NEAR(middleX, 10 + 8 * std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(middleY, 5 + 4 * std::sqrt(0.5f), 1e-4f);

    const harness::PathArt& star = *document.pathArt(harness::addStar(document, {0, 0}, 10, 4, 5, fill));
    EXPECT_TRUE(star.closed);
    ASSERT_EQ(star.segments.size(), 10u) << "a tip and a notch per point";
    EXPECT_NEAR(star.segments[0].anchor.x, 0, 1e-5f) << "the first tip straight above";
    EXPECT_NEAR(star.segments[0].anchor.y, 10, 1e-5f);
    for (std::size_t k = 0; k < 10; ++k) {
        const PathSegment& corner = star.segments[k];
        EXPECT_NEAR(std::hypot(corner.anchor.x, corner.anchor.y), k % 2 == 0 ? 10 : 4, 1e-5f) << k;
        EXPECT_EQ(corner.outHandle.x, corner.anchor.x) << "straight sides";
    }
    const ArtHandle oneTip = harness::addStar(document, {0, 0}, 10, 4, 1, fill);
    EXPECT_TRUE(document.pathArt(oneTip)->segments.empty()) << "a star of one tip has no anchors";
}
