// The reader's markers: where each lands and how it is turned (auto,
// auto-start-reverse, angles), which vertices take start, mid and end
// markers (arcs cut into curves add none), markerUnits and viewBox sizes,
// overflow clipping, paint-order, and a marker inside itself.
#include "ReadSvg.h"

#include <gtest/gtest.h>

namespace {

// A 4 × 2 marker whose left middle sits on the vertex, in user units unless told.
std::string marker(const std::string& attributes) {
    return "<marker id='m' markerWidth='4' markerHeight='2' refX='0' refY='1' " + attributes +
           "><rect width='4' height='2'/></marker>";
}

GridBounds boundsOf(const Svg& svg, ArtHandle art) {
    GridBounds b{};
    EXPECT_EQ(svg.document.readArtBounds(art, &b), 0);
    return b;
}

}  // namespace

TEST(SvgMarker, AMarkerSitsOnItsVertexTurnedAsOrientSays) {
    struct Case {
        const char* reason;
        const char* attributes;
        const char* place;
        GridBounds expected;  // in the document, 100 high, y up
    } cases[] = {
        // The line runs right from (10, 10) to (50, 10).
        {"auto at the end: along the line",
         "orient='auto' markerUnits='userSpaceOnUse'",
         "marker-end",
         {50, 91, 54, 89}},
        {"auto at the start: along the line",
         "orient='auto' markerUnits='userSpaceOnUse'",
         "marker-start",
         {10, 91, 14, 89}},
        {"auto-start-reverse: backwards at the start",
         "orient='auto-start-reverse' markerUnits='userSpaceOnUse'",
         "marker-start",
         {6, 91, 10, 89}},
        // SVG's y runs down: 90 degrees turns the marker downwards.
        {"an angle", "orient='90' markerUnits='userSpaceOnUse'", "marker-end", {49, 90, 51, 86}},
        {"no orient: not turned, in stroke widths (3)", "", "marker-end", {50, 93, 62, 87}},
    };
    for (const Case& c : cases) {
        const Svg svg(marker(c.attributes) +
                      "<line x1='10' y1='10' x2='50' y2='10' stroke='black' stroke-width='3' " + c.place +
                      "='url(#m)'/>");
        ASSERT_EQ(svg.scene.artwork.size(), 2u) << c.reason;
        const GridBounds b = boundsOf(svg, svg.art(1));
        EXPECT_NEAR(b.left, c.expected.left, 1e-4) << c.reason;
        EXPECT_NEAR(b.top, c.expected.top, 1e-4) << c.reason;
        EXPECT_NEAR(b.right, c.expected.right, 1e-4) << c.reason;
        EXPECT_NEAR(b.bottom, c.expected.bottom, 1e-4) << c.reason;
    }
}

TEST(SvgMarker, StartMidAndEndMarkersGoOnTheVerticesOfThePathData) {
    struct Case {
        const char* shape;
        std::size_t markers;
    } cases[] = {
        {"<path d='M0 0L10 0L10 10L0 10'/>", 4},         // start, two mids, end
        {"<path d='M0 0L10 0M20 0L30 0'/>", 4},          // a subpath's start is a mid vertex
        {"<path d='M0 0A10 10 0 1 1 0 20L5 30'/>", 3},   // an arc cut into curves is one segment
        {"<polygon points='0,0 10,0 10,10 0,10'/>", 5},  // closed: the start again at the end
        {"<polyline points='0,0 10,0'/>", 2},
        {"<rect width='10' height='10'/>", 0},  // rectangles take no markers
    };
    for (const Case& c : cases) {
        const Svg svg(marker("markerUnits='userSpaceOnUse' style='overflow: visible'") +
                      "<g style='marker: url(#m)' fill='none' stroke='black'>" + c.shape + "</g>");
        EXPECT_EQ(svg.scene.artwork.size(), 1 + c.markers) << c.shape;
    }
}

TEST(SvgMarker, AViewBoxSizesTheContentAndOverflowSaysWhetherItIsCut) {
    // A view box of 8 × 4 onto 4 × 2: the content at half size, cut to the viewport.
    const Svg cut(
        "<marker id='m' viewBox='0 0 8 4' markerWidth='4' markerHeight='2' refY='2' "
        "markerUnits='userSpaceOnUse'><rect width='16' height='4'/></marker>"
        "<line x1='10' y1='10' x2='50' y2='10' stroke='black' marker-end='url(#m)'/>");
    const harness::GroupArt* group = cut.document.groupArt(cut.art(1));
    ASSERT_NE(group, nullptr);
    ASSERT_NE(group->clip, nullptr) << "overflow hidden by default";
    const GridBounds content = boundsOf(cut, group->children.at(0));
    EXPECT_NEAR(content.left, 50, 1e-4);
    EXPECT_NEAR(content.right, 58, 1e-4) << "16 wide at half size";
    EXPECT_NEAR(boundsOf(cut, cut.art(1)).right, 54, 1e-4) << "cut to the 4 wide viewport";

    const Svg shown(
        "<marker id='m' viewBox='0 0 8 4' markerWidth='4' markerHeight='2' refY='2' overflow='visible' "
        "markerUnits='userSpaceOnUse'><rect width='16' height='4'/></marker>"
        "<line x1='10' y1='10' x2='50' y2='10' stroke='black' marker-end='url(#m)'/>");
    EXPECT_EQ(shown.document.groupArt(shown.art(1)), nullptr) << "not cut";
    EXPECT_NEAR(boundsOf(shown, shown.art(1)).right, 58, 1e-4);
}

TEST(SvgMarker, PaintOrderCanPutTheMarkersUnderTheShape) {
    const std::string defs = marker("markerUnits='userSpaceOnUse'");
    const Svg after(defs + "<line x1='10' y1='10' x2='50' y2='10' stroke='black' marker-end='url(#m)'/>");
    const Svg before(defs +
                     "<line x1='10' y1='10' x2='50' y2='10' stroke='black' marker-end='url(#m)' "
                     "paint-order='markers'/>");
    ASSERT_EQ(after.scene.artwork.size(), 2u);
    ASSERT_EQ(before.scene.artwork.size(), 2u);
    EXPECT_NE(after.document.pathArt(after.art(0)), nullptr) << "the line, then its marker";
    EXPECT_NE(before.document.pathArt(before.art(1)), nullptr) << "the marker, then the line";
}

TEST(SvgMarker, AMarkerWhoseContentUsesItselfDrawsOnceAndAMissingOneIsWarned) {
    const Svg self(
        "<marker id='m' markerWidth='4' markerHeight='4' markerUnits='userSpaceOnUse'>"
        "<line x2='4' stroke='black' marker-end='url(#m)'/></marker>"
        "<line x1='10' y1='10' x2='50' y2='10' stroke='black' marker-end='url(#m)'/>"
        "<line x1='10' y1='10' x2='50' y2='10' stroke='black' marker-end='url(#nothing)'/>");
    EXPECT_EQ(self.scene.artwork.size(), 3u) << "two lines and one marker";
    EXPECT_EQ(count(self.scene.warnings, "names no <marker>"), 1);
}
