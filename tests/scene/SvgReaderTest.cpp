// The SVG reader against shapes whose cubics are known, the forms of path
// data drawing programs write, fills in every form, malformed values drawn
// around with warnings a person can act on, and what is still refused.
#include "ReadScene.h"
#include "Svg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using sorvel::Scene;
using sorvel::ScenePath;

constexpr float kArc = 0.5522847f;  // a quarter circle's handle over its radius
constexpr float kTolerance = 1e-4f;

// A body inside an <svg> of the given view box, read.
struct SvgRead : ReadScene {
    explicit SvgRead(const std::string& body, const std::string& viewBox = "0 0 100 100")
        : ReadScene(sorvel::readSvgScene, "test.svg",
                    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='" + viewBox + "'>" + body + "</svg>") {}
};

// Anchors and handles in SVG's own coordinates: the reader turns y up over
// the view box's height (100), so turn it back.
std::vector<PathSegment> svgSegments(const harness::PathArt& path) {
    std::vector<PathSegment> out = path.segments;
    for (PathSegment& s : out) {
        for (PathPoint* p : {&s.anchor, &s.inHandle, &s.outHandle}) p->y = 100 - p->y;
    }
    return out;
}

void expectNear(PathPoint actual, PathPoint expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, kTolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, kTolerance) << what;
}

void expectSameSegments(const std::vector<PathSegment>& a, const std::vector<PathSegment>& b,
                        const std::string& what) {
    ASSERT_EQ(a.size(), b.size()) << what;
    for (std::size_t k = 0; k < a.size(); ++k) {
        const std::string at = what + ", anchor " + std::to_string(k);
        expectNear(a[k].anchor, b[k].anchor, at);
        expectNear(a[k].inHandle, b[k].inHandle, at + " in");
        expectNear(a[k].outHandle, b[k].outHandle, at + " out");
    }
}

}  // namespace

TEST(SvgShapes, ACircleIsFourQuarterArcsWithHandlesAlongItsTangents) {
    const SvgRead scene("<circle cx='50' cy='40' r='10'/>");
    ASSERT_EQ(scene.scene.paths.size(), 1u);
    EXPECT_TRUE(scene.path(0).closed);
    const float h = 10 * kArc;
    expectSameSegments(svgSegments(scene.path(0)),
                       {{{60, 40}, {60, 40 - h}, {60, 40 + h}, 0},
                        {{50, 50}, {50 + h, 50}, {50 - h, 50}, 0},
                        {{40, 40}, {40, 40 + h}, {40, 40 - h}, 0},
                        {{50, 30}, {50 - h, 30}, {50 + h, 30}, 0}},
                       "circle");
}

TEST(SvgShapes, ArcsOfPathDataGiveTheCirclesOwnCubics) {
    // The same circle as four arcs of a quarter turn each, sweeping the same way.
    const SvgRead arcs(
        "<path d='M60,40 A10,10 0 0 1 50,50 A10 10 0 0 1 40 40 "
        "a10 10 0 0 1 10 -10 a10 10 0 0 1 10 10 z'/>");
    const SvgRead circle("<circle cx='50' cy='40' r='10'/>");
    ASSERT_EQ(arcs.scene.paths.size(), 1u);
    EXPECT_TRUE(arcs.path(0).closed);
    expectSameSegments(arcs.path(0).segments, circle.path(0).segments, "arcs");
    // A half turn in one arc is split into two quarters.
    const SvgRead half("<path d='M60,40 A10,10 0 1 1 40,40'/>");
    EXPECT_EQ(half.path(0).segments.size(), 3u);
}

TEST(SvgShapes, ARoundedRectangleHasEightAnchorsJoinedByQuarterArcs) {
    const SvgRead scene("<rect x='10' y='20' width='40' height='30' rx='5'/>");
    const float h = 5 * kArc;
    expectSameSegments(svgSegments(scene.path(0)),
                       {{{15, 20}, {15 - h, 20}, {15, 20}, 0},
                        {{45, 20}, {45, 20}, {45 + h, 20}, 0},
                        {{50, 25}, {50, 25 - h}, {50, 25}, 0},
                        {{50, 45}, {50, 45}, {50, 45 + h}, 0},
                        {{45, 50}, {45 + h, 50}, {45, 50}, 0},
                        {{15, 50}, {15, 50}, {15 - h, 50}, 0},
                        {{10, 45}, {10, 45 + h}, {10, 45}, 0},
                        {{10, 25}, {10, 25}, {10, 25 - h}, 0}},
                       "rounded rectangle");
}

