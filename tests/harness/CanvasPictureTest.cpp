// A raster art laid onto a canvas frame: where its pixels land, what is cut
// away, what stays transparent; and the PNG writer's checks of every write.
#include "Host.h"
#include "render/CanvasPicture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// 3 columns, 2 rows: the pixel in row r, column c is 10 r + c + 1 (never 0).
const std::vector<uint8_t> kRows{1, 2, 3, 11, 12, 13};

// Gray and alpha of the picture's pixel at (column, row); -1 for transparent.
int shown(const harness::Picture& picture, int column, int row) {
    const std::size_t at = (static_cast<std::size_t>(row) * picture.width + column) * picture.channels;
    return picture.bytes[at + 1] == 0 ? -1 : picture.bytes[at];
}

std::vector<int> allShown(const harness::Picture& picture) {
    std::vector<int> pixels;
    for (int row = 0; row < picture.height; ++row) {
        for (int column = 0; column < picture.width; ++column) pixels.push_back(shown(picture, column, row));
    }
    return pixels;
}

}  // namespace

TEST(CanvasPictureTest, TheRasterLandsWhereItsMatrixPutsItAndTheRestIsTransparent) {
    const int _ = -1;
    struct Case {
        const char* reason;
        ArtMatrix matrix;
        harness::PixelFrame frame;  // left, top, scale, width, height
        std::vector<int> picture;   // gray per pixel, top row first; -1 transparent
    } cases[] = {
        {"the module's placement (row 0 at the bottom, at x 1, y 1) on a 5 x 4 canvas from 0, 0",
         {1, 0, 0, -1, 1, 1},
         {0, 4, 1, 5, 4},
         {_, _, _, _, _, _, 11, 12, 13, _, _, 1, 2, 3, _, _, _, _, _, _}},
        {"cut to the canvas: a frame that starts inside the raster",
         {1, 0, 0, -1, 1, 1},
         {2, 3, 1, 2, 2},
         {12, 13, 2, 3}},
        {"a canvas of twice the raster's resolution shows each pixel as 2 x 2",
         {1, 0, 0, -1, 0, 0},
         {0, 2, 2, 6, 4},
         {11, 11, 12, 12, 13, 13, 11, 11, 12, 12, 13, 13, 1, 1, 2, 2, 3, 3, 1, 1, 2, 2, 3, 3}},
        {"a raster of two document units a pixel, the art pipeline's at a resolution of 0.5",
         {2, 0, 0, 2, 0, 4},
         {0, 4, 1, 6, 4},
         {1, 1, 2, 2, 3, 3, 1, 1, 2, 2, 3, 3, 11, 11, 12, 12, 13, 13, 11, 11, 12, 12, 13, 13}},
        {"a quarter turn: the raster's rows run across the canvas and its columns up it",
         {0, 1, 1, 0, 0, 0},
         {-2, 3, 1, 2, 3},
         {13, 3, 12, 2, 11, 1}},
        {"pixel centres sampled at a fractional offset and resolution: 1.5 pixels a unit from (0.25, 2.1)",
         {1, 0, 0, -1, 0, 0},
         {0.25, 2.1, 1.5, 4, 3},
         {11, 12, 12, 13, 11, 12, 12, 13, 1, 2, 2, 3}},
        {"a raster entirely off the canvas leaves it transparent",
         {1, 0, 0, -1, 100, 100},
         {0, 2, 1, 2, 2},
         {_, _, _, _}},
    };
    for (const Case& c : cases) {
        harness::Host host;
        const ArtHandle raster = host.document().addRaster(3, 2, {kRows}, c.matrix);
        const harness::Picture picture = harness::canvasPicture(host.document(), raster, c.frame);
        ASSERT_EQ(picture.width, c.frame.width) << c.reason;
        ASSERT_EQ(picture.height, c.frame.height) << c.reason;
        EXPECT_EQ(picture.channels, 2) << c.reason;
        EXPECT_EQ(allShown(picture), c.picture) << c.reason;
    }
}

TEST(CanvasPictureTest, ThreePlanesGiveRgbaAndNoRasterGivesNoPicture) {
    harness::Host host;
    const ArtHandle colour =
        host.document().addRaster(1, 1, {{10}, {20}, {30}}, ArtMatrix{1, 0, 0, -1, 0, 0});
    const harness::Picture picture = harness::canvasPicture(host.document(), colour, {0, 1, 1, 1, 1});
    EXPECT_EQ(picture.channels, 4);
    EXPECT_EQ(picture.bytes, (std::vector<uint8_t>{10, 20, 30, 255}));

    const ArtHandle path = host.document().addPath({{{0, 0}, {0, 0}, {0, 0}, 0}}, false);
    EXPECT_EQ(harness::canvasPicture(host.document(), path, {0, 1, 1, 1, 1}).width, 0) << "not a raster";
    const ArtHandle flat = host.document().addRaster(1, 1, {{7}}, ArtMatrix{0, 0, 0, 0, 0, 0});
    EXPECT_EQ(harness::canvasPicture(host.document(), flat, {0, 1, 1, 1, 1}).width, 0)
        << "a matrix with no inverse";
}

TEST(CanvasPictureTest, APngIsMadeInMemoryAndAFailedWriteSaysWhy) {
    harness::Picture picture{2, 1, 2, {9, 255, 0, 0}};
    const std::vector<uint8_t> png = harness::encodePng(picture);
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    EXPECT_TRUE(harness::encodePng(harness::Picture{}).empty()) << "no picture, no file";
    EXPECT_TRUE(harness::encodePng(harness::Picture{2, 2, 1, {1, 2, 3}}).empty()) << "too few bytes";

#ifndef _WIN32
    // A device that refuses every write: the flush or the close reports it.
    EXPECT_EQ(harness::writeFileBytes(png, "/dev/full"), "cannot write: No space left on device");
#endif
    EXPECT_NE(harness::writeFileBytes(png, "no-such-folder/x.png").find("cannot create the file: "),
              std::string::npos);
    EXPECT_FALSE(harness::writePng(picture, "no-such-folder/x.png"));
}
