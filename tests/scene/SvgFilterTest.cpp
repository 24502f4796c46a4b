// The reader's filters: the region in the document from its units, the
// primitives' inputs chained by result names, lengths and offsets through
// the element's transform and the primitive units, each primitive's own
// attributes, the colour space, a filter with a primitive the harness
// does not apply, and CSS filter functions.
#include "ReadSvg.h"

#include <gtest/gtest.h>

using harness::FilterKind;

namespace {

// Throws instead of using an ASSERT macro, which needs a function returning void; GoogleTest
// reports the exception as a failure of the running test. The reference leads into what svg holds,
// so the Svg must outlive it.
const harness::Filter& filterOf(const Svg& svg, std::size_t k = 0) {
    const harness::GroupArt& group = svg.group(k);
    if (!group.filter) throw std::runtime_error("no filter");
    return *group.filter;
}

}  // namespace

// Boxes are written left, bottom, right, top. By default the region starts a tenth of the box
// before it and is 1.2 times its size: x runs from 20 - 4 to 60 + 4, and y from 8 to 32, which
// turned up in a height of 100 is 68 to 92. In the second case the numbers are fractions of the
// box, so a width of 0.5 is 20 and x ends at 40. In the third they are user units, and y from 5 to
// 25 becomes 75 to 95.
TEST(SvgFilter, TheRegionIsTheBoundingBoxWidenedByATenthOrWhatItsUnitsSay) {
    struct Case {
        const char* filter;
        harness::DocumentBox expected;  // the document is 100 high, y up
    } cases[] = {
        // The rectangle is (20, 10) … (60, 30): 4 and 2 wider each side.
        {"<filter id='f'><feFlood/></filter>", {16, 68, 64, 92}},
        {"<filter id='f' x='0' y='0' width='0.5' height='1'><feFlood/></filter>", {20, 70, 40, 90}},
        {"<filter id='f' filterUnits='userSpaceOnUse' x='5' y='5' width='10' height='20'><feFlood/></filter>",
         {5, 75, 15, 95}},
    };
    for (const Case& c : cases) {
        const Svg svg(std::string(c.filter) +
                      "<rect x='20' y='10' width='40' height='20' filter='url(#f)'/>");
        const harness::DocumentBox& r = filterOf(svg).region;
        EXPECT_DOUBLE_EQ(r.left, c.expected.left) << c.filter;
        EXPECT_DOUBLE_EQ(r.bottom, c.expected.bottom) << c.filter;
        EXPECT_DOUBLE_EQ(r.right, c.expected.right) << c.filter;
        EXPECT_DOUBLE_EQ(r.top, c.expected.top) << c.filter;
    }
}

// An input of 0 or more is the index of an earlier primitive in the list, and the two sources have
// constants of their own. The primitives here are offset 0, blur 1, flood 2, composite 3 and merge
// 4.
TEST(SvgFilter, InputsChainByResultNamesAndTheSources) {
    const Svg svg(
        "<filter id='f'>"
        "<feOffset in='SourceAlpha' dx='2' result='moved'/>"
        "<feGaussianBlur stdDeviation='1'/>"
        "<feFlood flood-color='red' flood-opacity='0.5' result='red'/>"
        "<feComposite in='red' in2='moved' operator='arithmetic' k2='0.5' k3='0.25'/>"
        "<feMerge><feMergeNode in='moved'/><feMergeNode in='SourceGraphic'/><feMergeNode "
        "in='nothing'/></feMerge>"
        "</filter><rect width='10' height='10' filter='url(#f)'/>");
    const std::vector<harness::FilterPrimitive>& p = filterOf(svg).primitives;
    ASSERT_EQ(p.size(), 5u);
    EXPECT_EQ(p[0].inputs, (std::vector<int32_t>{harness::kSourceAlpha}));
    EXPECT_EQ(p[1].inputs, (std::vector<int32_t>{0})) << "no in: the result before";
    EXPECT_EQ(p[2].colour.red, 255);
    EXPECT_DOUBLE_EQ(p[2].opacity, 0.5);
    EXPECT_EQ(p[3].compositeOperator, harness::CompositeOperator::arithmetic);
    // The order is in, then in2: 'red' is the flood at 2 and 'moved' the offset at 0. Swapping
    // them would swap what k2 and k3 weigh.
    EXPECT_EQ(p[3].inputs, (std::vector<int32_t>{2, 0}));
    EXPECT_DOUBLE_EQ(p[3].k2, 0.5);
    EXPECT_DOUBLE_EQ(p[3].k3, 0.25);
    // A merge has one input for each feMergeNode, in their order. The unknown name falls back to
    // the composite at 3, so the node is kept, not dropped.
    EXPECT_EQ(p[4].inputs, (std::vector<int32_t>{0, harness::kSourceGraphic, 3}))
        << "a name of nothing: the result before";
}

