// The SVG reader's artwork as the document holds it: compound paths and
// their fill rules, paints and strokes, gradients placed in document units,
// opacity folded or grouped, clips, masks, references, the canvas, the
// limits and the warnings of what is not drawn.
#include "ReadSvg.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

namespace {

using harness::PaintKind;

}  // namespace

TEST(SvgArtwork, APathOfSeveralSubpathsIsOneCompoundPathUnderItsFillRule) {
    const Svg svg(
        "<path fill-rule='evenodd' d='M0 0h10v10h-10z M2 2h6v6h-6z'/>"
        "<path d='M20 0h10v10z'/>");
    ASSERT_EQ(svg.scene.paths.size(), 3u) << "every subpath is a path of the scene";
    ASSERT_EQ(svg.scene.artwork.size(), 2u);
    const harness::CompoundPathArt* ring = svg.document.compoundPathArt(svg.art(0));
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->paths, (std::vector<ArtHandle>{svg.scene.paths[0].art, svg.scene.paths[1].art}));
    EXPECT_EQ(ring->style.fillRule, harness::FillRule::evenOdd);
    EXPECT_EQ(ring->style.fill.kind, PaintKind::solid);
    EXPECT_EQ(svg.art(1), svg.scene.paths[2].art) << "one subpath stays a plain path";
    EXPECT_EQ(svg.style(std::size_t{1}).fillRule, harness::FillRule::nonZero);
}

TEST(SvgArtwork, PathsThatPaintNothingAreListedButNotArtwork) {
    struct Case {
        const char* body;
        const char* why;
    };
    const Case cases[] = {
        {"<rect width='5' height='5' fill='none'/>", "no fill and no stroke"},
        {"<rect width='5' height='5' display='none'/>", "display none"},
        {"<g style='display:none'><rect width='5' height='5'/></g>", "inside a group of display none"},
        {"<rect width='5' height='5' opacity='0'/>", "no opacity"},
        {"<g opacity='0'><rect width='5' height='5'/></g>", "inside a group of no opacity"},
        {"<rect width='5' height='5' visibility='hidden'/>", "hidden"},
        {"<rect width='5' height='5' fill-opacity='0'/>", "a fill of no opacity"},
        {"<clipPath id='c'/><rect width='5' height='5' clip-path='url(#c)'/>", "clipped by an empty clip"},
    };
    for (const Case& c : cases) {
        const Svg svg(c.body);
        ASSERT_EQ(svg.scene.paths.size(), 1u) << c.why;
        EXPECT_FALSE(svg.scene.paths[0].paints) << c.why;
        EXPECT_TRUE(svg.scene.artwork.empty()) << c.why;
    }
    const Svg shown("<g visibility='hidden'><rect width='5' height='5' visibility='visible'/></g>");
    EXPECT_TRUE(shown.scene.paths[0].paints) << "visible inside hidden shows";
    const Svg stroked("<line x2='5' stroke='red'/>");
    EXPECT_TRUE(stroked.scene.paths[0].paints) << "a stroke alone paints";
}

