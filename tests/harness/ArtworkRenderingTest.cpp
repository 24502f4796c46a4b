// The rasterizer on a drawing application's artwork: fill rules over
// compound paths, strokes' joins, caps and dashes, gradients' stops and
// spreads, clips, masks and group opacity, the white and black renderings
// that tell painted pixels from background, and the memory layers take.
#include "ArtworkFixture.h"

#include "render/Rasterizer.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>
#include <array>
#include <cstdio>
#include <string>

namespace {

constexpr harness::Rgb kBlack{0, 0, 0};
constexpr harness::Rgb kRed{255, 0, 0};
constexpr harness::Rgb kBlue{0, 0, 255};
constexpr harness::Rgb kWhite{255, 255, 255};
constexpr double kPi = 3.14159265358979;

// The corners of a pentagram around (cx, cy), drawn tip to second tip.
std::vector<PathPoint> pentagram(float cx, float cy, float radius) {
    std::vector<PathPoint> points;
    for (int k = 0; k < 5; ++k) {
        const double angle = kPi / 2 + k * 4 * kPi / 5;
        points.push_back({cx + radius * static_cast<float>(std::cos(angle)),
                          cy + radius * static_cast<float>(std::sin(angle))});
    }
    return points;
}

harness::GradientStop stop(double offset, harness::Rgb colour, double opacity = 1) {
    return harness::GradientStop{offset, colour, opacity};
}

}  // namespace

TEST_F(ArtworkTest, ACompoundPathIsFilledInOnePassUnderItsFillRule) {
    struct Case {
        const char* reason;
        bool star;           // a pentagram, else a square with a square hole
        bool holeClockwise;  // the hole's winding against the outer square's
        harness::FillRule rule;
        bool middlePainted;  // the hole, or the pentagon inside the star
    } cases[] = {
        {"donut, opposite winding, non-zero: a hole", false, true, harness::FillRule::nonZero, false},
        {"donut, opposite winding, even-odd: a hole", false, true, harness::FillRule::evenOdd, false},
        {"donut, same winding, even-odd: a hole", false, false, harness::FillRule::evenOdd, false},
        {"donut, same winding, non-zero: wound twice, filled", false, false, harness::FillRule::nonZero,
         true},
        {"star, non-zero: the pentagon wound twice is filled", true, false, harness::FillRule::nonZero, true},
        {"star, even-odd: the pentagon is left empty", true, false, harness::FillRule::evenOdd, false},
    };
    const GridBounds bounds{0, 40, 40, 0};
    for (const Case& c : cases) {
        harness::ArtStyle style = filled(kBlack);
        style.fillRule = c.rule;
        ArtHandle art = nullptr;
        if (c.star) {
            art = document.addCompoundPath({addShape(pentagram(20, 20, 18), true, {})}, style);
        } else {
            art = document.addCompoundPath({addShape(rectangle(2, 2, 38, 38), true, {}),
                                            addShape(rectangle(12, 12, 28, 28, c.holeClockwise), true, {})},
                                           style);
        }
        const harness::RasterArt& raster = *render({art}, bounds, kOnePlane, 72, kOverWhite);
        EXPECT_EQ(probe(raster, 0, 20.5f, 20.5f, 1, 0, 40), c.middlePainted ? 0 : 255) << c.reason;
        const PathPoint body = c.star ? PathPoint{20.5f, 34.5f} : PathPoint{5.5f, 20.5f};
        EXPECT_EQ(probe(raster, 0, body.x, body.y, 1, 0, 40), 0) << c.reason << ": the body";
        EXPECT_EQ(probe(raster, 0, 0.5f, 0.5f, 1, 0, 40), 255) << c.reason << ": outside";
    }
}

