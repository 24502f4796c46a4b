// The SVG reader against shapes whose cubics are known, the forms of path
// data drawing programs write, fills in every form and the errors a person
// must be able to act on.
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
                    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='" + viewBox + "'>" + body +
                        "</svg>") {}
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

std::string errorOf(const std::string& body) {
    try {
        SvgRead{body};
    } catch (const sorvel::SceneError& e) {
        return e.what();
    }
    return "";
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
    const SvgRead arcs("<path d='M60,40 A10,10 0 0 1 50,50 A10 10 0 0 1 40 40 "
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
        "M10 10 L20 10 C25 10 30 15 30 20 Q30 30 20 30 L10 30 Z",     // absolute
        "m10 10 l10 0 c5 0 10 5 10 10 q0 10 -10 10 l-10 0 z",          // relative
        "M10,10H20C25,10,30,15,30,20Q30,30,20,30H10z",                  // H, compact
        "M10 10h10c5 0 10 5 10 10T20 30V30H10Z",                        // T, V, h
        "M10 10 20 10C25 10 30 15 30 20S30 30 20 30 L10 30Z",           // implicit L, S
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
        sorvel::svg::parsePathData("M0 0c-7.509-0.713-16.236,0.223-23.391-2.537M.5.5l1e1-2E-1");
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
        {"<rect width='1' height='1' fill='red' style='fill:#00f'/>", {0, 0, 255},
         "style overrides the attribute"},
        {"<g fill='lime'><g><rect width='1' height='1'/></g></g>", {0, 255, 0},
         "inherited through two groups"},
        {"<g style='fill:navy'><rect width='1' height='1' fill='inherit'/></g>", {0, 0, 128},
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
    const ReadScene read(
        sorvel::readSvgScene, "p.svg",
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

TEST(SvgScene, ErrorsNameTheLineTheElementAndWhatWasExpected) {
    struct Case {
        const char* body;
        const char* message;
    };
    const Case cases[] = {
        {"\n<path d='M0 0 L5 x'/>", "test.svg: line 2 <path> d: expected a number at character 9 ('x')"},
        {"<path d='L5 5'/>", "<path> d: expected a moveto (M or m) first at character 1"},
        {"<path d='M0 0 K5 5'/>", "<path> d: expected a path command (M, L, H, V, C, S, Q, T, A or Z)"},
        {"<path d='M0 0 A5 5 0 2 1 5 5'/>", "<path> d: expected a flag, 0 or 1"},
        {"<path d='M0 0 L5 2e332'/>", "<path> d: expected a number within a double's range at character 9"},
        {"<path d='M1e308 0 a5 5 0 1 1 1e308 0'/>",
         "<path> d: expected an arc whose centre a double can hold at character"},
        {"<polygon points='0,0 1'/>", "<polygon> points: expected pairs of numbers"},
        {"<rect width='1' height='1' fill='#12'/>", "<rect> fill: expected a colour"},
        {"<g transform='spin(3)'/>", "<g> transform: unknown transform 'spin'"},
        {"<circle r='3furlongs'/>", "<circle> r: expected a length (a number, px, pt, pc, mm, cm, in, em, ex or %)"},
    };
    for (const Case& c : cases) {
        EXPECT_NE(errorOf(c.body).find(c.message), std::string::npos)
            << c.body << "\n  gave: " << errorOf(c.body);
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
        {"M0 0 C10 0 20 10 20 20 S30 40 40 40 S50 60 60 60", 2, {40, 40}, {30, 40}, {50, 40},
         "S after S reflects"},
        {"M0 0 C10 0 20 10 20 20 s10 20 20 20 s10 20 20 20", 2, {40, 40}, {30, 40}, {50, 40},
         "s after s reflects"},
        {"M0 0 L10 0 S20 10 30 0", 1, {10, 0}, {10, 0}, {10, 0}, "S after L starts at the point"},
                // A quadratic's cubic has its handles 2/3 of the way to the control point.
        {"M0 0 Q15 0 15 15 T15 45", 1, {15, 15}, {15, 5}, {15, 25}, "T after Q reflects"},
        {"M0 0 Q15 0 15 15 T15 45 T15 75", 2, {15, 45}, {15, 35}, {15, 55}, "T after T reflects"},
        {"M0 0 A1e9 1e9 0 0 1 1 0 L1 10 L0 10 Z", 1, {1, 0}, {2.0f / 3, 0}, {1, 0},
         "an arc of a turn too small to count still ends"},
    };
    for (const Case& c : cases) {
        const std::vector<sorvel::svg::Subpath> paths = sorvel::svg::parsePathData(c.data);
        ASSERT_EQ(paths.size(), 1u) << c.why;
        ASSERT_GT(paths[0].anchors.size(), c.anchor) << c.why;
        const PathSegment& s = paths[0].anchors[c.anchor];
        expectNear(s.anchor, c.at, c.why);
        expectNear(s.inHandle, c.in, std::string(c.why) + " (in)");
        expectNear(s.outHandle, c.out, std::string(c.why) + " (out)");
    }
    // A relative moveto after z starts from where the closed subpath began.
    const std::vector<sorvel::svg::Subpath> two = sorvel::svg::parsePathData("M10 10 h5 v5 z m1 1 h1");
    ASSERT_EQ(two.size(), 2u);
    expectNear(two[1].anchors[0].anchor, {11, 11}, "after z");
    expectNear(two[1].anchors[1].anchor, {12, 11}, "after z, h");
}