TEST(SvgArtwork, StrokesTakeEveryPropertyAndScaleWithTheTransform) {
    const Svg svg(
        "<g transform='rotate(30) scale(4)'><path d='M0 0L5 0' stroke='#010203' stroke-width='1.5' "
        "stroke-linejoin='round' stroke-linecap='square' stroke-miterlimit='7' "
        "stroke-dasharray='1 2 3' stroke-dashoffset='0.5' stroke-opacity='0.25'/></g>");
    const harness::ArtStyle& s = svg.style(std::size_t{0});
    ASSERT_EQ(s.stroke.kind, PaintKind::solid);
    EXPECT_EQ(s.stroke.colour.blue, 3);
    EXPECT_DOUBLE_EQ(s.stroke.opacity, 0.25);
    // A rotation and a uniform scale of 4: a round pen, lengths times 4.
    EXPECT_FALSE(s.strokeStyle.pen);
    EXPECT_DOUBLE_EQ(s.strokeStyle.width, 6);
    EXPECT_EQ(s.strokeStyle.join, harness::LineJoin::round);
    EXPECT_EQ(s.strokeStyle.cap, harness::LineCap::square);
    EXPECT_DOUBLE_EQ(s.strokeStyle.miterLimit, 7);
    EXPECT_EQ(s.strokeStyle.dashes, (std::vector<double>{4, 8, 12, 4, 8, 12})) << "odd lists repeat";
    EXPECT_DOUBLE_EQ(s.strokeStyle.dashOffset, 2);

    // Stretched more one way than the other, the stroke keeps its user-space
    // lengths and takes the transform's linear part as its pen (y flipped
    // into the document's y up).
    const Svg stretched(
        "<g transform='scale(2 8)'><path d='M0 0L5 0' stroke='red' stroke-width='1.5' "
        "stroke-dasharray='1 2' stroke-dashoffset='0.5'/></g>");
    const harness::StrokeStyle& pen = stretched.style(std::size_t{0}).strokeStyle;
    ASSERT_TRUE(pen.pen);
    EXPECT_DOUBLE_EQ(pen.width, 1.5);
    EXPECT_EQ(pen.dashes, (std::vector<double>{1, 2}));
    EXPECT_DOUBLE_EQ(pen.dashOffset, 0.5);
    const auto [a, b, c, d] = *pen.pen;
    EXPECT_DOUBLE_EQ(a, 2);
    EXPECT_DOUBLE_EQ(b, 0);
    EXPECT_DOUBLE_EQ(c, 0);
    EXPECT_DOUBLE_EQ(d, -8);

    struct Case {
        const char* attributes;
        std::vector<double> dashes;
        const char* why;
    };
    const Case cases[] = {
        {"stroke-dasharray='none'", {}, "none"},
        {"stroke-dasharray='4,-1'", {}, "a negative length draws solid"},
        {"stroke-dasharray='0 0'", {}, "a sum of zero draws solid"},
        {"stroke-dasharray='10%, 2'", {10, 2}, "a percentage of the viewport's diagonal"},
    };
    for (const Case& c : cases) {
        const Svg one(std::string("<path d='M0 0L5 0' stroke='red' ") + c.attributes + "/>");
        EXPECT_EQ(one.style(std::size_t{0}).strokeStyle.dashes, c.dashes) << c.why;
    }
    EXPECT_TRUE(Svg("<path d='M0 0L5 0' fill='none' stroke='red' stroke-width='0'/>").scene.artwork.empty())
        << "a stroke of no width paints nothing";
}

TEST(SvgArtwork, OpacityFoldsIntoALonePaintAndGroupsAFillWithAStroke) {
    const Svg svg(
        "<rect width='5' height='5' fill-opacity='0.5' opacity='0.5'/>"
        "<rect width='5' height='5' stroke='red' opacity='0.5'/>"
        "<g opacity='0.25'><rect width='5' height='5'/><rect width='5' height='5'/></g>");
    ASSERT_EQ(svg.scene.artwork.size(), 3u);
    EXPECT_DOUBLE_EQ(svg.style(std::size_t{0}).fill.opacity, 0.25) << "fill-opacity times opacity";
    EXPECT_DOUBLE_EQ(svg.group(1).opacity, 0.5);
    EXPECT_EQ(svg.group(1).children.size(), 1u);
    EXPECT_DOUBLE_EQ(svg.style(svg.group(1).children[0]).fill.opacity, 1);
    EXPECT_DOUBLE_EQ(svg.group(2).opacity, 0.25);
    EXPECT_EQ(svg.group(2).children.size(), 2u);

    // Above 1 is 1, below 0 is 0, as a number or a percentage.
    const Svg clamped(
        "<rect width='5' height='5' fill-opacity='0.5' opacity='2'/>"
        "<rect width='5' height='5' fill-opacity='300%'/>"
        "<rect width='5' height='5' stroke='red' stroke-opacity='0.5' opacity='1.5'/>");
    ASSERT_EQ(clamped.scene.artwork.size(), 3u) << "an opacity past 1 groups nothing";
    EXPECT_DOUBLE_EQ(clamped.style(std::size_t{0}).fill.opacity, 0.5) << "opacity 2 is 1";
    EXPECT_DOUBLE_EQ(clamped.style(std::size_t{1}).fill.opacity, 1) << "fill-opacity 300% is 1";
    EXPECT_DOUBLE_EQ(clamped.style(std::size_t{2}).stroke.opacity, 0.5);
    EXPECT_DOUBLE_EQ(clamped.style(std::size_t{2}).fill.opacity, 1);
}