// The unequal scale shows that each axis takes its own factor: the deviations 1 and 2 become 1 × 2
// = 2 and 2 × 3 = 6, and the offset 3, 4 becomes 6 across and 12 down.
TEST(SvgFilter, LengthsAndOffsetsGoThroughTheTransformAndThePrimitiveUnits) {
    const Svg scaled(
        "<filter id='f'><feGaussianBlur stdDeviation='1 2'/><feOffset dx='3' dy='4'/>"
        "<feMorphology operator='dilate' radius='1.5'/></filter>"
        "<rect width='10' height='10' transform='scale(2 3)' filter='url(#f)'/>");
    const std::vector<harness::FilterPrimitive>& p = filterOf(scaled).primitives;
    ASSERT_EQ(p.size(), 3u);
    EXPECT_DOUBLE_EQ(p[0].deviationX, 2);
    EXPECT_DOUBLE_EQ(p[0].deviationY, 6);
    EXPECT_DOUBLE_EQ(p[1].dx, 6);
    EXPECT_DOUBLE_EQ(p[1].dy, -12) << "SVG's down is the document's minus y";
    EXPECT_TRUE(p[2].dilate);
    // A single radius serves both axes before the transform, so 1.5 becomes 1.5 × 2 = 3 across and
    // 1.5 × 3 = 4.5 up and down.
    EXPECT_DOUBLE_EQ(p[2].radiusX, 3);
    EXPECT_DOUBLE_EQ(p[2].radiusY, 4.5);

    const Svg boxed(
        "<filter id='f' primitiveUnits='objectBoundingBox'><feGaussianBlur stdDeviation='0.1'/></filter>"
        "<rect width='40' height='20' filter='url(#f)'/>");
    // In bounding box units one number still gives two deviations, because it is a fraction of
    // each side: 0.1 × 40 = 4 and 0.1 × 20 = 2.
    EXPECT_DOUBLE_EQ(filterOf(boxed).primitives[0].deviationX, 4);
    EXPECT_DOUBLE_EQ(filterOf(boxed).primitives[0].deviationY, 2);
}

// The filter asks for sRGB and one primitive for linearRGB, so the inherited value and the
// override can be told apart.
TEST(SvgFilter, EachPrimitiveReadsItsOwnAttributesAndColourSpace) {
    const Svg svg(
        "<filter id='f' color-interpolation-filters='sRGB'>"
        "<feColorMatrix type='saturate' values='0'/>"
        "<feComponentTransfer color-interpolation-filters='linearRGB'>"
        "<feFuncR type='table' tableValues='1 0'/><feFuncA type='linear' slope='0.5'/></feComponentTransfer>"
        "<feBlend in2='SourceGraphic' mode='screen'/>"
        "<feDropShadow dx='1' stdDeviation='0.5' flood-color='#00f'/>"
        "</filter><rect width='10' height='10' filter='url(#f)'/>");
    const std::vector<harness::FilterPrimitive>& p = filterOf(svg).primitives;
    ASSERT_EQ(p.size(), 4u);
    EXPECT_FALSE(p[0].linearRgb) << "from the filter";
    EXPECT_TRUE(p[1].linearRgb) << "its own";
    EXPECT_NEAR(p[0].matrix[0], 0.213, 1e-9) << "saturate 0: luminance weights";
    EXPECT_NEAR(p[0].matrix[1], 0.715, 1e-9);
    // The transfer array is indexed by channel: red 0, green 1, blue 2, alpha 3. Green has no
    // feFuncG here and so must stay the identity.
    EXPECT_EQ(p[1].transfer[0].kind, harness::TransferKind::table);
    EXPECT_EQ(p[1].transfer[0].table, (std::vector<double>{1, 0}));
    EXPECT_EQ(p[1].transfer[1].kind, harness::TransferKind::identity);
    EXPECT_DOUBLE_EQ(p[1].transfer[3].slope, 0.5);
    EXPECT_EQ(p[2].blend, harness::BlendMode::screen);
    // The blend has no in, so its first input is the component transfer at 1; in2 names the
    // source.
    EXPECT_EQ(p[2].inputs, (std::vector<int32_t>{1, harness::kSourceGraphic}));
    EXPECT_EQ(p[3].kind, FilterKind::dropShadow);
    EXPECT_DOUBLE_EQ(p[3].dx, 1);
    EXPECT_DOUBLE_EQ(p[3].dy, -2) << "dy 2 unless told";
    EXPECT_EQ(p[3].colour.blue, 255);
}

