// Text laid out as glyph outlines in the document, where the other renderer
// of the differential test draws nothing to hold it against: text along a
// path, word-spacing, per-character positions and rotations, baselines,
// spaces, fallback fonts, and text as paths of the scene.
#include "ReadScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

struct Svg : ReadScene {
    explicit Svg(const std::string& body)
        : ReadScene(sorvel::readSvgScene, "t.svg",
                    "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                    "width='400' height='400'>" +
                        body + "</svg>") {}

    // The bounds of the k-th art, or of them all, in SVG's user space (y down).
    struct Bounds {
        double left, top, right, bottom;
        double width() const { return right - left; }
        double height() const { return bottom - top; }
    };
    Bounds bounds(std::size_t k) const {
        GridBounds b{};
        if (document.readArtBounds(scene.artwork.at(k), &b) != 0) throw std::runtime_error("no bounds");
        return {b.left, 400.0 - b.top, b.right, 400.0 - b.bottom};
    }
    Bounds bounds() const {
        Bounds all = bounds(0);
        for (std::size_t k = 1; k < scene.artwork.size(); ++k) {
            const Bounds one = bounds(k);
            all = {std::min(all.left, one.left), std::min(all.top, one.top), std::max(all.right, one.right),
                   std::max(all.bottom, one.bottom)};
        }
        return all;
    }
};

// The text element's opening tag with a common font.
std::string text(const std::string& attributes, const std::string& content) {
    return "<text font-family='DejaVu Sans' font-size='20' " + attributes + ">" + content + "</text>";
}

int count(const std::vector<std::string>& warnings, const std::string& part) {
    int n = 0;
    for (const std::string& w : warnings) n += w.find(part) != std::string::npos;
    return n;
}

}  // namespace

TEST(SvgText, GlyphsAreCompoundPathsOnTheBaselineFromXAndY) {
    const Svg svg(text("x='50' y='100'", "Hi"));
    ASSERT_EQ(svg.scene.artwork.size(), 1u);
    EXPECT_NE(svg.document.compoundPathArt(svg.scene.artwork[0]), nullptr) << "two glyphs: one compound path";
    const Svg::Bounds b = svg.bounds();
    EXPECT_NEAR(b.left, 50 + 20 * 0.098, 1) << "the H's left bearing past x";
    EXPECT_NEAR(b.bottom, 100, 0.01) << "both glyphs stand on the baseline";
    EXPECT_NEAR(b.top, 100 - 20 * 0.76, 1) << "a capital's height";
    EXPECT_GE(svg.scene.paths.size(), 3u) << "every contour a path of the scene: H, i's stem and dot";
    for (const sorvel::ScenePath& p : svg.scene.paths) EXPECT_TRUE(p.paints);
}

TEST(SvgText, SpacingAndPositionsMoveTheCharactersTheySay) {
    const double plain = Svg(text("x='10' y='50'", "a b")).bounds().width();
    struct Case {
        const char* attributes;
        const char* content;
        double widthMore;  // than "a b" plain
        const char* why;
    } cases[] = {
        {"word-spacing='15'", "a b", 15, "after the space only"},
        {"letter-spacing='5'", "a b", 10, "after each character but the last (its spacing trails)"},
        {"", "a     b", 0, "spaces run together"},
        {"", "a<tspan dx='7'> b</tspan>", 7, "dx moves the rest"},
        {"font-size='40'", "a b", plain, "twice the size, twice the width"},
    };
    for (const Case& c : cases) {
        const Svg svg(text(std::string("x='10' y='50' ") + c.attributes, c.content));
        EXPECT_NEAR(svg.bounds().width() - plain, c.widthMore, 0.05) << c.why;
    }
    const Svg preserved(text("x='10' y='50' xml:space='preserve'", "a     b"));
    EXPECT_GT(preserved.bounds().width() - plain, 20) << "xml:space preserve keeps every space";

    // Per-character lists: the second character at its own x, y and turned.
    const Svg listed(text("x='10 200' y='50 300' rotate='0 90'", "ll"));
    ASSERT_EQ(listed.scene.artwork.size(), 1u);
    const Svg::Bounds b = listed.bounds();
    EXPECT_GT(b.right, 200) << "the second l starts at x 200";
    EXPECT_GT(b.bottom, 300) << "turned a quarter, its stem runs down from y 300";

    // As office programs write labels: the text's own position far away, a
    // span inside a span holding every character at the place to draw it.
    for (const char* nesting : {"<tspan><tspan x='120' y='80'>label</tspan></tspan>",
                                "<tspan><tspan x='120' y='80'><tspan>label</tspan></tspan></tspan>"}) {
        const Svg nested(text("x='-3000' y='-4000'", nesting));
        const Svg::Bounds at = nested.bounds();
        EXPECT_NEAR(at.left, 120, 3) << nesting << ": the innermost x holds";
        EXPECT_NEAR(at.bottom, 80, 6) << nesting;
    }
}

