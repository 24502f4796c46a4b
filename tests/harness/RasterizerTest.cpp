// The rasterizer behind "ZT Rasterize Suite": the raster's size at a
// resolution, row 0 at the top and the matrix back onto the document, the
// background of each options word and what the art pipeline's mask reads
// from the two, gray and colour, and the same bytes on every platform.
#include "ArtworkFixture.h"

#include "../e2e/GoldenPicture.h"
#include "document/ArtMatrixMath.h"
#include "render/Rasterizer.h"

#include <cmath>
#include <limits>
#include <string>

namespace {

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

}  // namespace

TEST_F(ArtSetTest, TheRasterIsTheBoundsSnappedOutwardToWholePixelsOfItsResolution) {
    // Pixels of 72 / dpi units from the document's origin: the raster covers
    // the bounds with whole ones, so that it lies on the same grid as any
    // picture of the document at that resolution.
    const ArtHandle box = addBox(10, 10, 110, 60, {0, 0, 0});
    struct Case {
        const char* reason;
        GridBounds bounds;
        float dotsPerInch;
        int32_t width, height;
        float step;       // document units per pixel
        float left, top;  // the raster's top left corner in the document
    } cases[] = {
        {"72 dpi: a pixel per unit", {10, 60, 110, 10}, 72, 100, 50, 1, 10, 60},
        {"144 dpi: two per unit", {10, 60, 110, 10}, 144, 200, 100, 0.5f, 10, 60},
        {"36 dpi: half a pixel per unit", {10, 60, 110, 10}, 36, 50, 25, 2, 10, 60},
        {"100 dpi: columns 13 to 153, rows 84 down to 13",
         {10, 60, 110, 10},
         100,
         140,
         71,
         0.72f,
         13 * 0.72f,
         84 * 0.72f},
        {"a part of a pixel is a whole one", {10, 60, 20.25f, 59.5f}, 72, 11, 1, 1, 10, 60},
        {"fractional bounds grow to the pixels they touch", {3.3f, 21.5f, 33.3f, 19.5f}, 72, 31, 3, 1, 3, 22},
    };
    for (const Case& c : cases) {
        const harness::RasterArt* raster = render({box}, c.bounds, kOnePlane, c.dotsPerInch, 0);
        ASSERT_NE(raster, nullptr) << c.reason;
        EXPECT_EQ(raster->width(), c.width) << c.reason;
        EXPECT_EQ(raster->height(), c.height) << c.reason;
        EXPECT_EQ(raster->info.top, 0) << c.reason;
        EXPECT_EQ(raster->info.left, 0) << c.reason;
        EXPECT_EQ(raster->info.imageKind, 0) << c.reason << ": one gray plane";
        EXPECT_EQ(raster->planes.size(), 1u) << c.reason;
        const ArtMatrix& m = raster->matrix;
        EXPECT_EQ((std::vector<float>{m.a, m.b, m.c, m.d}), (std::vector<float>{c.step, 0, 0, c.step}))
            << c.reason;
        EXPECT_NEAR(m.tx, c.left, 1e-4) << c.reason;
        EXPECT_NEAR(m.ty, c.top, 1e-4) << c.reason;
    }

    // A bar from x 3.3 and y 20 to 21, in bounds that start at 3.3 and 21.5:
    // its row is one row of whole pixels, and its left edge part of a pixel.
    const ArtHandle bar = addBox(3.3f, 20, 33.3f, 21, {0, 0, 0});
    const harness::RasterArt& raster = *render({bar}, {3.3f, 21.5f, 33.3f, 19.5f}, kOnePlane, 72, kOverWhite);
    EXPECT_EQ(pixelAt(raster, 0, 5, 0), 255) << "above the bar";
    EXPECT_EQ(pixelAt(raster, 0, 5, 1), 0) << "the bar's row, wholly covered";
    EXPECT_EQ(pixelAt(raster, 0, 5, 2), 255) << "below the bar";
    EXPECT_NEAR(pixelAt(raster, 0, 0, 1), 77, 2) << "x 3 to 4, covered from 3.3";
}