TEST(SvgArtwork, ColoursInEveryFormCarryTheirAlphaIntoThePaint) {
    struct Case {
        const char* fill;
        harness::Rgb rgb;
        double opacity;
    };
    const Case cases[] = {
        {"currentColor", {0, 128, 128}, 1},
        {"#f808", {255, 136, 0}, 136 / 255.0},
        {"#11223380", {17, 34, 51}, 128 / 255.0},
        {"rgba(10, 20, 30, 0.5)", {10, 20, 30}, 0.5},
        {"rgb(10 20 30 / 25%)", {10, 20, 30}, 0.25},
        {"hsl(120, 100%, 25%)", {0, 128, 0}, 1},
        {"hsla(0, 100%, 50%, 0.5)", {255, 0, 0}, 0.5},
        {"RebeccaPurple", {102, 51, 153}, 1},
    };
    for (const Case& c : cases) {
        const Svg svg(std::string("<g color='teal'><rect width='5' height='5' fill='") + c.fill + "'/></g>");
        const harness::Paint& p = svg.style(std::size_t{0}).fill;
        EXPECT_EQ(p.colour.red, c.rgb.red) << c.fill;
        EXPECT_EQ(p.colour.green, c.rgb.green) << c.fill;
        EXPECT_EQ(p.colour.blue, c.rgb.blue) << c.fill;
        EXPECT_NEAR(p.opacity, c.opacity, 1e-9) << c.fill;
    }
    EXPECT_TRUE(Svg("<rect width='5' height='5' fill='transparent'/>").scene.artwork.empty());
}

TEST(SvgArtwork, GradientsInheritThroughHrefAndArePlacedInDocumentUnits) {
    // Bounding-box units under a rotation: the unit square of the rectangle's
    // own box, turned with it, so (0, 0) lands on the turned corner.
    const Svg svg(
        "<linearGradient id='base' spreadMethod='reflect'><stop offset='0.6' stop-color='red'/>"
        "<stop offset='0.2' stop-color='lime' stop-opacity='0.5'/><stop offset='140%' "
        "stop-color='#00f8'/></linearGradient>"
        "<linearGradient id='g' xlink:href='#base' x1='0' y1='0' x2='1' y2='1'/>"
        "<rect x='10' y='20' width='40' height='10' fill='url(#g)' transform='rotate(90)'/>");
    const harness::Paint& p = svg.style(std::size_t{0}).fill;
    ASSERT_EQ(p.kind, PaintKind::gradient);
    const harness::Gradient& g = p.gradient;
    EXPECT_EQ(g.units, harness::GradientUnits::userSpace);
    EXPECT_EQ(g.spread, harness::GradientSpread::reflect) << "inherited";
    EXPECT_DOUBLE_EQ(g.x2, 1);
    ASSERT_EQ(g.stops.size(), 3u) << "inherited";
    EXPECT_DOUBLE_EQ(g.stops[1].offset, 0.6) << "never below the stop before";
    EXPECT_DOUBLE_EQ(g.stops[2].offset, 1) << "clamped";
    EXPECT_DOUBLE_EQ(g.stops[1].opacity, 0.5);
    EXPECT_NEAR(g.stops[2].opacity, 136 / 255.0, 1e-9) << "the colour's alpha";
    // rotate(90) takes (x, y) to (-y, x); the document turns y up over 100.
    const PathPoint origin = g.transform.apply({0, 0}), far = g.transform.apply({1, 1});
    EXPECT_NEAR(origin.x, -20, 1e-4);
    EXPECT_NEAR(origin.y, 100 - 10, 1e-4);
    EXPECT_NEAR(far.x, -30, 1e-4);
    EXPECT_NEAR(far.y, 100 - 50, 1e-4);

    const Svg user(
        "<radialGradient id='r' gradientUnits='userSpaceOnUse' cx='50%' cy='10' r='5' "
        "fx='48' gradientTransform='translate(1 2)'><stop stop-color='red'/>"
        "<stop offset='1' stop-color='blue'/></radialGradient>"
        "<circle r='5' fill='url(#r)'/>");
    const harness::Gradient& r = user.style(std::size_t{0}).fill.gradient;
    EXPECT_EQ(r.kind, harness::GradientKind::radial);
    EXPECT_DOUBLE_EQ(r.cx, 50);
    EXPECT_DOUBLE_EQ(r.fx, 48);
    EXPECT_DOUBLE_EQ(r.fy, 10) << "the focus defaults to the centre";
    const PathPoint centre = r.transform.apply({static_cast<float>(r.cx), static_cast<float>(r.cy)});
    EXPECT_NEAR(centre.x, 51, 1e-4);
    EXPECT_NEAR(centre.y, 100 - 12, 1e-4);

    const Svg one(
        "<linearGradient id='g'><stop stop-color='#123'/></linearGradient>"
        "<rect width='5' height='5' fill='url(#g)'/>");
    EXPECT_EQ(one.style(std::size_t{0}).fill.kind, PaintKind::solid) << "one stop is a flat colour";
    const Svg missing("<rect width='5' height='5' fill='url(#nothing) green'/>");
    EXPECT_EQ(missing.style(std::size_t{0}).fill.colour.green, 128) << "the fallback colour";
}