TEST_F(ArtworkTest, StrokesShowTheirJoinsAndCapsWhereTheyReach) {
    // Width 6 at 4 pixels a unit; an L from (10, 10) right to (30, 10), up to
    // (30, 30): the outer corner is at (33, 7), the start cap around (10, 10).
    struct Case {
        const char* reason;
        harness::LineJoin join;
        double miterLimit;
        harness::LineCap cap;
        PathPoint at;
        bool painted;
    } cases[] = {
        {"miter: the corner's tip", harness::LineJoin::miter, 4, harness::LineCap::butt, {32.6f, 7.4f}, true},
        {"miter past its limit falls back to a bevel",
         harness::LineJoin::miter,
         1.2,
         harness::LineCap::butt,
         {32.6f, 7.4f},
         false},
        {"round: not the corner's tip",
         harness::LineJoin::round,
         4,
         harness::LineCap::butt,
         {32.6f, 7.4f},
         false},
        {"round: the arc, 2.7 from the corner",
         harness::LineJoin::round,
         4,
         harness::LineCap::butt,
         {31.9f, 8.1f},
         true},
        {"bevel: not past the line across the corner",
         harness::LineJoin::bevel,
         4,
         harness::LineCap::butt,
         {31.9f, 8.1f},
         false},
        {"bevel: inside that line", harness::LineJoin::bevel, 4, harness::LineCap::butt, {31, 9}, true},
        {"butt: nothing before the start",
         harness::LineJoin::miter,
         4,
         harness::LineCap::butt,
         {9.5f, 10},
         false},
        {"butt: the start itself", harness::LineJoin::miter, 4, harness::LineCap::butt, {10.5f, 10}, true},
        {"square: half the width before the start",
         harness::LineJoin::miter,
         4,
         harness::LineCap::square,
         {7.5f, 10},
         true},
        {"square: its corner", harness::LineJoin::miter, 4, harness::LineCap::square, {7.4f, 12.6f}, true},
        {"square: no further", harness::LineJoin::miter, 4, harness::LineCap::square, {6.5f, 10}, false},
        {"round: half the width before the start",
         harness::LineJoin::miter,
         4,
         harness::LineCap::round,
         {7.5f, 10},
         true},
        {"round: not the square's corner",
         harness::LineJoin::miter,
         4,
         harness::LineCap::round,
         {7.4f, 12.6f},
         false},
    };
    const GridBounds bounds{0, 40, 40, 0};
    for (const Case& c : cases) {
        harness::ArtStyle style = stroked(kBlack, 6);
        style.strokeStyle.join = c.join;
        style.strokeStyle.miterLimit = c.miterLimit;
        style.strokeStyle.cap = c.cap;
        const ArtHandle art = addShape({{10, 10}, {30, 10}, {30, 30}}, false, style);
        const harness::RasterArt& raster = *render({art}, bounds, kOnePlane, 288, kOverWhite);
        EXPECT_EQ(probe(raster, 0, c.at.x, c.at.y, 4, 0, 40), c.painted ? 0 : 255) << c.reason;
        EXPECT_EQ(probe(raster, 0, 20, 12.5f, 4, 0, 40), 0) << c.reason << ": inside the stroke";
        EXPECT_EQ(probe(raster, 0, 20, 13.5f, 4, 0, 40), 255) << c.reason << ": past its width";
        EXPECT_EQ(probe(raster, 0, 20, 20, 4, 0, 40), 255)
            << c.reason << ": an open stroked path is not filled";
    }
}

TEST_F(ArtworkTest, DashesRunAlongThePathFromTheirOffsetAndTheStrokeLiesOverTheFill) {
    struct Case {
        const char* reason;
        std::vector<double> dashes;
        double offset;
        float x;
        bool painted;
    } cases[] = {
        {"the first dash", {4, 4}, 0, 2, true},
        {"the first gap", {4, 4}, 0, 6, false},
        {"the second dash", {4, 4}, 0, 10, true},
        {"offset 2: the first dash is half gone", {4, 4}, 2, 1, true},
        {"offset 2: its gap comes early", {4, 4}, 2, 4, false},
        {"offset -2: a gap of 2 first", {4, 4}, -2, 1, false},
        {"offset -2: then the dash", {4, 4}, -2, 4, true},
        {"an odd list repeats: 3 on, 1 off, 3 on", {3, 1, 3}, 0, 3.5f, false},
        {"an odd list repeats: then 1 off, 3 on", {3, 1, 3}, 0, 7.5f, false},
        {"the repeat's second dash: 1 on", {3, 1, 3}, 0, 10.5f, true},
        {"the repeat's second gap: 3 off", {3, 1, 3}, 0, 12.5f, false},
        {"a negative length: solid", {4, -4}, 0, 6, true},
    };
    const GridBounds bounds{0, 20, 40, 0};
    for (const Case& c : cases) {
        harness::ArtStyle style = stroked(kBlack, 2);
        style.strokeStyle.dashes = c.dashes;
        style.strokeStyle.dashOffset = c.offset;
        const ArtHandle art = addShape({{0, 10}, {40, 10}}, false, style);
        const harness::RasterArt& raster = *render({art}, bounds, kOnePlane, 288, kOverWhite);
        EXPECT_EQ(probe(raster, 0, c.x, 10, 4, 0, 20), c.painted ? 0 : 255) << c.reason;
    }

    // Dashes of length 0 with round caps: dots of the width every 4 units.
    for (harness::LineCap cap : {harness::LineCap::round, harness::LineCap::butt}) {
        harness::ArtStyle dotted = stroked(kBlack, 2);
        dotted.strokeStyle.dashes = {0, 4};
        dotted.strokeStyle.cap = cap;
        const ArtHandle art = addShape({{0, 10}, {40, 10}}, false, dotted);
        const harness::RasterArt& raster = *render({art}, bounds, kOnePlane, 288, kOverWhite);
        const bool round = cap == harness::LineCap::round;
        EXPECT_EQ(probe(raster, 0, 8, 10.5f, 4, 0, 20), round ? 0 : 255) << "on a dot";
        EXPECT_EQ(probe(raster, 0, 7.4f, 10, 4, 0, 20), round ? 0 : 255) << "its left half";
        EXPECT_EQ(probe(raster, 0, 10, 10, 4, 0, 20), 255) << "between dots";
        EXPECT_EQ(probe(raster, 0, 8, 11.5f, 4, 0, 20), 255) << "past the dot's radius";
    }
    // An offset of exactly one dash starts in the gap after it: no dot at the start.
    harness::ArtStyle gapFirst = stroked(kBlack, 2);
    gapFirst.strokeStyle.dashes = {4, 4};
    gapFirst.strokeStyle.dashOffset = 4;
    gapFirst.strokeStyle.cap = harness::LineCap::round;
    const harness::RasterArt& offsetByOne =
        *render({addShape({{0, 10}, {40, 10}}, false, gapFirst)}, bounds, kOnePlane, 288, kOverWhite);
    EXPECT_EQ(probe(offsetByOne, 0, 0.5f, 10, 4, 0, 20), 255) << "an offset of one dash: the gap first";
    EXPECT_EQ(probe(offsetByOne, 0, 6, 10, 4, 0, 20), 0) << "then the dash";

    harness::ArtStyle style = filled(kRed);
    style.stroke = harness::Paint::solidColour(kBlue);
    style.strokeStyle.width = 4;
    const ArtHandle box = addShape(rectangle(10, 5, 30, 15), true, style);
    const harness::RasterArt& raster = *render({box}, bounds, kThreePlanes, 72, kOverWhite);
    EXPECT_EQ(probe(raster, 0, 20.5f, 10.5f, 1, 0, 20), 255) << "the fill inside";
    EXPECT_EQ(probe(raster, 2, 20.5f, 10.5f, 1, 0, 20), 0);
    EXPECT_EQ(probe(raster, 0, 10.5f, 10.5f, 1, 0, 20), 0) << "the stroke over the fill's edge";
    EXPECT_EQ(probe(raster, 2, 10.5f, 10.5f, 1, 0, 20), 255);
    EXPECT_EQ(probe(raster, 2, 8.5f, 10.5f, 1, 0, 20), 255) << "the stroke's outer half";
    EXPECT_EQ(probe(raster, 2, 7.5f, 10.5f, 1, 0, 20), 255) << "not past it: white";
    EXPECT_EQ(probe(raster, 0, 7.5f, 10.5f, 1, 0, 20), 255);
}