TEST_F(ArtSetTest, WhatCannotBeRenderedIsRefusedAndNothingIsMade) {
    const ArtHandle box = addBox(0, 0, 10, 10, {0, 0, 0});
    const ArtHandle gone = addBox(0, 0, 1, 1, {});
    ASSERT_EQ(document.removeArt(gone), 0);
    const ArtHandle pixels = document.addRaster(1, 1, {{0}}, harness::kIdentityMatrix);
    const GridBounds bounds{0, 10, 10, 0};
    struct Case {
        const char* reason;
        harness::ArtList arts;
        RasterizeSettings settings;
        GridBounds bounds;
        ArtHandle reference;
        int32_t options;  // the function's own last argument
        ResultCode code;
    } cases[] = {
        {"no dots per inch", {box}, settings(kOnePlane, 0, 0), bounds, nullptr, 0, harness::kBadArgument},
        {"negative dots per inch",
         {box},
         settings(kOnePlane, -72, 0),
         bounds,
         nullptr,
         0,
         harness::kBadArgument},
        {"dots per inch not a number",
         {box},
         settings(kOnePlane, kNan, 0),
         bounds,
         nullptr,
         0,
         harness::kBadArgument},
        {"bounds that run backward",
         {box},
         settings(kOnePlane, 72, 0),
         {10, 10, 0, 0},
         nullptr,
         0,
         harness::kBadArgument},
        {"bounds of no height",
         {box},
         settings(kOnePlane, 72, 0),
         {0, 5, 10, 5},
         nullptr,
         0,
         harness::kBadArgument},
        {"bounds not a number",
         {box},
         settings(kOnePlane, 72, 0),
         {kNan, 10, 10, 0},
         nullptr,
         0,
         harness::kBadArgument},
        {"a plane past the largest",
         {box},
         settings(kOnePlane, 72, 0),
         {0, 20000, 20000, 0},
         nullptr,
         0,
         harness::kBadArgument},
        {"raster kind 1", {box}, settings(1, 72, 0), bounds, nullptr, 0, harness::kBadArgument},
        {"options word 1", {box}, settings(kOnePlane, 72, 1), bounds, nullptr, 0, harness::kBadArgument},
        {"the function's options not 0",
         {box},
         settings(kOnePlane, 72, 0),
         bounds,
         nullptr,
         2,
         harness::kBadArgument},
        {"a reference removed", {box}, settings(kOnePlane, 72, 0), bounds, gone, 0, harness::kRemovedArt},
        {"a raster art in the set",
         {box, pixels},
         settings(kOnePlane, 72, 0),
         bounds,
         nullptr,
         0,
         harness::kWrongArtKind},
    };
    const std::size_t arts = document.artCount();
    for (const Case& c : cases) {
        const ArtSetHandle set = setOf(c.arts);
        ArtHandle raster = box;
        EXPECT_EQ(rasterize.rasterizeArtSet(set, &c.settings, &c.bounds, 5, c.reference, &raster, c.options),
                  c.code)
            << c.reason;
        EXPECT_EQ(raster, nullptr) << c.reason;
        EXPECT_EQ(document.artCount(), arts) << c.reason;
    }
    const ArtSetHandle set = setOf({box});
    const RasterizeSettings given = settings(kOnePlane, 72, 0);
    ArtHandle raster = nullptr;
    EXPECT_EQ(rasterize.rasterizeArtSet(set, nullptr, &bounds, 5, nullptr, &raster, 0),
              harness::kBadArgument);
    EXPECT_EQ(rasterize.rasterizeArtSet(set, &given, nullptr, 5, nullptr, &raster, 0), harness::kBadArgument);
    EXPECT_EQ(rasterize.rasterizeArtSet(set, &given, &bounds, 5, nullptr, nullptr, 0), harness::kBadArgument);
    ASSERT_EQ(document.removeArt(box), 0);
    EXPECT_EQ(rasterize.rasterizeArtSet(set, &given, &bounds, 5, nullptr, &raster, 0), harness::kRemovedArt)
        << "an art removed after it was loaded";
}