TEST(SvgPathData, RelativeAndAbsoluteFormsGiveTheSameSegments) {
    const std::vector<std::string> forms = {
        "M10 10 L20 10 C25 10 30 15 30 20 Q30 30 20 30 L10 30 Z",  // absolute
        "m10 10 l10 0 c5 0 10 5 10 10 q0 10 -10 10 l-10 0 z",      // relative
        "M10,10H20C25,10,30,15,30,20Q30,30,20,30H10z",             // H, compact
        "M10 10h10c5 0 10 5 10 10T20 30V30H10Z",                   // T, V, h
        "M10 10 20 10C25 10 30 15 30 20S30 30 20 30 L10 30Z",      // implicit L, S
    };
    const SvgRead reference("<path d='" + forms[0] + "'/>");
    ASSERT_EQ(reference.scene.paths.size(), 1u);
    for (std::size_t k = 1; k < forms.size(); ++k) {
        const SvgRead scene("<path d='" + forms[k] + "'/>");
        ASSERT_EQ(scene.scene.paths.size(), 1u) << forms[k];
        EXPECT_EQ(scene.path(0).closed, true) << forms[k];
        if (k == 3 || k == 4) continue;  // smooth forms reflect other control points
        expectSameSegments(scene.path(0).segments, reference.path(0).segments, forms[k]);
    }
}

TEST(SvgPathData, CompactNumbersSplitAtSignsAndSecondDots) {
    const std::vector<sorvel::svg::Subpath> paths =
        sorvel::svg::parsePathData("M0 0c-7.509-0.713-16.236,0.223-23.391-2.537M.5.5l1e1-2E-1").subpaths;
    ASSERT_EQ(paths.size(), 2u);
    const std::vector<PathSegment>& a = paths[0].anchors;
    ASSERT_EQ(a.size(), 2u);
    expectNear(a[0].outHandle, {-7.509f, -0.713f}, "first control");
    expectNear(a[1].inHandle, {-16.236f, 0.223f}, "second control");
    expectNear(a[1].anchor, {-23.391f, -2.537f}, "end");
    ASSERT_EQ(paths[1].anchors.size(), 2u);
    expectNear(paths[1].anchors[0].anchor, {0.5f, 0.5f}, ".5.5");
    expectNear(paths[1].anchors[1].anchor, {10.5f, 0.3f}, "exponents");
}

TEST(SvgScene, TransformsComposeThroughGroupsAndYIsTurnedUpOverTheViewBox) {
    const SvgRead scene(
        "<g transform='translate(10 5)'><g transform='scale(2)'>"
        "<polygon points='0,0 10,0 10,5'/></g></g>",
        "0 0 100 50");
    ASSERT_EQ(scene.scene.paths.size(), 1u);
    const std::vector<PathSegment>& s = scene.path(0).segments;
    ASSERT_EQ(s.size(), 3u);
    expectNear(s[0].anchor, {10, 45}, "origin");
    expectNear(s[1].anchor, {30, 45}, "x scaled then moved");
    expectNear(s[2].anchor, {30, 35}, "y down in the file is y up in the document");
}