TEST(SvgArtwork, ClipPathsAndMasksBecomeTheGroupsClipAndMask) {
    const Svg svg(
        "<clipPath id='c' clipPathUnits='objectBoundingBox'>"
        "<rect width='0.5' height='1' clip-rule='evenodd'/></clipPath>"
        "<mask id='m' maskUnits='userSpaceOnUse' x='0' y='0' width='50' height='50'>"
        "<rect width='100' height='100' fill='white'/></mask>"
        "<rect x='20' y='0' width='40' height='10' clip-path='url(#c)' mask='url(#m)'/>");
    ASSERT_EQ(svg.scene.artwork.size(), 1u);
    const harness::GroupArt& g = svg.group(0);
    ASSERT_EQ(g.children.size(), 1u);
    const harness::PathArt* clip = svg.document.pathArt(g.clip);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->style.fillRule, harness::FillRule::evenOdd);
    GridBounds b{};
    ASSERT_EQ(svg.document.readArtBounds(g.clip, &b), 0);
    EXPECT_NEAR(b.left, 20, 1e-4) << "the left half of the rectangle's box";
    EXPECT_NEAR(b.right, 40, 1e-4);
    EXPECT_NEAR(b.top, 100, 1e-4);
    EXPECT_NEAR(b.bottom, 90, 1e-4);
    const harness::GroupArt* mask = svg.document.groupArt(g.mask);
    ASSERT_NE(mask, nullptr) << "the mask's content cut to its region";
    EXPECT_EQ(mask->children.size(), 1u);
    ASSERT_EQ(svg.document.readArtBounds(mask->clip, &b), 0);
    EXPECT_NEAR(b.right, 50, 1e-4);
    EXPECT_NEAR(b.bottom, 50, 1e-4);
    EXPECT_EQ(svg.scene.paths.size(), 1u) << "clip and mask content are no paths of the scene";

    // A mask without a region of its own: the masked rectangle's box (its
    // fill's, the stroke plays no part) grown by a tenth on every side.
    const Svg stroked(
        "<mask id='m'><rect width='100' height='100' fill='white'/></mask>"
        "<rect x='20' y='20' width='40' height='20' stroke='red' stroke-width='10' mask='url(#m)'/>");
    ASSERT_EQ(stroked.scene.artwork.size(), 1u);
    const harness::GroupArt* region = stroked.document.groupArt(stroked.group(0).mask);
    ASSERT_NE(region, nullptr);
    ASSERT_EQ(stroked.document.readArtBounds(region->clip, &b), 0);
    EXPECT_NEAR(b.left, 16, 1e-4) << "20 less a tenth of 40";
    EXPECT_NEAR(b.right, 64, 1e-4);
    EXPECT_NEAR(b.top, 82, 1e-4) << "y 18 from the top of 100";
    EXPECT_NEAR(b.bottom, 58, 1e-4);
}