TEST_F(ArtworkTest, ADashThroughAClosedPathsStartIsOneDashJoinedThere) {
    // A square from (10, 10) round to (10, 30) and back down to its start,
    // 80 long, stroked 4 wide with butt caps: 6 on, 3 off from offset 3 puts
    // a dash from 2 before the start to 3 past it, which a cap on each side
    // of the start would leave notched at the outer corner (9, 9).
    struct Case {
        const char* reason;
        std::vector<double> dashes;
        double offset;
        harness::LineJoin join;
        PathPoint at;
        bool painted;
    } cases[] = {
        {"miter: the corner filled", {6, 3}, 3, harness::LineJoin::miter, {9, 9}, true},
        {"miter: its tip", {6, 3}, 3, harness::LineJoin::miter, {8.2f, 8.2f}, true},
        {"the dash's end before the start", {6, 3}, 3, harness::LineJoin::miter, {9, 11.5f}, true},
        {"not before it", {6, 3}, 3, harness::LineJoin::miter, {9, 12.5f}, false},
        {"the dash past the start", {6, 3}, 3, harness::LineJoin::miter, {12.5f, 9}, true},
        {"not past it", {6, 3}, 3, harness::LineJoin::miter, {13.5f, 9}, false},
        {"round: the arc", {6, 3}, 3, harness::LineJoin::round, {8.9f, 8.9f}, true},
        {"round: not the miter's tip", {6, 3}, 3, harness::LineJoin::round, {8.2f, 8.2f}, false},
        {"bevel: not past the line across the corner",
         {6, 3},
         3,
         harness::LineJoin::bevel,
         {8.7f, 8.7f},
         false},
        {"off at the end: the first dash starts with its cap",
         {6, 3},
         0,
         harness::LineJoin::miter,
         {9, 9},
         false},
        {"off at the end: the first dash itself", {6, 3}, 0, harness::LineJoin::miter, {11, 9}, true},
        {"off at the start: the last dash ends with its cap",
         {6, 3},
         7,
         harness::LineJoin::miter,
         {9, 9},
         false},
        {"off at the start: the last dash itself", {6, 3}, 7, harness::LineJoin::miter, {9, 11}, true},
        {"a dash longer than the path: closed, joined at the start",
         {100, 1},
         0,
         harness::LineJoin::miter,
         {9, 9},
         true},
        {"and the inside stays open", {100, 1}, 0, harness::LineJoin::miter, {20, 20}, false},
    };
    const GridBounds bounds{0, 40, 40, 0};
    for (const Case& c : cases) {
        harness::ArtStyle style = stroked(kBlack, 4);
        style.strokeStyle.join = c.join;
        style.strokeStyle.miterLimit = 4;
        style.strokeStyle.dashes = c.dashes;
        style.strokeStyle.dashOffset = c.offset;
        const ArtHandle art = addShape(rectangle(10, 10, 30, 30), true, style);
        const harness::RasterArt& raster = *render({art}, bounds, kOnePlane, 288, kOverWhite);
        EXPECT_EQ(probe(raster, 0, c.at.x, c.at.y, 4, 0, 40), c.painted ? 0 : 255) << c.reason;
    }
}