TEST(SvgScene, FillsInEveryFormAndInheritedThroughGroups) {
    struct Case {
        const char* body;
        harness::Rgb fill;
        const char* why;
    };
    const Case cases[] = {
        {"<rect width='1' height='1' fill='tomato'/>", {255, 99, 71}, "a colour name"},
        {"<rect width='1' height='1' fill='#f80'/>", {255, 136, 0}, "#rgb"},
        {"<rect width='1' height='1' fill='#FF8000'/>", {255, 128, 0}, "#rrggbb, upper case"},
        {"<rect width='1' height='1' fill='rgb(10, 20,30)'/>", {10, 20, 30}, "rgb() integers"},
        {"<rect width='1' height='1' fill='rgb(100%,0%,50%)'/>", {255, 0, 128}, "rgb() percentages"},
        {"<rect width='1' height='1' fill='red' style='fill:#00f'/>",
         {0, 0, 255},
         "style overrides the attribute"},
        {"<g fill='lime'><g><rect width='1' height='1'/></g></g>",
         {0, 255, 0},
         "inherited through two groups"},
        {"<g style='fill:navy'><rect width='1' height='1' fill='inherit'/></g>",
         {0, 0, 128},
         "inherit takes the group's"},
        {"<rect width='1' height='1'/>", {0, 0, 0}, "black when nothing says otherwise"},
    };
    for (const Case& c : cases) {
        const SvgRead scene(c.body);
        ASSERT_EQ(scene.scene.paths.size(), 1u) << c.why;
        EXPECT_TRUE(scene.scene.paths[0].paints) << c.why;
        EXPECT_EQ(scene.path(0).style.fill.colour.red, c.fill.red) << c.why;
        EXPECT_EQ(scene.path(0).style.fill.colour.green, c.fill.green) << c.why;
        EXPECT_EQ(scene.path(0).style.fill.colour.blue, c.fill.blue) << c.why;
    }
    EXPECT_FALSE(SvgRead("<path d='M0 0 L5 5' fill='none'/>").scene.paths[0].paints);
}

TEST(SvgScene, ProfilesComeFromAttributesInTheScenesNamespace) {
    const ReadScene read(sorvel::readSvgScene, "p.svg",
                         "<svg xmlns='http://www.w3.org/2000/svg' xmlns:d='urn:sorvel:scene' d:falloff-b='7' "
                         "d:spread='false'><polyline points='0,0 10,0 20,0' d:falloff-a='4; 5; 1,2,3' "
                         "d:value='0.5'/></svg>");
    const Scene& scene = read.scene;
    ASSERT_EQ(scene.paths.size(), 1u);
    const ScenePath& path = scene.paths[0];
    ASSERT_TRUE(path.falloffA.has_value());
    ASSERT_EQ(path.falloffA->perAnchor.size(), 3u);
    EXPECT_EQ(path.falloffA->perAnchor[1].second, 5.0f);
    EXPECT_EQ(path.falloffA->perAnchor[2].first, 1.0f);
    EXPECT_EQ(path.falloffA->perAnchor[2].third, 3.0f);
    ASSERT_TRUE(path.pathValue.has_value());
    EXPECT_EQ(path.pathValue->constant, 0.5f);
    EXPECT_FALSE(path.falloffB.has_value()) << "the scene's own applies";
    EXPECT_EQ(scene.falloffB.constant, 7.0f);
    EXPECT_FALSE(scene.spreadPathValue);
}