TEST(SvgArtwork, UseDrawsItsReferenceWhereItSaysAndRefusesCycles) {
    const Svg svg(
        "<defs><rect id='r' width='2' height='2' fill='inherit'/>"
        "<symbol id='s' viewBox='0 0 10 10'><rect width='10' height='10'/></symbol></defs>"
        "<use href='#r' x='10' y='20' fill='red'/>"
        "<use xlink:href='#s' x='50' y='50' width='20' height='20'/>");
    ASSERT_EQ(svg.scene.paths.size(), 2u);
    const harness::PathArt& moved = svg.path(0);
    EXPECT_EQ(moved.style.fill.colour.red, 255) << "the reference inherits from the <use>";
    EXPECT_NEAR(moved.segments[0].anchor.x, 10, 1e-4);
    EXPECT_NEAR(moved.segments[0].anchor.y, 80, 1e-4);
    GridBounds b{};
    ASSERT_EQ(svg.document.readArtBounds(svg.scene.paths[1].art, &b), 0);
    EXPECT_NEAR(b.left, 50, 1e-4) << "the symbol's view box onto the use's viewport";
    EXPECT_NEAR(b.right, 70, 1e-4);
    EXPECT_NEAR(b.top, 50, 1e-4);
    EXPECT_NE(svg.document.groupArt(svg.art(1)), nullptr) << "a symbol's viewport clips";

    for (const char* cycle :
         {"<g id='a'><use href='#a'/></g>", "<g id='a'><use href='#b'/></g><g id='b'><use href='#a'/></g>"}) {
        EXPECT_NE(errorOf(cycle).find("a cycle of references"), std::string::npos) << cycle;
    }
    EXPECT_EQ(count(Svg("<use href='#none'/>").scene.warnings, "reference is missing"), 1);
}

TEST(SvgArtwork, AUseInsideAMaskOrClipDrawsWhatItNamesWhereItHoldsNothingBeingDrawn) {
    // Drawn through a reference is no cycle by itself: only a target that is,
    // or holds, what is being drawn makes one.
    struct Case {
        const char* body;
        bool cycle;
        const char* why;
    };
    const Case cases[] = {
        {"<defs><circle id='c' cx='5' cy='5' r='4' fill='white'/></defs>"
         "<mask id='m'><use href='#c'/></mask><rect width='10' height='10' mask='url(#m)'/>",
         false, "a <use> in a mask names a shape outside it"},
        {"<defs><rect id='r' width='4' height='4'/></defs>"
         "<clipPath id='k'><use href='#r'/></clipPath><rect width='10' height='10' clip-path='url(#k)'/>",
         false, "a <use> in a clip path"},
        {"<defs><g id='g'><rect width='4' height='4'/></g></defs>"
         "<mask id='m'><g><use href='#g'/><use href='#g' x='5'/></g></mask>"
         "<rect width='10' height='10' mask='url(#m)'/>",
         false, "the same target twice in one mask"},
        {"<mask id='m'><use href='#m'/></mask><rect width='10' height='10' mask='url(#m)'/>", true,
         "the target is the mask being drawn"},
        {"<g id='o'><mask id='m'><use href='#o'/></mask><rect width='10' height='10' mask='url(#m)'/></g>",
         true, "the target holds the mask being drawn"},
    };
    for (const Case& c : cases) {
        const std::string error = errorOf(c.body);
        EXPECT_EQ(error.find("a cycle of references") != std::string::npos, c.cycle)
            << c.why << ": " << error;
    }
}

