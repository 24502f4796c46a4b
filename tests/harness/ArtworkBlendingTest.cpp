// The rasterizer's blend modes, isolated groups and paint order: each mode's
// colour against values worked out by hand from the compositing formulas,
// a blended group over nothing showing its own colour on both backgrounds,
// isolation keeping a blend inside its group, and a stroke laid under its fill.
#include "ArtworkFixture.h"

#include "render/Rasterizer.h"

#include <array>

namespace {

using harness::BlendMode;

constexpr harness::Rgb kRed{255, 0, 0};
constexpr harness::Rgb kGreen{0, 255, 0};
constexpr harness::Rgb kBlue{0, 0, 255};

}  // namespace

TEST_F(ArtworkTest, AGroupsBlendModeMixesItsColourWithWhatLiesUnderIt) {
    struct Case {
        BlendMode mode;
        harness::Rgb backdrop, source;
        std::array<int, 3> expected;
    } cases[] = {
        {BlendMode::normal, {100, 200, 250}, {200, 100, 50}, {200, 100, 50}},
        {BlendMode::multiply, {100, 200, 250}, {200, 100, 50}, {78, 78, 49}},
        {BlendMode::screen, {255, 0, 0}, {0, 255, 0}, {255, 255, 0}},
        // Overlay is hard light with the backdrop deciding: dark (50, 64) multiplies.
        {BlendMode::overlay, {50, 200, 64}, {200, 100, 100}, {78, 188, 50}},
        {BlendMode::darken, {100, 200, 250}, {200, 100, 50}, {100, 100, 50}},
        {BlendMode::lighten, {100, 200, 250}, {200, 100, 50}, {200, 200, 250}},
        // A black backdrop stays black under a dodge.
        {BlendMode::colorDodge, {50, 100, 0}, {100, 50, 255}, {82, 124, 0}},
        // A white backdrop stays white under a burn.
        {BlendMode::colorBurn, {200, 100, 255}, {100, 200, 0}, {115, 57, 255}},
        {BlendMode::hardLight, {200, 100, 0}, {100, 200, 0}, {157, 188, 0}},
        // Light and dark sources, and the backdrop below a quarter (25).
        {BlendMode::softLight, {100, 100, 25}, {50, 200, 255}, {63, 134, 74}},
        {BlendMode::difference, {100, 200, 250}, {200, 100, 50}, {100, 100, 200}},
        {BlendMode::exclusion, {100, 200, 250}, {200, 100, 50}, {143, 143, 202}},
        // A gray backdrop has no hue or saturation to give.
        {BlendMode::hue, {128, 128, 128}, {255, 0, 0}, {128, 128, 128}},
        // The backdrop's red, its saturation 0 from the gray source, at red's luminosity 0.3.
        {BlendMode::saturation, {255, 0, 0}, {128, 128, 128}, {77, 77, 77}},
        // Red at the gray's luminosity: the colour clipped back inside the cube.
        {BlendMode::color, {128, 128, 128}, {255, 0, 0}, {255, 74, 74}},
        // The gray at blue's luminosity, 0.11.
        {BlendMode::luminosity, {128, 128, 128}, {0, 0, 255}, {28, 28, 28}},
    };
    const GridBounds bounds{0, 10, 10, 0};
    for (const Case& c : cases) {
        harness::GroupArt group;
        group.children.push_back(addShape(rectangle(0, 0, 10, 10), true, filled(c.source)));
        group.blend = c.mode;
        const harness::ArtList arts{addShape(rectangle(0, 0, 10, 10), true, filled(c.backdrop)),
                                    document.addGroup(group)};
        const harness::RasterArt& raster = *render(arts, bounds, kThreePlanes, 72, kOverWhite);
        for (int plane = 0; plane < 3; ++plane) {
            EXPECT_EQ(pixelAt(raster, plane, 5, 5), c.expected[static_cast<std::size_t>(plane)])
                << "mode " << static_cast<int>(c.mode) << ", plane " << plane;
        }
    }
}