// The noise is laid out in the element's user space, so frequencies and tile keep the numbers
// written in the file, and the transform shows up in userFromDocument alone. With the scale of 2
// applied, the tile would be 40 wide, not 20.
TEST(SvgFilter, TurbulenceReadsItsNoiseAndTilesTheSubregionOfTheUserSpace) {
    const Svg svg(
        "<filter id='f' filterUnits='userSpaceOnUse' x='0' y='0' width='40' height='30'>"
        "<feTurbulence type='fractalNoise' baseFrequency='0.05 0.1' numOctaves='3' seed='7.5' "
        "stitchTiles='stitch' x='5' y='6' width='20' height='10'/>"
        "<feTurbulence baseFrequency='-1' numOctaves='1000'/>"
        "</filter><rect width='10' height='10' transform='translate(10 20) scale(2)' filter='url(#f)'/>");
    const std::vector<harness::FilterPrimitive>& p = filterOf(svg).primitives;
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].kind, FilterKind::turbulence);
    const harness::Turbulence& t = p[0].turbulence;
    EXPECT_TRUE(t.fractalNoise);
    EXPECT_DOUBLE_EQ(t.baseFrequencyX, 0.05);
    EXPECT_DOUBLE_EQ(t.baseFrequencyY, 0.1);
    EXPECT_EQ(t.octaves, 3);
    EXPECT_DOUBLE_EQ(t.seed, 7.5);
    EXPECT_TRUE(t.stitch);
    EXPECT_DOUBLE_EQ(t.tileX, 5);
    EXPECT_DOUBLE_EQ(t.tileWidth, 20);
    EXPECT_DOUBLE_EQ(t.tileHeight, 10);
    // The document's (30, 60) is the rectangle's user space (10, 10):
    // translated, scaled and y turned up in a root 100 high.
    const harness::Affine& u = t.userFromDocument;
    // Forward, the user point (10, 10) scales to (20, 20), moves to (30, 40) and, turned up in a
    // height of 100, lands on (30, 60). The affine must undo all three steps.
    EXPECT_NEAR(u.a * 30 + u.c * 60 + u.e, 10, 1e-12);
    EXPECT_NEAR(u.b * 30 + u.d * 60 + u.f, 10, 1e-12);
    // A negative frequency is none, with a warning; octaves are capped.
    EXPECT_FALSE(p[1].turbulence.fractalNoise);
    EXPECT_EQ(p[1].turbulence.baseFrequencyX, 0);
    // The 1000 octaves asked for come down to the harness's limit, and the primitive itself is
    // kept.
    EXPECT_EQ(p[1].turbulence.octaves, harness::kMaxTurbulenceOctaves);
    EXPECT_EQ(count(svg.scene.warnings, "baseFrequency: expected numbers of 0 or more"), 1);
}