TEST(SvgScene, AMalformedValueIsWarnedWithItsLineElementAttributeAndWhatWasExpected) {
    struct Case {
        const char* body;
        const char* warning;  // the only one
    };
    const char* const kColour =
        "expected a colour (a name, #rgb, #rgba, #rrggbb, #rrggbbaa, rgb(), rgba(), "
        "hsl(), hsla(), currentColor, transparent or none), got ";
    const std::string badFill = std::string("test.svg: line 1 <rect> fill: ") + kColour + "'#12'; ignored";
    const std::string badStop =
        std::string("test.svg: line 1 <stop> stop-color: ") + kColour + "'rouge'; ignored";
    const Case cases[] = {
        {"\n<path d='M0 0 L5 x'/>",
         "test.svg: line 2 <path> d: expected a number at character 9 ('x'); drawn up to there"},
        {"<path d='L5 5'/>",
         "test.svg: line 1 <path> d: expected a moveto (M or m) first at character 1 "
         "('L5 5'); not drawn"},
        {"<path d='M0 0 K5 5'/>",
         "test.svg: line 1 <path> d: expected a path command (M, L, H, V, C, S, Q, "
         "T, A or Z) at character 6 ('K5 5'); drawn up to there"},
        {"<path d='M0 0 A5 5 0 2 1 5 5'/>",
         "test.svg: line 1 <path> d: expected a flag, 0 or 1 at character 13 ('2 1 5 5'); drawn up to there"},
        {"<path d='M0 0 L5 2e332'/>",
         "test.svg: line 1 <path> d: expected a number within a double's range "
         "at character 9 ('2e332'); drawn up to there"},
        {"<path d='M1e308 0 a5 5 0 1 1 1e308 0'/>",
         "test.svg: line 1 <path> d: expected an arc whose centre a double can hold at character 11 "
         "('5 5 0 1 1 1e'); drawn up to there"},
        {"<polygon points='0,0 1'/>",
         "test.svg: line 1 <polygon> points: expected pairs of numbers, got an odd count; drawn up to there"},
        {"<polyline points='0,0 1,1 2,x'/>",
         "test.svg: line 1 <polyline> points: expected a number at character 11 ('x'); drawn up to there"},
        {"<rect width='1' height='1' fill='#12'/>", badFill.c_str()},
        {"<rect width='1' height='1' style='fill: #12'/>", badFill.c_str()},
        {"<style>rect { fill: #12 }</style><rect width='1' height='1'/>", badFill.c_str()},
        {"<g transform='spin(3)'/>",
         "test.svg: line 1 <g> transform: unknown transform 'spin': expected "
         "matrix, translate, scale, rotate, skewX or skewY; ignored"},
        {"<circle r='3furlongs'/>",
         "test.svg: line 1 <circle> r: expected a length (a number, px, pt, pc, mm, "
         "cm, in, em, ex or %), got '3furlongs'; the <circle> is not drawn"},
        {"<rect x='one' width='1' height='1'/>",
         "test.svg: line 1 <rect> x: expected a length, got 'one'; "
         "taken as 0"},
        {"<rect width='1' height='1' opacity='half'/>",
         "test.svg: line 1 <rect> opacity: expected a number or a percentage, got 'half'; ignored"},
        {"<rect width='1' height='1' stroke='red' stroke-width='-2'/>",
         "test.svg: line 1 <rect> stroke-width: expected a length of 0 or more, got '-2'; ignored"},
        {"<rect width='1' height='1' stroke='red' stroke-dasharray='1 x'/>",
         "test.svg: line 1 <rect> stroke-dasharray: expected none or a list of lengths, got '1 x'; ignored"},
        {"<rect width='1' height='1' fill-rule='oddeven'/>",
         "test.svg: line 1 <rect> fill-rule: expected nonzero or evenodd, got 'oddeven'; ignored"},
        {"<svg viewBox='0 0 ten 10'/>",
         "test.svg: line 1 <svg> viewBox: expected a number at character 5 ('ten 10'); ignored"},
        {"<linearGradient id='g' x2='far'><stop stop-color='rouge'/><stop offset='1'/></linearGradient>"
         "<rect width='1' height='1' fill='url(#g)'/>",
         nullptr},
        {"<linearGradient id='g'><stop stop-color='rouge'/></linearGradient>"
         "<rect width='1' height='1' fill='url(#g)'/>",
         badStop.c_str()},
    };
    for (const Case& c : cases) {
        const SvgRead scene(c.body);
        if (!c.warning) {
            // Two kinds of problem: two warnings, in the order of their attributes.
            ASSERT_EQ(scene.scene.warnings.size(), 2u) << c.body;
            EXPECT_NE(scene.scene.warnings[0].find("<stop> stop-color: "), std::string::npos);
            EXPECT_NE(
                scene.scene.warnings[1].find("<linearGradient> x2: expected a length, got 'far'; ignored"),
                std::string::npos)
                << scene.scene.warnings[1];
            continue;
        }
        ASSERT_EQ(scene.scene.warnings.size(), 1u) << c.body;
        EXPECT_EQ(scene.scene.warnings[0], c.warning) << c.body;
    }
}