TEST_F(ArtSetTest, AShapeInTheUpperHalfLandsInTheUpperRowsAndTheMatrixMapsItBack) {
    // At 144 dpi the 40-unit square is 80 pixels; the box x 10 ... 30,
    // y 25 ... 35 covers columns 20 ... 59 and rows (40 - 35) x 2 = 10 ... 29.
    const ArtHandle reference = addBox(100, 100, 101, 101, {});
    const ArtHandle box = addBox(10, 25, 30, 35, {0, 0, 0});
    const ArtSetHandle set = setOf({box});
    const RasterizeSettings given = settings(kOnePlane, 144, kOverWhite);
    const GridBounds bounds{0, 40, 40, 0};
    ArtHandle made = nullptr;
    ASSERT_EQ(rasterize.rasterizeArtSet(set, &given, &bounds, 2, reference, &made, 0), 0);
    const harness::RasterArt& raster = *document.rasterArt(made);
    EXPECT_EQ(raster.placement, 2) << "recorded as createArt records it";
    EXPECT_EQ(raster.reference, reference);
    ASSERT_EQ(raster.width(), 80);
    ASSERT_EQ(raster.height(), 80);
    int wrong = 0;
    for (int32_t r = 0; r < 80; ++r) {
        for (int32_t x = 0; x < 80; ++x) {
            const bool inside = r >= 10 && r < 30 && x >= 20 && x < 60;
            wrong += pixelAt(raster, 0, x, r) != (inside ? 0 : 255);
        }
    }
    EXPECT_EQ(wrong, 0) << "the box's pixels black, every other white";

    struct Case {
        const char* reason;
        float column, row;
        PathPoint document;
    } cases[] = {
        {"the box's first pixel's corner is its top left", 20, 10, {10, 35}},
        {"past its last pixel: the bottom right", 60, 30, {30, 25}},
        {"row 0, column 0: the bounds' top left", 0, 0, {0, 40}},
        {"the far corner of the raster: the bounds' bottom right", 80, 80, {40, 0}},
    };
    for (const Case& c : cases) {
        const PathPoint p = harness::pixelPointInDocument(raster.matrix, c.column, c.row);
        EXPECT_EQ(p.x, c.document.x) << c.reason;
        EXPECT_EQ(p.y, c.document.y) << c.reason;
    }
    GridBounds placed{};
    ASSERT_EQ(harness::artSuiteTable.readArtBounds(made, &placed), 0);
    EXPECT_EQ((std::vector<float>{placed.left, placed.top, placed.right, placed.bottom}),
              (std::vector<float>{0, 40, 40, 0}))
        << "the raster lies on the bounds it was rendered inside";
}

TEST_F(ArtSetTest, OverWhiteMinusOverBlackIs255OnlyWhereNoArtTouchesAPixel) {
    // One row of 8 pixels at 72 dpi, a column per case.
    const harness::ArtList arts{
        addBox(0, 0, 2, 1, {0, 0, 0}),
        addBox(3.5f, 0, 4, 1, {0, 0, 0}),
        addBox(5, 0, 5 + 1.0f / 256, 1, {0, 0, 0}),
        addBox(6, 0, 7, 1, {255, 255, 255}),
    };
    const GridBounds bounds{0, 1, 8, 0};
    const harness::RasterArt& white = *render(arts, bounds, kOnePlane, 72, kOverWhite);
    const harness::RasterArt& black = *render(arts, bounds, kOnePlane, 72, kOverBlack);
    struct Case {
        const char* reason;
        int32_t column;
        int overWhite, overBlack;
    } cases[] = {
        {"black art covering the pixel wholly: the art's colour on both", 1, 0, 0},
        {"half covered: half way from each background", 3, 127, 0},
        {"covered by 1/256 of it: still not background, 253 apart", 5, 253, 0},
        {"white art over white: no difference, yet covered", 6, 255, 255},
        {"no art: the backgrounds, 255 apart", 7, 255, 0},
        {"the pixel between two arts", 2, 255, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pixelAt(white, 0, c.column, 0), c.overWhite) << c.reason;
        EXPECT_EQ(pixelAt(black, 0, c.column, 0), c.overBlack) << c.reason;
        const int difference = pixelAt(white, 0, c.column, 0) - pixelAt(black, 0, c.column, 0);
        EXPECT_EQ(difference >= 254, c.overWhite - c.overBlack == 255) << c.reason;
    }
    const harness::RasterArt& colour = *render(arts, bounds, kThreePlanes, 72, kOverWhite);
    for (int plane = 0; plane < 3; ++plane)
        EXPECT_EQ(pixelAt(colour, plane, 7, 0), 255) << "white in every plane, " << plane;
}