TEST(SvgText, AnchorsBaselinesAndShiftsPlaceTheLine) {
    const Svg::Bounds start = Svg(text("x='200' y='100'", "Text")).bounds();
    const double width = start.width();
    EXPECT_NEAR(Svg(text("x='200' y='100' text-anchor='end'", "Text")).bounds().right, 200, 1.5);
    EXPECT_NEAR(Svg(text("x='200' y='100' text-anchor='middle'", "Text")).bounds().left,
                start.left - width / 2, 1);
    struct Case {
        const char* baseline;
        double down;  // how far the glyphs move down from the alphabetic baseline
    } cases[] = {
        {"alphabetic", 0},
        {"middle", 20 * 0.547 / 2},  // half the x-height
        {"hanging", 20 * 0.8 * 0.928},
        {"text-before-edge", 20 * 0.928},  // the ascent
        {"text-after-edge", -20 * 0.236},  // the descent
    };
    for (const Case& c : cases) {
        const Svg svg(text(std::string("x='200' y='100' dominant-baseline='") + c.baseline + "'", "Text"));
        EXPECT_NEAR(svg.bounds().bottom - start.bottom, c.down, 0.3) << c.baseline;
    }
    const Svg shifted(text("x='200' y='100'", "T<tspan baseline-shift='10'>T</tspan>"));
    ASSERT_EQ(shifted.scene.artwork.size(), 2u);
    EXPECT_NEAR(shifted.bounds(1).bottom, shifted.bounds(0).bottom - 10, 0.01) << "a shift of 10 up";
}

TEST(SvgText, TextAlongAPathFollowsItFromItsStartOffset) {
    const std::string path = "<defs><path id='p' d='M100 50 V350'/></defs>";
    const Svg down(path + text("", "<textPath href='#p'>llll</textPath>"));
    ASSERT_EQ(down.scene.artwork.size(), 1u);
    Svg::Bounds b = down.bounds();
    EXPECT_NEAR(b.left, 100, 0.5) << "turned a quarter along the path, the glyphs stand on x 100";
    EXPECT_GT(b.top, 50) << "starting at the path's start";
    EXPECT_LT(b.bottom, 150);
    const Svg offset(path + text("", "<textPath xlink:href='#p' startOffset='50%'>llll</textPath>"));
    EXPECT_NEAR(offset.bounds().top - b.top, 150, 0.5) << "half the path's 300 further";
    const Svg off(path + text("", "<textPath href='#p' startOffset='299'>llll</textPath>"));
    EXPECT_TRUE(off.scene.artwork.empty() || off.bounds().bottom <= 350.5)
        << "glyphs past the path's end are not drawn";
    EXPECT_EQ(
        count(Svg(text("", "<textPath href='#none'>x</textPath>")).scene.warnings, "reference is no shape"),
        1);
}

