// The reader's blending and order: mix-blend-mode and isolation from styles
// (never from attributes, which SVG does not give them), and paint-order.
#include "ReadSvg.h"

#include <gtest/gtest.h>

using harness::BlendMode;

// The grouped column stands apart because blend alone does not decide it: isolation groups an
// element whose blend is normal, while a written mix-blend-mode of normal leaves the plain art.
TEST(SvgBlending, ABlendModeOrIsolationFromAStyleGroupsTheElement) {
    struct Case {
        const char* element;
        BlendMode blend;
        bool isolated;
        bool grouped;
    } cases[] = {
        {"<rect width='5' height='5' style='mix-blend-mode: screen'/>", BlendMode::screen, false, true},
        {"<g style='mix-blend-mode:color-dodge'><rect width='5' height='5'/></g>", BlendMode::colorDodge,
         false, true},
        {"<rect width='5' height='5' style='mix-blend-mode: luminosity'/>", BlendMode::luminosity, false,
         true},
        {"<g style='isolation: isolate'><rect width='5' height='5'/></g>", BlendMode::normal, true, true},
        // Not presentation attributes: drawn as if not there.
        {"<rect width='5' height='5' mix-blend-mode='screen' isolation='isolate'/>", BlendMode::normal, false,
         false},
        {"<rect width='5' height='5' style='mix-blend-mode: normal'/>", BlendMode::normal, false, false},
    };
    for (const Case& c : cases) {
        const Svg svg(c.element);
        // A wrong count stops the test here, since the lines below look up the first art.
        ASSERT_EQ(svg.scene.artwork.size(), 1u) << c.element;
        const harness::GroupArt* group = svg.document.groupArt(svg.art(0));
        EXPECT_EQ(group != nullptr, c.grouped) << c.element;
        // Without a group there is no blend or isolated to compare, so those columns go unread for
        // the last two cases.
        if (!group) continue;
        EXPECT_EQ(group->blend, c.blend) << c.element;
        EXPECT_EQ(group->isolated, c.isolated) << c.element;
    }
}

TEST(SvgBlending, AnUnknownBlendModeIsWarnedAndIgnored) {
    const Svg svg("<rect width='5' height='5' style='mix-blend-mode: plus-lighter'/>");
    // The unknown value counts as none given, so the rectangle stays a bare art instead of joining
    // a group with the normal blend.
    EXPECT_EQ(svg.document.groupArt(svg.art(0)), nullptr);
    EXPECT_EQ(count(svg.scene.warnings, "mix-blend-mode: expected normal, multiply"), 1);
}

// Names left out of paint-order follow in the usual order of fill, stroke, markers. So 'markers
// stroke' means markers, stroke, fill and gives strokeFirst, while 'markers' means markers, fill,
// stroke and gives fillFirst.
TEST(SvgBlending, PaintOrderPutsTheStrokeUnderTheFillWhenItComesFirst) {
    struct Case {
        const char* order;
        harness::PaintOrder expected;
    } cases[] = {
        {"normal", harness::PaintOrder::fillFirst},
        {"stroke", harness::PaintOrder::strokeFirst},
        {"markers stroke", harness::PaintOrder::strokeFirst},
        {"fill", harness::PaintOrder::fillFirst},
        {"markers", harness::PaintOrder::fillFirst},
        {"stroke fill markers", harness::PaintOrder::strokeFirst},
    };
    for (const Case& c : cases) {
        const Svg svg(std::string("<rect width='5' height='5' stroke='red' paint-order='") + c.order + "'/>");
        EXPECT_EQ(svg.style(std::size_t{0}).order, c.expected) << c.order;
    }
    // Inherited, and a malformed value ignored with a warning.
    const Svg inherited(
        "<g style='paint-order: stroke'><rect width='5' height='5' stroke='red'/></g>"
        "<rect width='5' height='5' stroke='red' paint-order='stroke stroke'/>");
    EXPECT_EQ(inherited.style(std::size_t{0}).order, harness::PaintOrder::strokeFirst);
    // This rectangle stands outside the group, so it inherits nothing; its value names stroke
    // twice, and dropping it leaves fillFirst.
    EXPECT_EQ(inherited.style(std::size_t{1}).order, harness::PaintOrder::fillFirst);
    EXPECT_EQ(count(inherited.scene.warnings, "paint-order"), 1);
}