// One primitive that cannot be applied drops the whole filter: the blur beside feTile in the first
// filter is not applied on its own. A reference to no filter ends the same way, with the element
// drawn plain.
TEST(SvgFilter, AFilterWithAnotherPrimitiveIsNotAppliedAndTheElementIsDrawn) {
    const Svg svg(
        "<filter id='f'><feTile/><feGaussianBlur stdDeviation='1'/></filter>"
        "<filter id='g'><feTile/></filter>"
        "<rect width='10' height='10' filter='url(#f)'/><rect width='10' height='10' filter='url(#g)'/>"
        "<rect width='10' height='10' filter='url(#none)'/>");
    ASSERT_EQ(svg.scene.artwork.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_NE(svg.document.pathArt(svg.art(k)), nullptr) << "no group, no filter";
    // Two filters hold an feTile, yet the warning comes once.
    EXPECT_EQ(count(svg.scene.warnings, "<feTile> is not applied"), 1);
    EXPECT_EQ(count(svg.scene.warnings, "names no <filter>"), 1);
}

TEST(SvgFilter, EachFilterFunctionIsThePrimitiveItStandsFor) {
    using P = harness::FilterPrimitive;
    // Each case checks a single number, which a captureless lambda picks out of the primitive;
    // such a lambda converts to the plain function pointer in this field.
    struct Case {
        const char* function;
        FilterKind kind;
        double (*of)(const P&);
        double expected;
    } cases[] = {
        {"blur(2)", FilterKind::gaussianBlur, [](const P& p) { return p.deviationY; }, 2},
        {"blur(3pt)", FilterKind::gaussianBlur, [](const P& p) { return p.deviationX; }, 4},
        {"blur()", FilterKind::gaussianBlur, [](const P& p) { return p.deviationX; }, 0},
        // Offsets into the document, y up.
        {"drop-shadow(3px 4px 2px red)", FilterKind::dropShadow, [](const P& p) { return p.dy; }, -4},
        {"drop-shadow(rgba(255, 0, 0, 0.5) 3 4)", FilterKind::dropShadow,
         [](const P& p) { return p.opacity; }, 0.5},
        {"drop-shadow(3 4 2)", FilterKind::dropShadow, [](const P& p) { return double(p.colour.green); },
         128},  // the element's color
        {"brightness(0.5)", FilterKind::componentTransfer, [](const P& p) { return p.transfer[0].slope; },
         0.5},
        {"contrast(200%)", FilterKind::componentTransfer, [](const P& p) { return p.transfer[1].intercept; },
         -0.5},
        {"invert(0.25)", FilterKind::componentTransfer, [](const P& p) { return p.transfer[2].table[0]; },
         0.25},
        {"invert(3)", FilterKind::componentTransfer, [](const P& p) { return p.transfer[2].table[0]; }, 1},
        {"opacity(40%)", FilterKind::componentTransfer, [](const P& p) { return p.transfer[3].table[1]; },
         0.4},
        {"opacity()", FilterKind::componentTransfer, [](const P& p) { return p.transfer[3].table[1]; }, 1},
        {"grayscale(1)", FilterKind::colorMatrix, [](const P& p) { return p.matrix[1]; }, 0.7152},
        {"grayscale(0)", FilterKind::colorMatrix, [](const P& p) { return p.matrix[1]; }, 0},
        {"sepia(100%)", FilterKind::colorMatrix, [](const P& p) { return p.matrix[0]; }, 0.393},
        {"saturate(0)", FilterKind::colorMatrix, [](const P& p) { return p.matrix[0]; }, 0.213},
        // Every unit of angle: half a turn.
        {"hue-rotate(180deg)", FilterKind::colorMatrix, [](const P& p) { return p.matrix[0]; },
         0.213 - 0.787},
        {"hue-rotate(0.5turn)", FilterKind::colorMatrix, [](const P& p) { return p.matrix[0]; },
         0.213 - 0.787},
        {"hue-rotate(200grad)", FilterKind::colorMatrix, [](const P& p) { return p.matrix[0]; },
         0.213 - 0.787},
        {"hue-rotate(3.14159265359rad)", FilterKind::colorMatrix, [](const P& p) { return p.matrix[0]; },
         0.213 - 0.787},
    };
    // Some expected values are worked out. 3pt is 3 × 4 / 3 = 4 pixels. Contrast 2 has the
    // intercept 0.5 - 0.5 × 2 = -0.5. An inversion's table runs from the amount to 1 less it, and
    // 3 is cut to 1. Opacity's table ends at the amount. Half a turn has cosine -1 and sine 0,
    // which leaves 0.213 - 0.787 in the matrix's first entry.
    for (const Case& c : cases) {
        // Both ways of writing the property must read alike, so each function runs as an attribute
        // and as a style.
        for (const std::string& form : {"filter='" + std::string(c.function) + "'",
                                        "style='filter: " + std::string(c.function) + "'"}) {
            // The color is there for the shadow written without one: the 80 in #008000 is
            // hexadecimal for 128, the green that case expects.
            const Svg svg("<rect width='10' height='10' color='#008000' " + form + "/>");
            // The message is built only if the assertion fails, and then there is a first warning
            // to print.
            ASSERT_TRUE(svg.scene.warnings.empty()) << svg.scene.warnings[0];
            const std::vector<harness::FilterPrimitive>& p = filterOf(svg).primitives;
            ASSERT_EQ(p.size(), 1u) << form;
            EXPECT_EQ(p[0].kind, c.kind) << form;
            EXPECT_NEAR(c.of(p[0]), c.expected, 1e-9) << form;
            EXPECT_TRUE(p[0].linearRgb) << form;
        }
    }
}

// A blur spreads three deviations to every side, and a shadow adds the length of its offset to its
// own blur: blur(1) gives 3, and drop-shadow(3 4 1) gives 3 + 5, as (3, 4) is 5 long. Colour
// functions add nothing. The stroke of 2 reaches 1 past the rectangle, hence 19 to 61 across.
TEST(SvgFilter, FilterFunctionsChainInOrderOverWhatTheArtsCoverAndTheirSpread) {
    struct Case {
        const char* functions;
        std::size_t primitives;
        double spread;  // past the stroked rectangle's (19, 69) … (61, 91)
    } cases[] = {
        {"sepia(1) opacity(0.5)", 2, 0},
        {"sepia(1) blur(1) opacity(0.5)", 3, 3},
        {"blur(1) drop-shadow(3 4 1)", 2, 3 + 3 + 5},
    };
    for (const Case& c : cases) {
        const Svg svg(
            "<rect x='20' y='10' width='40' height='20' stroke='#000' stroke-width='2' "
            "stroke-linejoin='round' filter='" +
            std::string(c.functions) + "'/>");
        const harness::Filter& f = filterOf(svg);
        ASSERT_EQ(f.primitives.size(), c.primitives) << c.functions;
        for (std::size_t k = 0; k < f.primitives.size(); ++k) {
            // The first function takes the source and each later one the result just before it, so
            // the written order is the order of application.
            EXPECT_EQ(f.primitives[k].inputs,
                      std::vector<int32_t>{k == 0 ? harness::kSourceGraphic : int32_t(k - 1)});
        }
        EXPECT_DOUBLE_EQ(f.region.left, 19 - c.spread) << c.functions;
        EXPECT_DOUBLE_EQ(f.region.bottom, 69 - c.spread) << c.functions;
        EXPECT_DOUBLE_EQ(f.region.right, 61 + c.spread) << c.functions;
        // The third case has a spread of 11 and a top of 91 + 11 = 102, above the document's 100:
        // the region is not cut to the canvas.
        EXPECT_DOUBLE_EQ(f.region.top, 91 + c.spread) << c.functions;
    }
    // Under a scale of 2 the deviation and the spread double.
    const Svg svg("<g transform='scale(2)'><rect width='10' height='10' filter='blur(1)'/></g>");
    const harness::Filter& f = filterOf(svg);
    EXPECT_DOUBLE_EQ(f.primitives[0].deviationX, 2);
    // The scaled rectangle runs from 0 to 20 with no stroke, and three deviations of 2 make 6 on
    // each side, so the region goes from -6 to 26.
    EXPECT_DOUBLE_EQ(f.region.left, -6);
    EXPECT_DOUBLE_EQ(f.region.right, 26);
}

TEST(SvgFilter, AListOfAReferenceAndFunctionsAppliesTheReferenceWithAWarning) {
    const Svg svg(
        "<filter id='f'><feOffset dx='1'/></filter>"
        "<rect width='10' height='10' filter='url(#f) blur(2)'/><rect width='10' height='10' "
        "filter='url(#f)'/>");
    // A size of 1 shows that the blur after the url() was left out, not chained behind the offset.
    ASSERT_EQ(filterOf(svg, 0).primitives.size(), 1u);
    EXPECT_EQ(filterOf(svg, 0).primitives[0].kind, FilterKind::offset);
    EXPECT_EQ(filterOf(svg, 1).primitives[0].kind, FilterKind::offset);
    // The second rectangle uses the same filter by a plain reference and must add no warning, so
    // the whole scene has one.
    ASSERT_EQ(svg.scene.warnings.size(), 1u);
    EXPECT_NE(svg.scene.warnings[0].find("applies the url()'s <filter> alone"), std::string::npos);
}

// One bad function spoils the whole list, so the valid sepia(1) is not applied when blur(-1)
// follows it. The others fail on a negative amount, a percentage where a length is due, an angle
// without a unit, a shadow with one offset, with lengths split by its colour or with two colours,
// an unknown name, an unclosed bracket and a stray number.
TEST(SvgFilter, AMalformedListOfFilterFunctionsIsNoFilterWithAWarning) {
    for (const char* functions :
         {"blur(-1)", "blur(10%)", "brightness(-1)", "saturate(x)", "hue-rotate(90)", "drop-shadow(1px)",
          "drop-shadow(1px red 2px)", "drop-shadow(1 2 -3)", "drop-shadow(red blue 1 2)", "frobnicate(1)",
          "blur(2", "sepia(1) 2", "sepia(1) blur(-1)"}) {
        const Svg svg("<rect width='10' height='10' style='filter: " + std::string(functions) + "'/>");
        ASSERT_EQ(svg.scene.artwork.size(), 1u) << functions;
        EXPECT_NE(svg.document.pathArt(svg.art(0)), nullptr) << functions << ": drawn without a filter";
        ASSERT_EQ(svg.scene.warnings.size(), 1u) << functions;
        EXPECT_NE(svg.scene.warnings[0].find("line 1 <rect> filter: expected "), std::string::npos)
            << svg.scene.warnings[0];
        // The warning quotes the list in full, even where only its last function is at fault.
        EXPECT_NE(svg.scene.warnings[0].find("got '" + std::string(functions) + "'; no filter"),
                  std::string::npos)
            << svg.scene.warnings[0];
    }
}