TEST(SvgArtwork, StyleSheetsApplyBySpecificityThenOrderBelowTheStyleAttribute) {
    const Svg svg(
        "<style>rect{fill:#010000} .a{fill:#020000} #i{fill:#030000} .a.b{fill:#040000}"
        " .late{fill:#050000} .late{fill:#060000} circle, .c{fill:#070000}"
        " g rect{fill:#ff0000} .imp{fill:#080000 !important}</style>"
        "<rect width='1' height='1'/><rect class='a' width='1' height='1'/>"
        "<rect class='a' id='i' width='1' height='1'/><rect class='b a' width='1' height='1'/>"
        "<rect class='late' width='1' height='1'/><rect class='c' width='1' height='1'/>"
        "<rect class='a' style='fill:#090000' width='1' height='1'/>"
        "<rect class='imp' style='fill:#0a0000' fill='#0b0000' width='1' height='1'/>");
    const int expected[] = {1, 2, 3, 4, 6, 7, 9, 8};
    ASSERT_EQ(svg.scene.artwork.size(), 8u);
    for (std::size_t k = 0; k < 8; ++k) {
        EXPECT_EQ(svg.style(k).fill.colour.red, expected[k]) << "rect " << k;
    }
    EXPECT_EQ(count(svg.scene.warnings, "selectors other than element, .class and #id"), 1);
}

TEST(SvgArtwork, TheCanvasIsTheViewportWithTheViewBoxMappedAsTheAspectRatioSays) {
    struct Case {
        const char* root;
        float width, height;
        PathPoint corner;  // the view box's (0, 0), in the document
        PathPoint far;     // its (10, 10)
    };
    const Case cases[] = {
        {"width='40' height='20' viewBox='0 0 10 10'", 40, 20, {10, 20}, {30, 0}},
        {"width='40' height='20' viewBox='0 0 10 10' preserveAspectRatio='xMinYMax meet'",
         40,
         20,
         {0, 20},
         {20, 0}},
        {"width='40' height='20' viewBox='0 0 10 10' preserveAspectRatio='xMaxYMin slice'",
         40,
         20,
         {0, 20},
         {40, -20}},
        {"width='40' height='20' viewBox='0 0 10 10' preserveAspectRatio='none'", 40, 20, {0, 20}, {40, 0}},
        {"width='1in' height='36pt' viewBox='0 0 10 10' preserveAspectRatio='none'",
         96,
         48,
         {0, 48},
         {96, 0}},
        {"width='100%' viewBox='-5 5 10 10'", 10, 10, {5, 15}, {15, 5}},
        {"", 300, 150, {0, 150}, {10, 140}},
    };
    for (const Case& c : cases) {
        const Svg svg("<path d='M0 0L10 10'/>", c.root);
        ASSERT_TRUE(svg.scene.canvas.has_value()) << c.root;
        EXPECT_EQ(svg.scene.canvas->left, 0) << c.root;
        EXPECT_EQ(svg.scene.canvas->bottom, 0) << c.root;
        EXPECT_FLOAT_EQ(svg.scene.canvas->right, c.width) << c.root;
        EXPECT_FLOAT_EQ(svg.scene.canvas->top, c.height) << c.root;
        EXPECT_NEAR(svg.path(0).segments[0].anchor.x, c.corner.x, 1e-4) << c.root;
        EXPECT_NEAR(svg.path(0).segments[0].anchor.y, c.corner.y, 1e-4) << c.root;
        EXPECT_NEAR(svg.path(0).segments[1].anchor.x, c.far.x, 1e-4) << c.root;
        EXPECT_NEAR(svg.path(0).segments[1].anchor.y, c.far.y, 1e-4) << c.root;
    }
}

TEST(SvgArtwork, LengthsInEveryUnitAndPercentagesOfTheViewport) {
    struct Case {
        const char* width;
        float expected;
    };
    const Case cases[] = {{"12", 12},     {"12px", 12},  {"3pt", 4},  {"1pc", 16}, {"25.4mm", 96},
                          {"2.54cm", 96}, {"0.5in", 48}, {"1em", 16}, {"50%", 100}};
    for (const Case& c : cases) {
        const Svg svg(std::string("<rect width='") + c.width + "' height='1'/>", "viewBox='0 0 200 50'");
        GridBounds b{};
        ASSERT_EQ(svg.document.readArtBounds(svg.scene.paths[0].art, &b), 0) << c.width;
        EXPECT_NEAR(b.right - b.left, c.expected, 1e-3) << c.width;
    }
}