TEST(SvgScene, PathDataAndPointsAreDrawnUpToTheirFirstError) {
    struct Case {
        const char* body;
        std::vector<std::vector<PathPoint>> subpaths;  // anchors, in SVG's own coordinates
        const char* why;
    };
    const Case cases[] = {
        {"<path d='M0 0 L10 0 L10 x L20 20'/>", {{{0, 0}, {10, 0}}}, "what follows the error is not read"},
        {"<path d='M0 0 L10 0 L10 10 20'/>",
         {{{0, 0}, {10, 0}, {10, 10}}},
         "an implicit lineto without its y is left out"},
        {"<path d='M0 0 L10 0 C1 2 3'/>", {{{0, 0}, {10, 0}}}, "a curve short of numbers is left out whole"},
        {"<path d='M0 0 h10 v10 z M5 5 L'/>",
         {{{0, 0}, {10, 0}, {10, 10}}, {{5, 5}}},
         "a closed subpath, then the moveto before the error"},
        {"<polygon points='0,0 10,0 10,10 5'/>",
         {{{0, 0}, {10, 0}, {10, 10}}},
         "an odd count drops the last"},
        {"<polyline points='0,0 10,0 10,10 5,x 20,20'/>",
         {{{0, 0}, {10, 0}, {10, 10}}},
         "the pairs before the error"},
    };
    for (const Case& c : cases) {
        const SvgRead scene(c.body);
        ASSERT_EQ(scene.scene.paths.size(), c.subpaths.size()) << c.why;
        for (std::size_t k = 0; k < c.subpaths.size(); ++k) {
            const std::vector<PathSegment> got = svgSegments(scene.path(k));
            ASSERT_EQ(got.size(), c.subpaths[k].size()) << c.why;
            for (std::size_t j = 0; j < got.size(); ++j) expectNear(got[j].anchor, c.subpaths[k][j], c.why);
        }
        EXPECT_EQ(scene.scene.warnings.size(), 1u) << c.why;
    }
    EXPECT_TRUE(SvgRead("<polygon points='0,0 10,0 10,10 5'/>").path(0).closed);
    // A path before and after the broken one is drawn whole.
    const SvgRead around("<path d='M0 0h5v5z'/><path d='M0 0 L1'/><path d='M0 0h5v5h-5z'/>");
    ASSERT_EQ(around.scene.paths.size(), 3u);
    EXPECT_EQ(around.path(2).segments.size(), 4u);
}

TEST(SvgScene, AMalformedPresentationValueIsAsIfNotGiven) {
    struct Case {
        const char* body;
        harness::Rgb fill;
        const char* why;
    };
    const Case cases[] = {
        {"<g fill='lime'><rect width='1' height='1' fill='#12'/></g>", {0, 255, 0}, "inherited"},
        {"<rect width='1' height='1' fill='red' style='fill: bogus'/>",
         {255, 0, 0},
         "the attribute under a style that is left out"},
        {"<style>rect { fill: blue }</style><rect width='1' height='1' style='fill: rgb(1,2)'/>",
         {0, 0, 255},
         "the sheet under a style that is left out"},
        {"<rect width='1' height='1' fill='bogus'/>", {0, 0, 0}, "the initial value, black"},
        {"<g color='lime'><rect width='1' height='1' color='bogus' fill='currentColor'/></g>",
         {0, 255, 0},
         "color inherited for currentColor"},
        {"<rect width='1' height='1' fill='url(#none) bogus'/>", {0, 0, 0}, "a fallback that is no colour"},
    };
    for (const Case& c : cases) {
        const SvgRead scene(c.body);
        ASSERT_EQ(scene.scene.paths.size(), 1u) << c.why;
        const harness::Paint& fill = scene.path(0).style.fill;
        EXPECT_EQ(fill.kind, harness::PaintKind::solid) << c.why;
        EXPECT_EQ(fill.colour.red, c.fill.red) << c.why;
        EXPECT_EQ(fill.colour.green, c.fill.green) << c.why;
        EXPECT_EQ(fill.colour.blue, c.fill.blue) << c.why;
    }
    const SvgRead stroke(
        "<g stroke-width='3' stroke-opacity='0.5'><path d='M0 0L5 0' stroke='red' "
        "stroke-width='-1' stroke-opacity='most' stroke-linecap='pointy'/></g>"
        "<path d='M0 0L5 0' stroke='red' stroke-width='wide' fill-rule='oddeven'/>");
    const harness::ArtStyle& inherited = stroke.path(0).style;
    EXPECT_DOUBLE_EQ(inherited.strokeStyle.width, 3) << "the group's width";
    EXPECT_DOUBLE_EQ(inherited.stroke.opacity, 0.5) << "the group's opacity";
    EXPECT_EQ(inherited.strokeStyle.cap, harness::LineCap::butt);
    EXPECT_DOUBLE_EQ(stroke.path(1).style.strokeStyle.width, 1) << "the initial width";
    EXPECT_EQ(stroke.path(1).style.fillRule, harness::FillRule::nonZero);
    EXPECT_EQ(stroke.scene.warnings.size(), 4u) << "stroke-width, stroke-opacity, stroke-linecap, fill-rule";
    EXPECT_NE(stroke.scene.warnings[0].find("fill-rule"), std::string::npos);
    EXPECT_NE(stroke.scene.warnings[3].find("stroke-width: expected a length of 0 or more, got '-1'; ignored "
                                            "(and 1 more)"),
              std::string::npos)
        << stroke.scene.warnings[3];
}