TEST_F(ArtworkTest, ABlendedGroupOverNothingShowsItsOwnColourOnEitherBackground) {
    // The artwork is composited as a whole over the background, so a screen
    // over white does not turn white, and the two renderings still differ
    // only where nothing is drawn.
    const GridBounds bounds{0, 10, 20, 0};
    for (int32_t background : {kOverWhite, kOverBlack}) {
        harness::GroupArt group;
        group.children.push_back(addShape(rectangle(0, 0, 10, 10), true, filled(kGreen)));
        group.blend = BlendMode::screen;
        const harness::RasterArt& raster =
            *render({document.addGroup(group)}, bounds, kThreePlanes, 72, background);
        EXPECT_EQ(pixelAt(raster, 0, 5, 5), 0) << "background " << background;
        EXPECT_EQ(pixelAt(raster, 1, 5, 5), 255) << "background " << background;
        EXPECT_EQ(pixelAt(raster, 0, 15, 5), background == kOverWhite ? 255 : 0)
            << "the background itself, background " << background;
    }
}

TEST_F(ArtworkTest, AnIsolatedGroupKeepsTheBlendsInsideItFromWhatLiesUnder) {
    const GridBounds bounds{0, 10, 10, 0};
    for (bool isolated : {false, true}) {
        harness::GroupArt screened;
        screened.children.push_back(addShape(rectangle(0, 0, 10, 10), true, filled(kGreen)));
        screened.blend = BlendMode::screen;
        harness::GroupArt outer;
        outer.children.push_back(document.addGroup(screened));
        outer.isolated = isolated;
        const harness::ArtList arts{addShape(rectangle(0, 0, 10, 10), true, filled(kRed)),
                                    document.addGroup(outer)};
        const harness::RasterArt& raster = *render(arts, bounds, kThreePlanes, 72, kOverWhite);
        EXPECT_EQ(pixelAt(raster, 0, 5, 5), isolated ? 0 : 255)
            << (isolated ? "green over the isolated group's nothing" : "green screened over red");
        EXPECT_EQ(pixelAt(raster, 1, 5, 5), 255);
    }
}

TEST_F(ArtworkTest, AGrayRenderingBlendsTheGrays) {
    // Gray 100 multiplied by gray 128: 100 × 128 / 255 = 50.2.
    harness::GroupArt group;
    group.children.push_back(addShape(rectangle(0, 0, 10, 10), true, filled({128, 128, 128})));
    group.blend = BlendMode::multiply;
    const harness::ArtList arts{addShape(rectangle(0, 0, 10, 10), true, filled({100, 100, 100})),
                                document.addGroup(group)};
    const harness::RasterArt& raster = *render(arts, {0, 10, 10, 0}, kOnePlane, 72, kOverWhite);
    EXPECT_EQ(pixelAt(raster, 0, 5, 5), 50);
}

TEST_F(ArtworkTest, AStrokePaintedFirstLiesUnderItsFill) {
    // A red square with a blue stroke 4 wide: its inner half lies over the
    // fill when the fill goes first, under it when the stroke does.
    const GridBounds bounds{0, 20, 20, 0};
    for (harness::PaintOrder order : {harness::PaintOrder::fillFirst, harness::PaintOrder::strokeFirst}) {
        harness::ArtStyle style = filled(kRed);
        style.stroke = harness::Paint::solidColour(kBlue);
        style.strokeStyle.width = 4;
        style.order = order;
        const harness::RasterArt& raster =
            *render({addShape(rectangle(4, 4, 16, 16), true, style)}, bounds, kThreePlanes, 72, kOverWhite);
        const bool strokeOnTop = order == harness::PaintOrder::fillFirst;
        EXPECT_EQ(pixelAt(raster, 2, 10, 5), strokeOnTop ? 255 : 0) << "inside the edge";
        EXPECT_EQ(pixelAt(raster, 2, 10, 2), 255) << "outside the edge the stroke shows either way";
        EXPECT_EQ(pixelAt(raster, 0, 10, 10), 255) << "the middle is the fill's";
    }
}