TEST_F(ArtworkTest, AGradientsColourFollowsItsStopsItsSpreadAndItsUnits) {
    // 100 units, a pixel each; pixel x's centre is at x + 0.5.
    harness::Gradient ramp;
    ramp.units = harness::GradientUnits::userSpace;
    ramp.x1 = 0;
    ramp.x2 = 100;
    ramp.stops = {stop(0, kBlack), stop(1, kWhite)};
    harness::Gradient three = ramp;
    three.stops = {stop(0, kRed), stop(0.5, {0, 255, 0}), stop(1, kBlue)};
    harness::Gradient middle = ramp;  // offsets 0 ... 1 between x = 40 and x = 60
    middle.x1 = 40;
    middle.x2 = 60;
    harness::Gradient reflect = middle;
    reflect.spread = harness::GradientSpread::reflect;
    harness::Gradient repeat = middle;
    repeat.spread = harness::GradientSpread::repeat;
    harness::Gradient unit = ramp;  // the box's own width, 20 ... 80
    unit.units = harness::GradientUnits::boundingBox;
    unit.x1 = 0;
    unit.x2 = 1;
    harness::Gradient turned = ramp;  // its own transform: x' = 2 x
    turned.x2 = 50;
    turned.transform = harness::Affine{2, 0, 0, 2, 0, 0};
    harness::Gradient fading = ramp;
    fading.stops = {stop(0, kBlack, 1), stop(1, kBlack, 0)};
    harness::Gradient fadingHue = ramp;  // red to a transparent blue
    fadingHue.stops = {stop(0, kRed, 1), stop(1, kBlue, 0)};
    harness::Gradient radial;
    radial.kind = harness::GradientKind::radial;
    radial.units = harness::GradientUnits::userSpace;
    radial.cx = radial.fx = 50;
    radial.cy = radial.fy = 10;
    radial.r = 40;
    radial.stops = {stop(0, kWhite), stop(1, kBlack)};
    harness::Gradient focal = radial;
    focal.fx = 30;
    harness::Gradient single = ramp;
    single.stops = {stop(0.3, kBlue)};
    harness::Gradient none = ramp;
    none.stops.clear();
    harness::Gradient flat = three;  // both ends at one point
    flat.x2 = 0;

    struct Case {
        const char* reason;
        const harness::Gradient& gradient;
        float left, right;  // the painted box
        int32_t column;
        harness::Rgb expected;  // each plane within 1
        bool line = false;      // a horizontal line stroked 20 wide, not a box
    } cases[] = {
        {"ramp: start", ramp, 0, 100, 0, {1, 1, 1}},
        {"ramp: a quarter", ramp, 0, 100, 24, {62, 62, 62}},
        {"ramp: the end", ramp, 0, 100, 99, {253, 253, 253}},
        {"three stops: the middle one", three, 0, 100, 49, {3, 252, 0}},
        {"three stops: half way to it", three, 0, 100, 24, {130, 125, 0}},
        {"pad: before the start, the first stop", middle, 0, 100, 10, {0, 0, 0}},
        {"pad: past the end, the last", middle, 0, 100, 90, {255, 255, 255}},
        {"reflect: 1.525 goes back to 0.475", reflect, 0, 100, 70, {121, 121, 121}},
        {"reflect: -1.475 mirrored about 0 and then 1 is 0.525", reflect, 0, 100, 10, {134, 134, 134}},
        {"repeat: 1.525 is 0.525", repeat, 0, 100, 70, {134, 134, 134}},
        {"repeat: -0.975 is 0.025", repeat, 0, 100, 20, {6, 6, 6}},
        {"bounding box: the middle of the box", unit, 20, 80, 49, {125, 125, 125}},
        {"own transform: 50 units stretched to 100", turned, 0, 100, 49, {126, 126, 126}},
        {"stop opacity: black at 0.505 over white", fading, 0, 100, 49, {126, 126, 126}},
        // Colour and opacity each interpolated straight: half way to blue at
        // 0.505 (premultiplied, the transparent stop would add no blue and
        // leave red at 0.505, {255, 126, 126}).
        {"stops of different opacities: the colours mix straight", fadingHue, 0, 100, 49, {191, 126, 190}},
        {"radial: 0.7 from the centre, the first stop", radial, 0, 100, 50, {251, 251, 251}},
        {"radial: near the circle, the last", radial, 0, 100, 89, {3, 3, 3}},
        {"radial: past it, padded", radial, 0, 100, 95, {0, 0, 0}},
        {"focal point: the first stop there", focal, 0, 100, 30, {253, 253, 253}},
        {"focal point: half way from it to the circle on the near side", focal, 0, 100, 19, {121, 121, 121}},
        {"focal point: the centre, a third of the way to the far side", focal, 0, 100, 50, {168, 168, 168}},
        {"one stop: its colour everywhere", single, 0, 100, 5, {0, 0, 255}},
        {"no stop: nothing painted", none, 0, 100, 50, {255, 255, 255}},
        {"an axis of no length: the last stop", flat, 0, 100, 50, {0, 0, 255}},
        {"bounding-box units on a line of no height (stroked): nothing",
         unit,
         20,
         80,
         49,
         {255, 255, 255},
         true},
    };
    const GridBounds bounds{0, 20, 100, 0};
    for (const Case& c : cases) {
        harness::ArtStyle style;
        style.fill = gradientPaint(c.gradient);
        if (c.line) {
            style = harness::ArtStyle{};
            style.stroke = gradientPaint(c.gradient);
            style.strokeStyle.width = 20;
        }
        const ArtHandle art = c.line ? addShape({{c.left, 10}, {c.right, 10}}, false, style)
                                     : addShape(rectangle(c.left, 0, c.right, 20), true, style);
        const harness::RasterArt& colour = *render({art}, bounds, kThreePlanes, 72, kOverWhite);
        const harness::RasterArt& gray = *render({art}, bounds, kOnePlane, 72, kOverWhite);
        const uint8_t expected[] = {c.expected.red, c.expected.green, c.expected.blue};
        for (int plane = 0; plane < 3; ++plane) {
            EXPECT_NEAR(pixelAt(colour, plane, c.column, 10), expected[plane], 1)
                << c.reason << ", plane " << plane;
        }
        const harness::Rgb seen{static_cast<uint8_t>(pixelAt(colour, 0, c.column, 10)),
                                static_cast<uint8_t>(pixelAt(colour, 1, c.column, 10)),
                                static_cast<uint8_t>(pixelAt(colour, 2, c.column, 10))};
        EXPECT_NEAR(pixelAt(gray, 0, c.column, 10), harness::grayOf(seen), 1)
            << c.reason << ": the gray plane takes the luma of the colour";
    }
}