TEST(SvgScene, AMalformedTransformIsNoneAndAMalformedLengthIsAsSvgSays) {
    // The whole list is ignored, not the items before its error.
    const SvgRead moved(
        "<polyline points='1,1 2,2' transform='translate(10) spin(3)'/>"
        "<g transform='scale(2'><polyline points='1,1 2,2'/></g>");
    expectNear(svgSegments(moved.path(0))[0].anchor, {1, 1}, "no transform");
    expectNear(svgSegments(moved.path(1))[0].anchor, {1, 1}, "a group's");
    EXPECT_EQ(moved.scene.warnings.size(), 1u);
    EXPECT_NE(moved.scene.warnings[0].find("line 1 <polyline> transform: "), std::string::npos);
    EXPECT_NE(moved.scene.warnings[0].find("; ignored (and 1 more)"), std::string::npos)
        << moved.scene.warnings[0];

    struct Case {
        const char* body;
        std::size_t paths;
        PathPoint first;  // the first anchor, where a path is drawn
        const char* why;
    };
    const Case cases[] = {
        {"<rect width='wide' height='5'/>", 0, {}, "a width of no length disables the rectangle"},
        {"<rect width='5' height='tall'/>", 0, {}, "so does a height"},
        {"<circle cx='5' cy='5' r='big'/>", 0, {}, "and a radius"},
        {"<rect x='left' y='2' width='5' height='5'/>", 1, {0, 2}, "a malformed x is 0"},
        {"<circle cx='c' cy='5' r='2'/>", 1, {2, 5}, "a malformed cx is 0"},
        {"<ellipse cx='5' cy='5' rx='?' ry='2'/>", 1, {7, 5}, "a malformed rx is auto: ry"},
        {"<line x1='1' y1='1' x2='end' y2='3'/>", 1, {1, 1}, "a line's ends"},
    };
    for (const Case& c : cases) {
        const SvgRead scene(c.body);
        ASSERT_EQ(scene.scene.paths.size(), c.paths) << c.why;
        EXPECT_EQ(scene.scene.warnings.size(), 1u) << c.why;
        if (c.paths > 0) expectNear(svgSegments(scene.path(0))[0].anchor, c.first, c.why);
    }
}

TEST(SvgScene, OneWarningPerKindCountsTheOtherPlacesOnceEach) {
    // Three broken paths, one drawn twice more through <use>: three places.
    const SvgRead scene(
        "<path id='p' d='M0 0 L1'/><path d='M0 0 L2'/><path d='M0 0 L3'/>"
        "<use href='#p'/><use href='#p'/>"
        "<rect width='1' height='1' fill='#12'/>");
    ASSERT_EQ(scene.scene.warnings.size(), 2u);
    EXPECT_EQ(scene.scene.warnings[0],
              "test.svg: line 1 <path> d: expected a number at character 8 (the end); drawn up to there "
              "(and 2 more)");
    EXPECT_NE(scene.scene.warnings[1].find("<rect> fill: expected a colour"), std::string::npos);
}

TEST(SvgScene, WhatCannotBeReadAsSvgIsStillRefusedWithItsPlace) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"<svg xmlns='http://www.w3.org/2000/svg'><path></svg>", "test.svg: line 1: not well-formed XML"},
        {"<html/>", "test.svg: not an SVG file: the root element is <html>, expected <svg>"},
        {"<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 0 10'/>",
         "test.svg: line 1 <svg> viewBox: expected a width and a height above 0, got 0 0 0 10"},
        {"<svg xmlns='http://www.w3.org/2000/svg'>\n<svg viewBox='0 0 10 -1'/></svg>",
         "test.svg: line 2 <svg> viewBox: expected a width and a height above 0, got 0 0 10 -1"},
    };
    for (const Case& c : cases) {
        std::string message;
        try {
            harness::Document document;
            sorvel::readSvgScene("test.svg", c.text, document);
        } catch (const sorvel::SceneError& e) {
            message = e.what();
        }
        EXPECT_NE(message.find(c.message), std::string::npos) << c.text << "\n  gave: " << message;
    }
}

