// The reader's patterns: the tile and its transform in the document's
// pattern space for each kind of units, href inheritance of attributes and
// content, and the patterns that paint nothing.
#include "ReadSvg.h"

#include <gtest/gtest.h>

namespace {

const harness::Pattern& patternOf(const Svg& svg, std::size_t k = 0) {
    const harness::Paint& fill = svg.style(k).fill;
    if (fill.kind != harness::PaintKind::pattern) throw std::runtime_error("no pattern fill");
    return fill.pattern;
}

// Where a point of SVG's pattern space (y down) lands in the document.
PathPoint placed(const harness::Pattern& p, double x, double y) {
    return p.transform.apply(PathPoint{static_cast<float>(x), static_cast<float>(-y)});
}

}  // namespace

TEST(SvgPattern, TheTileLiesWhereItsUnitsAndTransformPutIt) {
    struct Case {
        const char* reason;
        const char* pattern;
        double x, y, width, height;  // the tile in the shape's user space (SVG's y down)
        PathPoint corner;            // the tile's top left corner in the document (100 high)
    } cases[] = {
        {"user space",
         "patternUnits='userSpaceOnUse' x='3' y='4' width='10' height='8'",
         3,
         4,
         10,
         8,
         {3, 96}},
        // The shape's box is (20, 10) … (60, 30).
        {"bounding box fractions", "x='0.5' y='0' width='0.25' height='0.5'", 40, 10, 10, 10, {40, 90}},
        {"moved by its transform",
         "patternUnits='userSpaceOnUse' width='10' height='10' patternTransform='translate(5 6)'",
         0,
         0,
         10,
         10,
         {5, 94}},
    };
    for (const Case& c : cases) {
        const Svg svg(std::string("<pattern id='p' ") + c.pattern +
                      "><rect width='2' height='2'/></pattern>"
                      "<rect x='20' y='10' width='40' height='20' fill='url(#p)'/>");
        const harness::Pattern& p = patternOf(svg);
        EXPECT_DOUBLE_EQ(p.left, c.x) << c.reason;
        EXPECT_DOUBLE_EQ(p.bottom, -(c.y + c.height)) << c.reason;
        EXPECT_DOUBLE_EQ(p.width, c.width) << c.reason;
        EXPECT_DOUBLE_EQ(p.height, c.height) << c.reason;
        const PathPoint corner = placed(p, c.x, c.y);
        EXPECT_FLOAT_EQ(corner.x, c.corner.x) << c.reason;
        EXPECT_FLOAT_EQ(corner.y, c.corner.y) << c.reason;
        ASSERT_NE(svg.document.groupArt(p.tile), nullptr) << c.reason;
    }
}

TEST(SvgPattern, ContentIsPlacedByTheViewBoxOrTheBoundingBoxFromTheTilesCorner) {
    // A 2 × 2 square of content; the tile from (10, 10), 20 × 20.
    struct Case {
        const char* reason;
        const char* attributes;
        double right;  // the content square's right edge in SVG's pattern space
    } cases[] = {
        {"user units", "", 12},
        {"a view box of 4 wide onto 20", "viewBox='0 0 4 4'", 20},
        {"bounding box units (the shape is 40 wide)", "patternContentUnits='objectBoundingBox'", 90},
    };
    for (const Case& c : cases) {
        const Svg svg(
            std::string(
                "<pattern id='p' patternUnits='userSpaceOnUse' x='10' y='10' width='20' height='20' ") +
            c.attributes +
            "><rect width='2' height='2'/></pattern>"
            "<rect x='20' y='10' width='40' height='20' fill='url(#p)'/>");
        const harness::Pattern& p = patternOf(svg);
        const harness::GroupArt* tile = svg.document.groupArt(p.tile);
        ASSERT_NE(tile, nullptr);
        GridBounds b{};
        ASSERT_EQ(svg.document.readArtBounds(tile->children.at(0), &b), 0) << c.reason;
        EXPECT_FLOAT_EQ(b.left, 10) << c.reason;
        EXPECT_FLOAT_EQ(b.top, -10) << c.reason << ": the content is in the pattern's space, y up";
        EXPECT_FLOAT_EQ(b.right, static_cast<float>(c.right)) << c.reason;
    }
}

TEST(SvgPattern, AttributesAndContentAreInheritedThroughHref) {
    const Svg svg(
        "<pattern id='base' patternUnits='userSpaceOnUse' width='8' height='6'>"
        "<circle r='2' fill='red'/></pattern>"
        "<pattern id='p' href='#base' height='9'/>"
        "<rect width='50' height='50' fill='url(#p)'/>");
    const harness::Pattern& p = patternOf(svg);
    EXPECT_DOUBLE_EQ(p.width, 8) << "from the base";
    EXPECT_DOUBLE_EQ(p.height, 9) << "its own";
    ASSERT_NE(svg.document.groupArt(p.tile), nullptr);
    EXPECT_EQ(svg.document.groupArt(p.tile)->children.size(), 1u) << "the base's content";
    EXPECT_TRUE(svg.scene.warnings.empty());
}

TEST(SvgPattern, APatternOfNoAreaNoContentOrInsideItselfPaintsNothing) {
    const char* cases[] = {
        "<pattern id='p' width='0' height='5'><rect width='2' height='2'/></pattern>",
        "<pattern id='p' width='5' height='5'/>",
        "<pattern id='p' width='0.5' height='0.5' viewBox='0 0 0 4'><rect width='2' height='2'/></pattern>",
    };
    for (const char* pattern : cases) {
        const Svg svg(std::string(pattern) + "<rect width='50' height='50' fill='url(#p)' stroke='blue'/>");
        EXPECT_EQ(svg.style(std::size_t{0}).fill.kind, harness::PaintKind::none) << pattern;
    }
    // A tile whose content is painted with the pattern itself: drawn once, the inner paint none.
    const Svg self(
        "<pattern id='p' patternUnits='userSpaceOnUse' width='10' height='10'>"
        "<rect width='5' height='5' fill='url(#p)' stroke='red'/></pattern>"
        "<rect width='50' height='50' fill='url(#p)'/>");
    const harness::Pattern& p = patternOf(self);
    const ArtHandle inner = self.document.groupArt(p.tile)->children.at(0);
    EXPECT_EQ(self.style(inner).fill.kind, harness::PaintKind::none);
}