TEST_F(ArtworkTest, AClipShowsItsGroupOnlyInsideItsAreaUnderItsOwnFillRule) {
    struct Case {
        const char* reason;
        harness::FillRule rule;
        PathPoint at;
        bool shows;
    } cases[] = {
        {"inside the clip", harness::FillRule::nonZero, {8.5f, 20.5f}, true},
        {"outside the clip: background", harness::FillRule::nonZero, {2.5f, 20.5f}, false},
        {"the clip's hole wound twice, non-zero: shows", harness::FillRule::nonZero, {20.5f, 20.5f}, true},
        {"the clip's hole, even-odd: background", harness::FillRule::evenOdd, {20.5f, 20.5f}, false},
    };
    const GridBounds bounds{0, 40, 40, 0};
    for (const Case& c : cases) {
        harness::ArtStyle clipStyle;  // no paint: a clip's paint plays no part
        clipStyle.fillRule = c.rule;
        const ArtHandle clip = document.addCompoundPath(
            {addShape(rectangle(5, 5, 35, 35), true, {}), addShape(rectangle(15, 15, 25, 25), true, {})},
            clipStyle);
        const ArtHandle group = addGroup({addShape(rectangle(0, 0, 40, 40), true, filled(kBlack))}, 1, clip);
        const harness::RasterArt& raster = *render({group}, bounds, kOnePlane, 72, kOverWhite);
        EXPECT_EQ(probe(raster, 0, c.at.x, c.at.y, 1, 0, 40), c.shows ? 0 : 255) << c.reason;
    }

    // Clips nest: a group clipped to the left half inside one clipped to the bottom half.
    const ArtHandle inner = addGroup({addShape(rectangle(0, 0, 40, 40), true, filled(kBlack))}, 1,
                                     addShape(rectangle(0, 0, 20, 40), true, {}));
    const ArtHandle outer = addGroup({inner}, 1, addShape(rectangle(0, 0, 40, 20), true, {}));
    const harness::RasterArt& raster = *render({outer}, bounds, kOnePlane, 72, kOverWhite);
    EXPECT_EQ(probe(raster, 0, 10.5f, 10.5f, 1, 0, 40), 0) << "inside both";
    EXPECT_EQ(probe(raster, 0, 30.5f, 10.5f, 1, 0, 40), 255) << "outside the inner";
    EXPECT_EQ(probe(raster, 0, 10.5f, 30.5f, 1, 0, 40), 255) << "outside the outer";
}

TEST_F(ArtworkTest, ContentMeetingARotatedClipsEdgeKeepsTheCoverageOfTheirIntersection) {
    // Rectangles turned by 30 degrees about (20, 20): the content and the clip
    // share edges, so a pixel half covered by both is half covered by what
    // shows, not a quarter.
    auto turned = [](float left, float bottom, float right, float top) {
        const double c = std::sqrt(3.0) / 2, s = 0.5;  // 30 degrees
        std::vector<PathPoint> points;
        for (const PathPoint& p : rectangle(left, bottom, right, top)) {
            const double x = p.x - 20.0, y = p.y - 20.0;
            points.push_back(
                {static_cast<float>(20.0 + c * x - s * y), static_cast<float>(20.0 + s * x + c * y)});
        }
        return points;
    };
    auto covered = [&](const harness::RasterArt& raster) {
        double sum = 0;
        for (uint8_t byte : raster.planes[0]) sum += (255 - byte) / 255.0;
        return sum;
    };
    const GridBounds bounds{0, 40, 40, 0};
    const double area = 12 * 8 * 4;  // 12 x 8 units at 2 pixels a unit
    struct Case {
        const char* reason;
        std::vector<PathPoint> content, clip;
        double expected;
    } cases[] = {
        {"the clip is the content's own outline", turned(14, 16, 26, 24), turned(14, 16, 26, 24), area},
        {"the clip is the content's left half: edges shared and crossed", turned(14, 16, 26, 24),
         turned(14, 10, 20, 30), area / 2},
        {"the content lies beside the clip: nothing shows", turned(20, 16, 26, 24), turned(14, 16, 20, 24),
         0},
    };
    for (const Case& c : cases) {
        const ArtHandle group =
            addGroup({addShape(c.content, true, filled(kBlack))}, 1, addShape(c.clip, true, {}));
        const harness::RasterArt& raster = *render({group}, bounds, kOnePlane, 144, kOverWhite);
        EXPECT_NEAR(covered(raster), c.expected, 1.0) << c.reason;
    }
}

