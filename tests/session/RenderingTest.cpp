// The host's picture of a scene without the module: the two renderings over
// white and black made one picture with straight colour and alpha, on the
// canvas or the artwork's bounds, over a background when one is given.
#include "Rendering.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Members are initialised in the order declared, whatever the constructor's list says: the scene
// is read with the document, and the rendering needs both, so this order must stay.
struct Rendered {
    harness::Document document;
    sorvel::Scene scene;
    sorvel::Rendering rendering;

    explicit Rendered(const std::string& text, sorvel::RenderRequest request = {})
        : scene(sorvel::readSceneText("scene", text, document)),
          rendering(sorvel::renderScene(document, scene, request)) {}

    // The channels of the pixel at column x, row y.
    std::vector<int> at(int x, int y) const {
        // Pixels are row-major with interleaved channels: in a picture 40 wide with 4 channels,
        // (15, 10) starts at (10 * 40 + 15) * 4 = 1660. The column and row must lie inside the
        // picture. The result has as many entries as the picture has channels, so index 3 needs a
        // picture with alpha.
        const harness::Picture& p = rendering.picture;
        const std::size_t first = (static_cast<std::size_t>(y) * p.width + x) * p.channels;
        return std::vector<int>(p.bytes.begin() + first, p.bytes.begin() + first + p.channels);
    }
};

// Each rectangle spans the full height, so any row shows the same columns. The last one runs from
// 20.5 to 30.5 and half covers columns 20 and 30; from 31 on the canvas is bare.
const char* const kSquares =
    "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'>"
    "<rect x='0' width='10' height='20' fill='#3366cc'/>"
    "<rect x='10' width='10' height='20' fill='#ff0000' fill-opacity='0.5'/>"
    "<rect x='20.5' y='0' width='10' height='20' fill='#00ff00'/></svg>";

}  // namespace

TEST(Rendering, ThePictureHasTheArtworksStraightColourAndItsCoverageAsAlpha) {
    const Rendered r(kSquares);
    ASSERT_EQ(r.rendering.picture.width, 40);
    ASSERT_EQ(r.rendering.picture.height, 20);
    ASSERT_EQ(r.rendering.picture.channels, 4);
    EXPECT_TRUE(r.rendering.onCanvas);
    EXPECT_FALSE(r.rendering.paintsNothing);
    struct Case {
        int x;
        std::vector<int> rgba;
        const char* why;
    } cases[] = {
        {5, {0x33, 0x66, 0xcc, 255}, "opaque: its colour"},
        {15, {255, 0, 0, 128}, "half opaque: the same colour at half alpha, not mixed with a background"},
        {20, {0, 255, 0, 128}, "half covered by an edge at x 20.5"},
        {35, {0, 0, 0, 0}, "bare canvas: transparent"},
    };
    for (const Case& c : cases) {
        const std::vector<int> seen = r.at(c.x, 10);
        // Half of 255 is 127.5, so a tolerance of 1 admits rounding either way.
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(seen[k], c.rgba[k], 1) << c.why << ", channel " << k;
    }
}

TEST(Rendering, ABackgroundLiesUnderTheArtworkAndAnOpaqueOneLeavesNoAlpha) {
    sorvel::RenderRequest request;
    request.background = sorvel::Colour{{0, 0, 255}, 1.0};
    request.size.resolution = 2;
    const Rendered r(kSquares, request);
    ASSERT_EQ(r.rendering.picture.channels, 3);
    ASSERT_EQ(r.rendering.picture.width, 80);
    // At resolution 2 a pixel is half a point: column 70 is at point 35, on bare canvas, and
    // column 30 below is at point 15, in the half opaque red.
    EXPECT_EQ(r.at(70, 10), (std::vector<int>{0, 0, 255})) << "the background alone";
    const std::vector<int> half = r.at(30, 10);
    EXPECT_NEAR(half[0], 128, 1) << "red at half over blue";
    EXPECT_NEAR(half[2], 127, 1);
}

TEST(Rendering, AScenePaintingNothingIsATransparentPictureOfItsCanvas) {
    // A gradient without stops paints nothing in SVG, so the rectangle is there but leaves no
    // mark.
    const Rendered r(
        "<svg xmlns='http://www.w3.org/2000/svg' width='30' height='12'>"
        "<defs><linearGradient id='g'/></defs><rect width='30' height='12' fill='url(#g)'/></svg>");
    EXPECT_TRUE(r.rendering.paintsNothing);
    ASSERT_EQ(r.rendering.picture.width, 30);
    ASSERT_EQ(r.rendering.picture.height, 12);
    ASSERT_EQ(r.rendering.picture.channels, 4);
    // Starts at the first pixel's alpha and steps a whole pixel, which relies on the four channels
    // asserted above.
    for (std::size_t k = 3; k < r.rendering.picture.bytes.size(); k += 4) {
        ASSERT_EQ(r.rendering.picture.bytes[k], 0) << "pixel " << k / 4;
    }
}

TEST(Rendering, ASceneWithoutACanvasIsDrawnOverItsArtworksBoundsOnWholePixels) {
    const Rendered r(
        R"({"paths": [{"fill": "#000", "anchors": [[10.5, 3.25], [30.5, 3.25], [30.5, 13.25], [10.5, 13.25]], "closed": true}]})");
    EXPECT_FALSE(r.rendering.onCanvas);
    EXPECT_EQ(r.rendering.picture.width, 21) << "10.5 to 30.5: columns 10 to 31";
    EXPECT_EQ(r.rendering.picture.height, 11) << "3.25 to 13.25: rows 3 to 14";
    // Column 0 spans 10 to 11 and the shape starts at 10.5. Row 5 keeps clear of the top and
    // bottom rows, which are partly covered too.
    EXPECT_NEAR(r.at(0, 5)[3], 128, 1) << "the column half covered";
    EXPECT_EQ(r.at(5, 5)[3], 255);
}

TEST(Rendering, ASizeInPixelsIsMetExactlyWithoutACanvas) {
    // Bounds off the pixel grid: the frame grows outward, and the first
    // resolution a width gives may make a pixel more than asked for.
    const char* scene =
        R"({"paths": [{"fill": "#000", "anchors": [[10.3, 3.1], [30.6, 3.1], [30.6, 13.9]], "closed": true}]})";
    // The bounds are 20.3 wide. For 41 pixels the plain quotient 41 / 20.3 is about 2.02, which
    // puts the edges at 20.8 and 61.8; grown outward to 20 and 62 that makes 42, one too many, so
    // the resolution has to be corrected.
    for (const int32_t width : {7, 37, 41, 99, 250}) {
        sorvel::RenderRequest request;
        request.size.width = width;
        EXPECT_EQ(Rendered(scene, request).rendering.picture.width, width) << width;
    }
    // Height alone goes through the same rounding: 5 / 10.8 puts the edges at about 1.44 and 6.44,
    // which grow to 1 and 7, 6 rows instead of 5.
    for (const int32_t height : {5, 33, 64}) {
        sorvel::RenderRequest request;
        request.size.height = height;
        EXPECT_EQ(Rendered(scene, request).rendering.picture.height, height) << height;
    }
}