TEST(SvgText, AMissingFamilyFallsBackWarnedOnceAndSpacesAloneDrawNothing) {
    const Svg svg(
        "<text font-family='No Such Family, Also Missing' y='20'>a</text>"
        "<text font-family='No Such Family' y='40'>b</text>"
        "<text font-family='Also Missing, serif' y='60'>c</text>");
    EXPECT_EQ(svg.scene.artwork.size(), 3u) << "drawn in fontconfig's fallback";
    EXPECT_EQ(count(svg.scene.warnings, "font-family 'No Such Family': no font of that name"), 1);
    EXPECT_EQ(count(svg.scene.warnings, "'Also Missing'"), 0) << "found by a later family of the list";
    EXPECT_EQ(svg.scene.warnings.size(), 1u);
    EXPECT_EQ(count(Svg("<text font-family='Arial' y='20'>a</text>").scene.warnings,
                    "font-family 'Arial': no font of that name; drawn in 'Liberation Sans'"),
              1)
        << "fontconfig's answer for a family it has no font of: here its metric alias";
    EXPECT_TRUE(Svg("<text x='5' y='5'>   </text><text/>").scene.artwork.empty());
}

TEST(SvgText, ADecorationIsDrawnInThePaintOfTheElementThatAsksForIt) {
    const Svg svg(
        text("x='10' y='50' fill='#ff0000' text-decoration='underline'", "a<tspan fill='#0000ff'>b</tspan>"));
    ASSERT_EQ(svg.scene.artwork.size(), 3u) << "a and its line; b; the line under b";
    auto fill = [&](std::size_t k) {
        const ArtHandle art = svg.scene.artwork[k];
        if (const harness::PathArt* p = svg.document.pathArt(art)) return p->style.fill.colour;
        return svg.document.compoundPathArt(art)->style.fill.colour;
    };
    EXPECT_EQ(fill(1).blue, 255) << "b in its own paint";
    EXPECT_EQ(fill(2).red, 255) << "the line under b in the text's";
    EXPECT_GT(svg.bounds(2).top, 50) << "below the baseline";
    EXPECT_LT(svg.bounds(2).bottom, 53);
    EXPECT_LE(svg.bounds(2).left, svg.bounds(1).left) << "from b's start";
    EXPECT_GE(svg.bounds(2).right, svg.bounds(1).right) << "to its advance";
}

TEST(SvgText, CharactersTheFaceLacksAreDrawnInTheFaceFontconfigRanksNext) {
    // Latin in the face asked for, the ideographs in the one that has them:
    // glyphs of their own, not the missing-glyph box's two contours each.
    const Svg mixed(text("x='10' y='50' font-family='DejaVu Serif'", "Ab \u56fd\u8d38 cd"));
    ASSERT_EQ(mixed.scene.artwork.size(), 1u) << "one span, one compound path, whatever its faces";
    const Svg latin(text("x='10' y='50' font-family='DejaVu Serif'", "Ab  cd"));
    EXPECT_GT(mixed.scene.paths.size(), latin.scene.paths.size() + 2 * 2)
        << "each ideograph drawn with its strokes, more than a box's two contours";
    EXPECT_EQ(count(mixed.scene.warnings, "'DejaVu Serif' has no glyph for some characters: drawn in "
                                          "'WenQuanYi Micro Hei'"),
              1);
    EXPECT_EQ(count(mixed.scene.warnings, "missing-glyph box"), 0);
    EXPECT_GT(mixed.bounds().width(), latin.bounds().width() + 2 * 20 * 0.9) << "an em wide each";

    // A character no face has: the matched face's box, said once.
    const Svg none(text("x='10' y='50'", "a\u0378\u0378"));
    EXPECT_EQ(count(none.scene.warnings, "characters no font has (U+0378 the first) are drawn as the font's "
                                         "missing-glyph box"),
              1);
    EXPECT_EQ(count(none.scene.warnings, "has no glyph for some characters"), 0);
    // A mark stays in its base's face.
    const Svg marked(text("x='10' y='50'", "e\u0301 \u56fd \u56fd"));
    EXPECT_EQ(count(marked.scene.warnings, "has no glyph for some characters"), 1);

    // A space after an ideograph is the ideograph's face's where a letter
    // follows, the matched face's before a digit: the width each adds.
    auto width = [](const std::string& content) {
        return Svg(text("x='10' y='50' font-family='DejaVu Serif'", content)).bounds().width();
    };
    const double ideographic = width("\u56fd \u56fd") - width("\u56fd\u56fd");
    const double matched = width("1 1") - width("11");
    ASSERT_GT(std::abs(ideographic - matched), 0.5) << "the two faces' spaces differ";
    EXPECT_NEAR(width("\u56fd x") - width("\u56fdx"), ideographic, 0.01);
    EXPECT_NEAR(width("\u56fd 1") - width("\u56fd1"), matched, 0.01);
    EXPECT_NEAR(width("x \u56fd") - width("x\u56fd"), matched, 0.01) << "after a Latin letter, its face's";
}