TEST(SvgScene, TransformListsApplyTheirLastItemFirst) {
    struct Case {
        const char* transform;
        PathPoint expected;  // where (1, 1) goes, in SVG's own coordinates
    };
    const Case cases[] = {
        {"translate(10 5) scale(2)", {12, 7}},
        {"scale(2) translate(10 5)", {22, 12}},
        {"translate(10,5)scale(2,3)", {12, 8}},
        {"rotate(90, 10, 0)", {9, -9}},
        {"rotate(90 1 0)", {0, 0}},
        {"rotate(180)", {-1, -1}},
        {"skewX(45)", {2, 1}},
        {"skewY(45) translate(1)", {2, 3}},
        {"matrix(1 2 3 4 5 6)", {9, 12}},
    };
    for (const Case& c : cases) {
        const SvgRead scene(std::string("<polyline points='1,1 2,2' transform='") + c.transform + "'/>");
        expectNear(svgSegments(scene.path(0))[0].anchor, c.expected, c.transform);
    }
}

TEST(SvgPathData, CommandsWhoseMeaningDependsOnTheOneBefore) {
    struct Case {
        const char* data;
        std::size_t anchor;
        PathPoint at, in, out;
        const char* why;
    };
    const Case cases[] = {
        {"M5 5 h10 h-3", 2, {12, 5}, {12, 5}, {12, 5}, "relative h from the current point"},
        {"M5 5 v10 v-3", 2, {5, 12}, {5, 12}, {5, 12}, "relative v"},
        {"m1 2 3 4 5 6", 2, {9, 12}, {9, 12}, {9, 12}, "pairs after m are relative lines"},
        {"M1 2 3 4 5 6", 2, {5, 6}, {5, 6}, {5, 6}, "pairs after M are absolute lines"},
        {"M0 0 C10 0 20 10 20 20 S30 40 40 40", 1, {20, 20}, {20, 10}, {20, 30}, "S after C reflects"},
        {"M0 0 C10 0 20 10 20 20 S30 40 40 40 S50 60 60 60",
         2,
         {40, 40},
         {30, 40},
         {50, 40},
         "S after S reflects"},
        {"M0 0 C10 0 20 10 20 20 s10 20 20 20 s10 20 20 20",
         2,
         {40, 40},
         {30, 40},
         {50, 40},
         "s after s reflects"},
        {"M0 0 L10 0 S20 10 30 0", 1, {10, 0}, {10, 0}, {10, 0}, "S after L starts at the point"},
        // A quadratic's cubic has its handles 2/3 of the way to the control point.
        {"M0 0 Q15 0 15 15 T15 45", 1, {15, 15}, {15, 5}, {15, 25}, "T after Q reflects"},
        {"M0 0 Q15 0 15 15 T15 45 T15 75", 2, {15, 45}, {15, 35}, {15, 55}, "T after T reflects"},
        {"M0 0 A1e9 1e9 0 0 1 1 0 L1 10 L0 10 Z",
         1,
         {1, 0},
         {2.0f / 3, 0},
         {1, 0},
         "an arc of a turn too small to count still ends"},
    };
    for (const Case& c : cases) {
        const std::vector<sorvel::svg::Subpath> paths = sorvel::svg::parsePathData(c.data).subpaths;
        ASSERT_EQ(paths.size(), 1u) << c.why;
        ASSERT_GT(paths[0].anchors.size(), c.anchor) << c.why;
        const PathSegment& s = paths[0].anchors[c.anchor];
        expectNear(s.anchor, c.at, c.why);
        expectNear(s.inHandle, c.in, std::string(c.why) + " (in)");
        expectNear(s.outHandle, c.out, std::string(c.why) + " (out)");
    }
    // A relative moveto after z starts from where the closed subpath began.
    const std::vector<sorvel::svg::Subpath> two =
        sorvel::svg::parsePathData("M10 10 h5 v5 z m1 1 h1").subpaths;
    ASSERT_EQ(two.size(), 2u);
    expectNear(two[1].anchors[0].anchor, {11, 11}, "after z");
    expectNear(two[1].anchors[1].anchor, {12, 11}, "after z, h");
}
