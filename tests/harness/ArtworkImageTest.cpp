// Images in the document: placed by their transform, drawn smooth or as
// blocks of their pixels, their alpha composited, held by groups under clips
// and opacity, bounded by their corners, and refused when they cannot be drawn.
#include "ArtworkFixture.h"

#include "render/Rasterizer.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// 2 × 2 pixels: red, green on the top row; blue and nothing below.
harness::ImageArt quarters(const harness::Affine& placement, bool smooth) {
    harness::ImageArt image;
    image.width = 2;
    image.height = 2;
    image.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 0, 0, 0, 0};
    image.placement = placement;
    image.smooth = smooth;
    return image;
}

// The picture's space onto the document square (0, 0) … (20, 20), y turned up.
const harness::Affine kOntoSquare{10, 0, 0, -10, 0, 20};

}  // namespace

TEST_F(ArtworkTest, AnImageLiesWhereItsPlacementPutsIt) {
    const GridBounds bounds{0, 20, 20, 0};
    for (bool smooth : {false, true}) {
        const ArtHandle image = document.addImage(quarters(kOntoSquare, smooth));
        const harness::RasterArt& raster = *render({image}, bounds, kThreePlanes, 72, kOverWhite);
        // Rows from the top: the red pixel is top left.
        EXPECT_EQ(pixelAt(raster, 0, 2, 2), 255) << "red, smooth " << smooth;
        EXPECT_EQ(pixelAt(raster, 1, 2, 2), 0);
        EXPECT_EQ(pixelAt(raster, 1, 17, 2), 255) << "green top right";
        EXPECT_EQ(pixelAt(raster, 2, 2, 17), 255) << "blue bottom left";
        EXPECT_EQ(pixelAt(raster, 2, 0, 19), 255) << "to the picture's edge";
        for (int plane = 0; plane < 3; ++plane) {
            EXPECT_EQ(pixelAt(raster, plane, 18, 18), 255) << "the transparent pixel shows white";
        }
    }
}

TEST_F(ArtworkTest, ASmoothImageBlendsItsPixelsBetweenTheirCentresAndABlockyOneDoesNot) {
    // Pixel column 9 has its centre at 0.95 of the picture's first column,
    // column 10 at 1.05: smooth, both are red and green mixed; blocky, one
    // is red and the next green.
    const GridBounds bounds{0, 20, 20, 0};
    const harness::RasterArt& blocky =
        *render({document.addImage(quarters(kOntoSquare, false))}, bounds, kThreePlanes, 72, kOverWhite);
    EXPECT_EQ(pixelAt(blocky, 0, 9, 2), 255);
    EXPECT_EQ(pixelAt(blocky, 1, 10, 2), 255);
    EXPECT_EQ(pixelAt(blocky, 0, 10, 2), 0);
    const harness::RasterArt& smooth =
        *render({document.addImage(quarters(kOntoSquare, true))}, bounds, kThreePlanes, 72, kOverWhite);
    // At 0.95: 0.55 red and 0.45 green, premultiplied alike (both opaque).
    EXPECT_EQ(pixelAt(smooth, 0, 9, 2), 140);
    EXPECT_EQ(pixelAt(smooth, 1, 9, 2), 115);
    EXPECT_EQ(pixelAt(smooth, 0, 10, 2), 115);
    // Towards the transparent pixel the colour stays blue; only the alpha falls.
    EXPECT_EQ(pixelAt(smooth, 0, 9, 17), pixelAt(smooth, 1, 9, 17)) << "white shows through evenly";
    EXPECT_GT(pixelAt(smooth, 0, 9, 17), 100);
    EXPECT_EQ(pixelAt(smooth, 2, 9, 17), 255);
}

TEST_F(ArtworkTest, AnImageInAGroupIsClippedAndFadedWithIt) {
    const GridBounds bounds{0, 20, 20, 0};
    const ArtHandle image = document.addImage(quarters(kOntoSquare, false));
    const ArtHandle clip = addShape(rectangle(0, 0, 10, 20), true, filled({0, 0, 0}));
    const harness::RasterArt& raster =
        *render({addGroup({image}, 0.5, clip)}, bounds, kThreePlanes, 72, kOverWhite);
    EXPECT_EQ(pixelAt(raster, 0, 2, 2), 255);
    EXPECT_EQ(pixelAt(raster, 1, 2, 2), 127) << "red at half over white";
    EXPECT_EQ(pixelAt(raster, 0, 17, 2), 255) << "green clipped away";
    EXPECT_EQ(pixelAt(raster, 1, 17, 2), 255);
}

TEST_F(ArtworkTest, AnImagesBoundsAreItsCornersInTheDocument) {
    // A quarter turn about the origin, then moved: the picture's 2 × 2 pixels
    // at 10 units each from (30, 0) … (50, 20).
    const harness::Affine turned{0, 10, 10, 0, 30, 0};
    GridBounds bounds{};
    ASSERT_EQ(document.readArtBounds(document.addImage(quarters(turned, true)), &bounds), 0);
    EXPECT_EQ(bounds.left, 30);
    EXPECT_EQ(bounds.right, 50);
    EXPECT_EQ(bounds.bottom, 0);
    EXPECT_EQ(bounds.top, 20);
}

TEST_F(ArtworkTest, AnImageThatCannotBeDrawnIsRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* reason;
        int32_t width, height;
        std::size_t bytes;
        harness::Affine placement;
    } cases[] = {
        {"no pixels", 0, 2, 0, kOntoSquare},
        {"bytes for fewer pixels", 2, 2, 15, kOntoSquare},
        {"a placement that flattens it", 2, 2, 16, {10, 0, 10, 0, 0, 0}},
        {"a placement not a number", 2, 2, 16, {nan, 0, 0, 1, 0, 0}},
        {"more pixels than a plane holds", 1 << 15, 1 << 14, 16, kOntoSquare},
    };
    for (const Case& c : cases) {
        harness::ImageArt image;
        image.width = c.width;
        image.height = c.height;
        image.rgba = std::vector<uint8_t>(c.bytes, uint8_t{0});
        image.placement = c.placement;
        EXPECT_THROW(document.addImage(image), std::invalid_argument) << c.reason;
    }
    EXPECT_EQ(document.artCount(), 0u);
}