TEST_F(ArtworkTest, AMaskShowsItsGroupByItsLuminanceTimesItsAlpha) {
    // A red box under a mask of boxes: white, black, half gray, white at half
    // alpha, then pure red, green and blue, which show by their luminance
    // weights (0.2125, 0.7154, 0.0721); none at the right.
    const ArtHandle mask = addGroup({addShape(rectangle(0, 0, 10, 10), true, filled(kWhite)),
                                     addShape(rectangle(10, 0, 20, 10), true, filled(kBlack)),
                                     addShape(rectangle(20, 0, 30, 10), true, filled({128, 128, 128})),
                                     addShape(rectangle(30, 0, 40, 10), true, filled(kWhite, 0.5)),
                                     addShape(rectangle(40, 0, 50, 10), true, filled(kRed)),
                                     addShape(rectangle(50, 0, 60, 10), true, filled({0, 255, 0})),
                                     addShape(rectangle(60, 0, 70, 10), true, filled(kBlue))});
    const ArtHandle group =
        addGroup({addShape(rectangle(0, 0, 80, 10), true, filled(kRed))}, 1, nullptr, mask);
    const GridBounds bounds{0, 10, 80, 0};
    const harness::RasterArt& raster = *render({group}, bounds, kThreePlanes, 72, kOverWhite);
    struct Case {
        const char* reason;
        float x;
        int green;  // red over white at the mask's value: 255 where hidden, 0 where shown
    } cases[] = {
        {"white shows", 5.5f, 0},
        {"black hides", 15.5f, 255},
        {"half gray, half", 25.5f, 127},
        {"white at half alpha, half", 35.5f, 127},
        {"red shows at its weight, 54 of 255", 45.5f, 255 - 54},
        {"green at 182", 55.5f, 255 - 182},
        {"blue at 18", 65.5f, 255 - 18},
        {"no mask art: hidden", 75.5f, 255},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(probe(raster, 0, c.x, 5, 1, 0, 10), 255) << c.reason;
        EXPECT_NEAR(probe(raster, 1, c.x, 5, 1, 0, 10), c.green, 1) << c.reason;
    }
}

TEST_F(ArtworkTest, AGroupsOpacityAppliesToItsLayerAsAWhole) {
    // A red box and a blue box overlapping at 10 ... 20: in a group at 0.5 the
    // overlap is blue at half; each box at 0.5 on its own lets red through.
    const GridBounds bounds{0, 10, 30, 0};
    const ArtHandle group = addGroup({addShape(rectangle(0, 0, 20, 10), true, filled(kRed)),
                                      addShape(rectangle(10, 0, 30, 10), true, filled(kBlue))},
                                     0.5);
    const harness::RasterArt& layered = *render({group}, bounds, kThreePlanes, 72, kOverWhite);
    const harness::ArtList apart{addShape(rectangle(0, 0, 20, 10), true, filled(kRed, 0.5)),
                                 addShape(rectangle(10, 0, 30, 10), true, filled(kBlue, 0.5))};
    const harness::RasterArt& each = *render(apart, bounds, kThreePlanes, 72, kOverWhite);
    for (int plane = 0; plane < 3; ++plane) {
        EXPECT_EQ(pixelAt(layered, plane, 15, 5), pixelAt(layered, plane, 25, 5))
            << "the overlap is the blue box's colour, plane " << plane;
    }
    EXPECT_EQ(pixelAt(layered, 0, 15, 5), 127);
    EXPECT_EQ(pixelAt(layered, 2, 15, 5), 255);
    EXPECT_EQ(pixelAt(layered, 1, 5, 5), 127) << "the red box alone at half";
    EXPECT_EQ(pixelAt(each, 2, 25, 5), 255);
    EXPECT_EQ(pixelAt(each, 2, 15, 5), 191) << "two boxes at half each: red shows through the overlap";

    const ArtHandle hidden = addGroup({addShape(rectangle(0, 0, 30, 10), true, filled(kBlack))}, 0);
    const harness::RasterArt& none = *render({hidden}, bounds, kOnePlane, 72, kOverWhite);
    EXPECT_EQ(pixelAt(none, 0, 15, 5), 255) << "a group of opacity 0 draws nothing";
}