TEST(SvgText, ADecorationOnAPathBendsWithIt) {
    // The text's underline under glyphs laid along a half circle of radius
    // 150 about (200, 200), going clockwise over the top: the glyphs stand
    // outward, and the line keeps just inside the circle (below their
    // baseline) all along them.
    const Svg svg(
        "<defs><path id='arc' d='M50 200 A150 150 0 0 1 350 200'/></defs>"
        "<text font-family='DejaVu Sans' font-size='20' text-decoration='underline' fill='#ff0000'>"
        "<textPath href='#arc' fill='#0000ff'>llllllllllllllll</textPath></text>");
    ASSERT_EQ(svg.scene.artwork.size(), 2u) << "the glyphs in the path's paint, the line in the text's";
    const harness::PathArt* line = svg.document.pathArt(svg.scene.artwork[1]);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->style.fill.colour.red, 255);
    ASSERT_GT(line->segments.size(), 8u) << "a band of many points, not a rectangle";
    double nearest = 1e9, farthest = 0, least = 10, most = -10;
    for (const PathSegment& s : line->segments) {
        const double x = s.anchor.x - 200.0, y = (400.0 - s.anchor.y) - 200.0;  // from the centre
        nearest = std::min(nearest, std::hypot(x, y));
        farthest = std::max(farthest, std::hypot(x, y));
        const double turned = std::abs(std::atan2(y, -x));  // from the circle's left
        least = std::min(least, turned);
        most = std::max(most, turned);
    }
    // DejaVu Sans's underline: 0.063 em below the baseline, 0.044 em thick:
    // 0.8 to 1.7 units inside the circle at 20 units an em.
    EXPECT_GT(nearest, 148);
    EXPECT_LT(farthest, 149.9);
    // From the path's start at the circle's left along the 16 glyphs'
    // advances of 0.278 em: 89 units of arc, 0.59 of a radian.
    EXPECT_NEAR(least, 0, 0.01);
    EXPECT_NEAR(most, 16 * 0.278 * 20 / 150, 0.02);
}

TEST(SvgText, RightToLeftRunsAreSpacedAsLeftToRightOnes) {
    // Three Hebrew letters laid right to left, then a Latin one: spacing
    // after each character but the last, the space's word-spacing once, as
    // in a left-to-right run, so that the x after them moves by as much.
    const std::string content = "\u05d0\u05d1 \u05d2x";
    const double plain = Svg(text("x='10' y='50'", content)).bounds().width();
    EXPECT_NEAR(Svg(text("x='10' y='50' letter-spacing='5'", content)).bounds().width(), plain + 4 * 5, 0.5);
    EXPECT_NEAR(Svg(text("x='10' y='50' word-spacing='9'", content)).bounds().width(), plain + 9, 0.5);
}