TEST_F(ArtSetTest, ARowWiderThanSixteenBitsOfPixelsIsFilledToItsEnd) {
    // The rasterizer's spans on rows this wide have lengths past 32,767.
    const harness::ArtList arts{addBox(0, 0, 40000, 2, {0, 0, 0})};
    const harness::RasterArt& raster = *render(arts, GridBounds{0, 2, 40000, 0}, kOnePlane, 72, kOverWhite);
    ASSERT_EQ(raster.width(), 40000);
    for (const int32_t column : {0, 32766, 32767, 32768, 39999}) {
        EXPECT_EQ(pixelAt(raster, 0, column, 1), 0) << "column " << column;
    }
}

TEST_F(ArtSetTest, PathsAreFilledNonZeroWithTheirColoursLaterOverEarlierOpenOnesClosed) {
    // A pentagram drawn tip to second tip: its middle is wound twice, so
    // the non-zero rule fills it (an even-odd fill would leave it empty).
    std::vector<PathPoint> pentagram;
    for (int k = 0; k < 5; ++k) {
        const double angle = 3.14159265358979 / 2 + k * 4 * 3.14159265358979 / 5;
        pentagram.push_back({22.5f + 4.5f * static_cast<float>(std::cos(angle)),
                             4.5f + 4.5f * static_cast<float>(std::sin(angle))});
    }
    const harness::Rgb red{200, 60, 30};
    const harness::Rgb blue{40, 90, 220};
    const harness::Rgb green{20, 180, 40};
    const harness::ArtList arts{
        addBox(0, 0, 10, 10, red),
        addBox(5, 0, 15, 10, blue),
        harness::addPolyline(document, pentagram, true, green),
        harness::addPolyline(document, {{26, 1}, {29, 1}, {29, 9}}, false, red),
    };
    const GridBounds bounds{0, 10, 30, 0};
    const harness::RasterArt& colour = *render(arts, bounds, kThreePlanes, 72, kOverBlack);
    const harness::RasterArt& gray = *render(arts, bounds, kOnePlane, 72, kOverBlack);
    EXPECT_EQ(colour.info.imageKind, 1) << "three planes";
    struct Case {
        const char* reason;
        int32_t column, row;
        harness::Rgb rgb;
        int gray;  // (299 R + 587 G + 114 B + 500) / 1000
    } cases[] = {
        {"the first box alone", 2, 5, red, 98},
        {"the later box over the earlier", 7, 5, blue, 90},
        {"the pentagram's twice-wound middle", 22, 5, green, 116},
        {"inside the open path, closed for filling", 28, 8, red, 98},
        {"between the arts: background", 18, 5, {0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pixelAt(colour, 0, c.column, c.row), c.rgb.red) << c.reason;
        EXPECT_EQ(pixelAt(colour, 1, c.column, c.row), c.rgb.green) << c.reason;
        EXPECT_EQ(pixelAt(colour, 2, c.column, c.row), c.rgb.blue) << c.reason;
        EXPECT_EQ(pixelAt(gray, 0, c.column, c.row), c.gray) << c.reason;
        EXPECT_EQ(harness::grayOf(c.rgb), c.gray) << c.reason;
    }
    EXPECT_EQ(harness::grayOf({255, 255, 255}), 255);
}

TEST_F(ArtSetTest, TheSameSceneGivesTheSameBytesOnEveryPlatform) {
    // Curves cut into chords, slanted edges, overlaps and a sliver: every
    // part of the coverage arithmetic. Kept in tests/harness/golden/.
    const harness::ArtList arts{
        harness::addEllipse(document, {30, 22}, 26, 16, {200, 60, 30}),
        harness::addStar(document, {62, 24}, 20, 8, 5, {40, 90, 220}),
        harness::addSmoothPath(document, {{4, 4}, {40, 12}, {86, 2}}, false, {250, 220, 40}),
        addBox(0, 40.1f, 90, 40.3f, {0, 0, 0}),
    };
    const GridBounds bounds{0, 44, 90, 0};
    render(arts, bounds, kThreePlanes, 108, kOverWhite);
    expectGoldenPicture(document, lastRaster, "rasterized-scene-rgb");
    render(arts, bounds, kOnePlane, 108, kOverBlack);
    expectGoldenPicture(document, lastRaster, "rasterized-scene-gray");
}

TEST_F(ArtworkTest, TheSameArtworkGivesTheSameBytesOnEveryPlatform) {
    // A ring under even-odd with a gradient in its bounding box and a stroke,
    // a pentagram under even-odd with a reflected radial gradient off its
    // centre, a dashed curve with round caps, a clipped group at 0.6 of two
    // overlapping boxes, a box masked by a gradient and a half-transparent
    // mitred zigzag. Kept in tests/harness/golden/.
    harness::ArtStyle ring;
    harness::Gradient warm;
    warm.x1 = 0;
    warm.y1 = 0;
    warm.x2 = 1;
    warm.y2 = 1;
    warm.stops = {{0, {220, 30, 40}, 1}, {0.6, {250, 200, 40}, 1}, {1, {250, 240, 200}, 0.4}};
    ring.fill = gradientPaint(warm);
    ring.fillRule = harness::FillRule::evenOdd;
    ring.stroke = harness::Paint::solidColour({60, 20, 20});
    ring.strokeStyle.width = 1.5;
    const ArtHandle donut =
        document.addCompoundPath({addCircle({28, 52}, 22, {}), addCircle({28, 52}, 11, {})}, ring);

    harness::ArtStyle star;
    harness::Gradient glow;
    glow.kind = harness::GradientKind::radial;
    glow.units = harness::GradientUnits::userSpace;
    glow.cx = 86;
    glow.cy = 54;
    glow.r = 9;
    glow.fx = 82;
    glow.fy = 58;
    glow.spread = harness::GradientSpread::reflect;
    glow.stops = {{0, {255, 255, 255}, 1}, {1, {40, 90, 220}, 1}};
    star.fill = gradientPaint(glow);
    star.fillRule = harness::FillRule::evenOdd;
    std::vector<PathPoint> tips;
    for (int k = 0; k < 5; ++k) {
        const double angle = 1.5707963267948966 + k * 4 * 3.14159265358979 / 5;
        tips.push_back(
            {86 + 22 * static_cast<float>(std::cos(angle)), 54 + 22 * static_cast<float>(std::sin(angle))});
    }
    const ArtHandle pentagram = addShape(tips, true, star);

    harness::ArtStyle dashed = stroked({30, 60, 200}, 3);
    dashed.strokeStyle.cap = harness::LineCap::round;
    dashed.strokeStyle.join = harness::LineJoin::round;
    dashed.strokeStyle.dashes = {6, 4};
    dashed.strokeStyle.dashOffset = 1;
    const ArtHandle wave = harness::addSmoothPath(document, {{4, 8}, {30, 24}, {60, 4}, {116, 20}});
    std::vector<PathSegment> waveSegments = document.pathArt(wave)->segments;
    document.removeArt(wave);
    const ArtHandle curve = document.addPath(std::move(waveSegments), false, dashed);

    const ArtHandle clipped = addGroup({addShape(rectangle(40, 18, 66, 44), true, filled({20, 170, 60})),
                                        addShape(rectangle(54, 10, 80, 36), true, filled({130, 40, 160}))},
                                       0.6, addCircle({60, 28}, 15, {}));

    harness::Gradient fade;
    fade.stops = {{0, {255, 255, 255}, 1}, {1, {0, 0, 0}, 1}};
    harness::ArtStyle fadeStyle;
    fadeStyle.fill = gradientPaint(fade);
    const ArtHandle masked = addGroup({addShape(rectangle(92, 4, 118, 30), true, filled({250, 130, 20}))}, 1,
                                      nullptr, addShape(rectangle(92, 4, 118, 30), true, fadeStyle));

    harness::ArtStyle zigzag = stroked({0, 0, 0}, 4);
    zigzag.stroke.opacity = 0.5;
    zigzag.strokeStyle.miterLimit = 10;
    const ArtHandle line = addShape({{4, 76}, {20, 66}, {36, 76}, {52, 66}, {68, 76}}, false, zigzag);

    const harness::ArtList arts{donut, pentagram, curve, clipped, masked, line};
    const GridBounds bounds{0, 80, 120, 0};
    render(arts, bounds, kThreePlanes, 108, kOverWhite);
    expectGoldenPicture(document, lastRaster, "rasterized-artwork-rgb");
    render(arts, bounds, kOnePlane, 108, kOverBlack);
    expectGoldenPicture(document, lastRaster, "rasterized-artwork-gray");
}