TEST_F(ArtworkTest, AnythingDrawnAtAllLeavesTheTwoBackgroundsAtMost253Apart) {
    // Each case is drawn alone over white and over black; the pixel probed
    // is one it touches (or, for the last rows, one it leaves alone).
    harness::Gradient faint;
    faint.units = harness::GradientUnits::userSpace;
    faint.x2 = 10;
    faint.stops = {stop(0, kBlack, 0.001), stop(1, kBlack, 0.001)};
    struct Case {
        const char* reason;
        std::function<ArtHandle()> make;
        bool touched;
    } cases[] = {
        {"an opaque sliver of 1/256 of a pixel",
         [&] { return addShape(rectangle(5, 0, 5 + 1.0f / 256, 10), true, filled(kBlack)); }, true},
        {"paint at opacity 0.002 (an alpha of 1/2 of a level)",
         [&] { return addShape(rectangle(0, 0, 10, 10), true, filled(kBlack, 0.002)); }, true},
        {"white paint at opacity 0.01",
         [&] { return addShape(rectangle(0, 0, 10, 10), true, filled(kWhite, 0.01)); }, true},
        {"a faint paint on a sliver",
         [&] { return addShape(rectangle(5, 0, 5.01f, 10), true, filled(kBlack, 0.01)); }, true},
        {"a gradient of opacity 0.001",
         [&] {
             harness::ArtStyle style;
             style.fill = gradientPaint(faint);
             return addShape(rectangle(0, 0, 10, 10), true, style);
         },
         true},
        {"a hairline stroke",
         [&] {
             return addShape({{0, 4.5f}, {10, 4.5f}}, false, stroked(kBlack, 0.01));
         },
         true},
        {"a group at opacity 0.002 over a sliver",
         [&] { return addGroup({addShape(rectangle(5, 0, 5.01f, 10), true, filled(kBlack))}, 0.002); }, true},
        {"a clip's anti-aliased edge",
         [&] {
             return addGroup({addShape(rectangle(0, 0, 10, 10), true, filled(kBlack))}, 1,
                             addShape(rectangle(0, 0, 5.01f, 10), true, {}));
         },
         true},
        {"a mask of luminance 1/255",
         [&] {
             return addGroup({addShape(rectangle(0, 0, 10, 10), true, filled(kBlack))}, 1, nullptr,
                             addShape(rectangle(0, 0, 10, 10), true, filled({1, 1, 1})));
         },
         true},
        {"paint at opacity 0 touches nothing",
         [&] { return addShape(rectangle(0, 0, 10, 10), true, filled(kBlack, 0)); }, false},
        {"a fill of no paint touches nothing",
         [&] { return addShape(rectangle(0, 0, 10, 10), true, harness::ArtStyle{}); }, false},
        {"clipped away: nothing",
         [&] {
             return addGroup({addShape(rectangle(0, 0, 10, 10), true, filled(kBlack))}, 1,
                             addShape(rectangle(0, 0, 4, 10), true, {}));
         },
         false},
        {"masked by black: nothing",
         [&] {
             return addGroup({addShape(rectangle(0, 0, 10, 10), true, filled(kBlack))}, 1, nullptr,
                             addShape(rectangle(0, 0, 10, 10), true, filled(kBlack)));
         },
         false},
    };
    const GridBounds bounds{0, 10, 10, 0};
    for (const Case& c : cases) {
        const ArtHandle art = c.make();
        for (int32_t kind : {kOnePlane, kThreePlanes}) {
            const harness::RasterArt& white = *render({art}, bounds, kind, 72, kOverWhite);
            const harness::RasterArt& black = *render({art}, bounds, kind, 72, kOverBlack);
            const int difference = pixelAt(white, 0, 5, 5) - pixelAt(black, 0, 5, 5);
            if (c.touched) {
                EXPECT_LE(difference, 253) << c.reason << ", kind " << kind;
            } else {
                EXPECT_EQ(difference, 255) << c.reason << ", kind " << kind;
            }
        }
    }
}

TEST_F(ArtworkTest, LayersCountAgainstTheRasterByteLimitAndARefusedRenderingMakesNothing) {
    // 100 x 100 gray: the plane takes 10 000 bytes, a group's layer 20 000
    // more over the box its art reaches (here all of it), a clip 10 000
    // unless it is one convex polygon, which cuts the geometry instead.
    const GridBounds bounds{0, 100, 100, 0};
    const ArtHandle plain = addShape(rectangle(0, 0, 100, 100), true, filled(kBlack));
    const ArtHandle faded = addGroup({addShape(rectangle(0, 0, 100, 100), true, filled(kBlack))}, 0.5);
    const ArtHandle halves = document.addCompoundPath(
        {addShape(rectangle(0, 0, 50, 100), true, {}), addShape(rectangle(50, 0, 100, 100), true, {})}, {});
    const ArtHandle clipped =
        addGroup({addShape(rectangle(0, 0, 100, 100), true, filled(kBlack))}, 0.5, halves);
    const ArtHandle cut = addGroup({addShape(rectangle(0, 0, 100, 100), true, filled(kBlack))}, 0.5,
                                   addShape(rectangle(0, 0, 100, 100), true, {}));
    struct Case {
        const char* reason;
        ArtHandle art;
        std::size_t limit;
        ResultCode code;
    } cases[] = {
        {"no layer: the plane fits", plain, 10000, 0},
        {"a layer past the limit", faded, 29999, kNoMemory},
        {"a layer within it", faded, 30000, 0},
        {"a layer and a clip past it", clipped, 39999, kNoMemory},
        {"a layer and a clip within it", clipped, 40000, 0},
        {"a convex clip takes no layer", cut, 30000, 0},
    };
    const RasterizeSettings given = settings(kOnePlane, 72, kOverWhite);
    for (const Case& c : cases) {
        document.setRasterByteLimit(c.limit, kNoMemory);
        const ArtSetHandle set = setOf({c.art});
        const std::size_t arts = document.artCount();
        ArtHandle raster = nullptr;
        EXPECT_EQ(rasterize.rasterizeArtSet(set, &given, &bounds, 5, nullptr, &raster, 0), c.code)
            << c.reason;
        EXPECT_EQ(raster == nullptr, c.code != 0) << c.reason;
        EXPECT_EQ(document.artCount(), arts + (c.code == 0 ? 1 : 0)) << c.reason;
    }
    document.clearRasterByteLimit();
}