TEST(SvgArtwork, WhatIsNotDrawnIsWarnedOncePerKindAndThePictureIsStillMade) {
    const Svg svg(
        "<filter id='f'><feImage/></filter>"
        "<rect width='5' height='5' fill='url(#missing)' filter='url(#f)'/>"
        "<rect width='5' height='5' stroke='url(#missing) red' filter='url(#f)'/>"
        "<path d='M0 0L5 5' stroke='red' marker-end='url(#m)'/><path d='M0 0L5 5' marker='url(#m)'/>");
    for (const char* kind :
         {"refers to no gradient or pattern", "<feImage> is not applied", "names no <marker>"}) {
        EXPECT_EQ(count(svg.scene.warnings, kind), 1) << kind;
    }
    EXPECT_EQ(svg.scene.warnings.size(), 3u);
    ASSERT_EQ(svg.scene.artwork.size(), 3u) << "the shapes are drawn";
    EXPECT_EQ(svg.style(std::size_t{1}).stroke.colour.red, 255) << "a missing paint's fallback";
    EXPECT_TRUE(
        Svg("<sodipodi:namedview xmlns:sodipodi='x'/><metadata/><title>t</title>").scene.warnings.empty())
        << "an editor's own elements and metadata say nothing drawn";
}

TEST(SvgArtwork, LimitsAreRefusedWithAMessageBeforeTheyCostMuch) {
    // Far deeper than a recursive walk's stack would take.
    std::string deep;
    for (int k = 0; k < 100000; ++k) deep += "<g>";
    for (int k = 0; k < 100000; ++k) deep += "</g>";
    EXPECT_NE(errorOf(deep).find(
                  "line 1 <g>: elements nested deeper than 256 levels, more than the reader follows"),
              std::string::npos)
        << errorOf(deep);
    // As deep through references, each group drawing the one before.
    std::string chain = "<g id='u0'><rect width='1' height='1'/></g>";
    for (int k = 1; k <= 300; ++k) {
        chain += "<g id='u" + std::to_string(k) + "'><use href='#u" + std::to_string(k - 1) + "'/></g>";
    }
    const std::string throughUse = errorOf("<defs>" + chain + "</defs><use href='#u300'/>");
    EXPECT_NE(throughUse.find(
                  ": elements nested deeper than 256 levels through <use>, more than the reader follows"),
              std::string::npos)
        << throughUse;
    std::string fine;
    for (int k = 0; k < 200; ++k) fine += "<g>";
    fine += "<rect width='1' height='1'/>";
    for (int k = 0; k < 200; ++k) fine += "</g>";
    EXPECT_EQ(Svg(fine).scene.artwork.size(), 1u);

    // A chain of uses each drawing the one before twice grows as 2^n: its
    // copies count against the scene's anchors.
    std::string leaf = "M0 0";
    for (int k = 0; k < 2000; ++k) leaf += "h1";
    std::string doubling = "<path id='u0' d='" + leaf + "'/>";
    for (int k = 1; k <= 30; ++k) {
        doubling += "<g id='u" + std::to_string(k) + "'><use href='#u" + std::to_string(k - 1) +
                    "'/><use href='#u" + std::to_string(k - 1) + "'/></g>";
    }
    EXPECT_NE(errorOf("<defs>" + doubling + "</defs><use href='#u30'/>")
                  .find("anchors than the scene's 1000000 in all"),
              std::string::npos);

    std::string path = "M0 0";
    for (int k = 1; k < 32767; ++k) path += "l1 0";
    EXPECT_EQ(Svg("<path d='" + path + "'/>").path(0).segments.size(), 32767u) << "exactly 32767 is read";
    EXPECT_NE(errorOf("<path d='" + path + "l1 0'/>").find("at most 32767 anchors a subpath"),
              std::string::npos);
    std::string points;
    for (int k = 0; k < 32767; ++k) points += "1 1 ";
    EXPECT_EQ(Svg("<polygon points='" + points + "'/>").path(0).segments.size(), 32767u);
    points += "1 1";
    EXPECT_NE(errorOf("<polyline points='" + points + "'/>").find("32768 points, more than"),
              std::string::npos);

    for (const char* box : {"viewBox='0 0 0 10'", "viewBox='0 0 10 -1'"}) {
        EXPECT_NE(errorOf("", box).find("viewBox: expected a width and a height above 0"), std::string::npos)
            << box;
    }
    EXPECT_NE(errorOf("", "width='0' height='5'").find("width: expected a length above 0"),
              std::string::npos);
}

TEST(SvgArtwork, ManyElementsAndLongFilesNameTheirLines) {
    // The line of an element far down the file, found from the lines' starts.
    // Each rectangle's x is malformed too: past 100000 places of one kind
    // the warning no longer counts them exactly.
    std::string body;
    for (int k = 0; k < 100001; ++k) body += "<rect x='?' width='1' height='1'/>\n";
    body += "<path d='M0 0 L5'/>";
    const Svg svg(body);
    ASSERT_EQ(svg.scene.warnings.size(), 2u);
    EXPECT_NE(svg.scene.warnings[0].find("line 100002 <path> d: expected a number"), std::string::npos)
        << svg.scene.warnings[0];
    EXPECT_EQ(svg.scene.warnings[1],
              "t.svg: line 1 <rect> x: expected a length, got '?'; taken as 0 (and more than 99999 more)");
    EXPECT_EQ(svg.scene.paths.size(), 100002u) << "every rectangle, and the path up to its error";
}

TEST(SvgArtwork, NestedViewportsPlaceTheirContentAndSwitchDrawsItsFirstChoice) {
    const Svg svg(
        "<svg x='10' y='20' width='40' height='20' viewBox='0 0 4 2'>"
        "<rect width='50%' height='1'/></svg>"
        "<switch><foreignObject/><rect x='1' width='1' height='1' systemLanguage='xx'/>"
        "<rect x='2' width='1' height='1'/><rect x='3' width='1' height='1'/></switch>",
        "width='100' height='100'");
    ASSERT_EQ(svg.scene.paths.size(), 2u);
    GridBounds b{};
    ASSERT_EQ(svg.document.readArtBounds(svg.scene.paths[0].art, &b), 0);
    EXPECT_NEAR(b.left, 10, 1e-4) << "percentages of the nested view box";
    EXPECT_NEAR(b.right, 30, 1e-4);
    EXPECT_NEAR(b.top, 80, 1e-4);
    EXPECT_NEAR(b.bottom, 70, 1e-4);
    const harness::GroupArt& cut = svg.group(0);
    ASSERT_EQ(svg.document.readArtBounds(cut.clip, &b), 0);
    EXPECT_NEAR(b.right, 50, 1e-4) << "cut to the nested viewport";
    EXPECT_NEAR(b.bottom, 60, 1e-4);
    EXPECT_NEAR(svg.path(1).segments[0].anchor.x, 2, 1e-4) << "the first child without conditions";
}

TEST(SvgArtwork, AClipOfSeveralShapesKeepsEachRuleAndAClippedClipNestsItsClip) {
    const Svg svg(
        "<clipPath id='band'><rect y='25' width='100' height='30'/></clipPath>"
        "<clipPath id='c' clip-path='url(#band)'><rect width='10' height='10'/>"
        "<path clip-rule='evenodd' d='M0 0h5v5h-5z M1 1h3v3h-3z'/></clipPath>"
        "<rect width='50' height='50' clip-path='url(#c)'/>");
    const harness::GroupArt* clip = svg.document.groupArt(svg.group(0).clip);
    ASSERT_NE(clip, nullptr) << "two shapes: a group of them";
    ASSERT_EQ(clip->children.size(), 2u);
    EXPECT_EQ(svg.style(clip->children[0]).fillRule, harness::FillRule::nonZero);
    EXPECT_EQ(svg.style(clip->children[1]).fillRule, harness::FillRule::evenOdd);
    ASSERT_NE(clip->clip, nullptr) << "the clip path's own clip-path";
    GridBounds b{};
    ASSERT_EQ(svg.document.readArtBounds(clip->clip, &b), 0);
    EXPECT_NEAR(b.top, 75, 1e-4);
    EXPECT_NEAR(b.bottom, 45, 1e-4);
    EXPECT_NE(errorOf("<clipPath id='a' clip-path='url(#a)'><rect width='1' height='1'/></clipPath>"
                      "<rect width='5' height='5' clip-path='url(#a)'/>")
                  .find("a cycle of references"),
              std::string::npos);
}