TEST_F(ArtworkTest, RandomArtworkLeavesNoPixel254ApartAndPaintsOnlyInsideItsBounds) {
    // Scenes of random curves, compound paths, strokes, gradients and groups
    // with opacity, clips and masks; the generator's raw words make the same
    // scenes on every platform. Rendered over white and over black inside
    // bounds 8 units wider than the set's on each side, every pixel is
    // either background (255 apart) or painted (253 apart at most), and a
    // painted pixel lies within the set's visible bounds, one pixel wider.
    std::mt19937 words(20261224);
    auto uniform = [&](double low, double high) {
        return low + (high - low) * (static_cast<double>(words()) / 4294967296.0);
    };
    auto pick = [&](int n) { return static_cast<int>(words() % static_cast<unsigned>(n)); };
    auto colour = [&] {
        return harness::Rgb{static_cast<uint8_t>(words()), static_cast<uint8_t>(words()),
                            static_cast<uint8_t>(words())};
    };
    auto paint = [&]() {
        harness::Paint made;
        switch (pick(3)) {
        case 0: return made;
        case 1: {
            const harness::Rgb solid = colour();
            return harness::Paint::solidColour(solid, pick(2) ? 1.0 : uniform(0, 1));
        }
        default: break;
        }
        harness::Gradient gradient;
        gradient.kind = pick(2) ? harness::GradientKind::linear : harness::GradientKind::radial;
        gradient.spread = static_cast<harness::GradientSpread>(pick(3));
        gradient.fx = uniform(0, 1);
        for (int k = 0; k < 3; ++k) {
            const harness::Rgb at = colour();
            const double where = k == 0 ? 0.0 : k == 2 ? 1.0 : uniform(0, 1);
            gradient.stops.push_back(stop(where, at, uniform(0, 1)));
        }
        return gradientPaint(gradient);
    };
    auto path = [&](const harness::ArtStyle& style) {
        std::vector<PathSegment> segments;
        for (int k = 0, n = 1 + pick(5); k < n; ++k) {
            const PathPoint at{static_cast<float>(uniform(0, 40)), static_cast<float>(uniform(0, 40))};
            const PathPoint in{at.x + static_cast<float>(uniform(-15, 15)),
                               at.y + static_cast<float>(uniform(-15, 15))};
            const PathPoint out{2 * at.x - in.x, 2 * at.y - in.y};
            segments.push_back(pick(3) ? PathSegment{at, in, out, 0} : harness::cornerAnchor(at));
        }
        return document.addPath(std::move(segments), pick(2) == 0, style);
    };
    auto style = [&] {
        harness::ArtStyle made;
        made.fill = paint();
        made.fillRule = pick(2) ? harness::FillRule::nonZero : harness::FillRule::evenOdd;
        made.stroke = paint();
        made.strokeStyle.width = uniform(0, 4);
        made.strokeStyle.join = static_cast<harness::LineJoin>(pick(3));
        made.strokeStyle.miterLimit = uniform(1, 10);
        made.strokeStyle.cap = static_cast<harness::LineCap>(pick(3));
        if (pick(3) == 0) made.strokeStyle.dashes = {uniform(0, 5), uniform(0, 5)};
        made.strokeStyle.dashOffset = uniform(-5, 5);
        return made;
    };
    std::function<ArtHandle(int)> artAt = [&](int depth) -> ArtHandle {
        const int kind = depth > 2 ? pick(2) : pick(3);
        if (kind == 0) return path(style());
        if (kind == 1) {
            const harness::ArtStyle shared = style();
            return document.addCompoundPath({path({}), path({}), path({})}, shared);
        }
        std::vector<ArtHandle> children;
        for (int k = 0, n = 1 + pick(3); k < n; ++k) children.push_back(artAt(depth + 1));
        const double opacity = pick(2) ? 1.0 : uniform(0, 1);
        const ArtHandle clip = pick(2) ? artAt(depth + 1) : nullptr;
        const ArtHandle mask = pick(3) == 0 ? artAt(depth + 1) : nullptr;
        return addGroup(children, opacity, clip, mask);
    };
    for (int scene = 0; scene < 150; ++scene) {
        harness::ArtList arts;
        for (int k = 0, n = 1 + pick(4); k < n; ++k) arts.push_back(artAt(0));
        GridBounds shown{};
        if (rasterize.readArtSetBounds(setOf(arts), &shown, 0) != 0) continue;
        const GridBounds bounds{shown.left - 8, shown.top + 8, shown.right + 8, shown.bottom - 8};
        const float dotsPerInch = std::array<float, 4>{36, 72, 216, 1440}[pick(4)];
        const harness::RasterArt& white = *render(arts, bounds, kOnePlane, dotsPerInch, kOverWhite);
        const harness::RasterArt& black = *render(arts, bounds, kOnePlane, dotsPerInch, kOverBlack);
        const double scale = dotsPerInch / 72.0;
        int wrong = 0;
        int outside = 0;
        for (int32_t r = 0; r < white.height(); ++r) {
            for (int32_t x = 0; x < white.width(); ++x) {
                const int difference = pixelAt(white, 0, x, r) - pixelAt(black, 0, x, r);
                wrong += difference == 254 || difference < 0;
                if (difference == 255) continue;
                const double left = bounds.left + x / scale;
                const double top = bounds.top - r / scale;
                const double pixel = 1 / scale;
                outside += left + pixel < shown.left - pixel || left > shown.right + pixel ||
                           top - pixel > shown.top + pixel || top < shown.bottom - pixel;
            }
        }
        EXPECT_EQ(wrong, 0) << "scene " << scene << ": pixels 254 apart or reversed";
        EXPECT_EQ(outside, 0) << "scene " << scene << ": painted pixels outside the bounds";
    }
}
