// Raster arts as pictures: turned by their matrices so that they show what
// the document shows, written as PNG and read back byte for byte.
#include "Host.h"
#include "render/PngExport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// 3 columns, 2 rows: the pixel in row r, column c is 10 r + c.
const std::vector<uint8_t> kRows{0, 1, 2, 10, 11, 12};

}  // namespace

TEST(PngExportTest, RowsAndColumnsAreTurnedByTheMatrixSoThatYGoesUp) {
    harness::Host host;
    struct Case {
        const char* reason;
        ArtMatrix matrix;
        int32_t width, height;
        std::vector<uint8_t> picture;  // top row first
    } cases[] = {
        {"identity: row r at y = -r, so row 0 on top", {1, 0, 0, 1, 0, 0}, 3, 2, {0, 1, 2, 10, 11, 12}},
        {"scaled (1, -1) and moved, as the module places its art: row 0 at the bottom",
         {1, 0, 0, -1, -12, 7},
         3,
         2,
         {10, 11, 12, 0, 1, 2}},
        {"scaled (-1, 1): columns run to the left", {-1, 0, 0, 1, 0, 0}, 3, 2, {2, 1, 0, 12, 11, 10}},
        {"a larger scale keeps one picture pixel per raster pixel",
         {4, 0, 0, -4, 0, 0},
         3,
         2,
         {10, 11, 12, 0, 1, 2}},
        // (x, y) -> (-y, x): columns step up, rows step right.
        {"a quarter turn: rows become columns", {0, 1, -1, 0, 0, 0}, 2, 3, {2, 12, 1, 11, 0, 10}},
        {"a quarter turn the other way", {0, -1, 1, 0, 0, 0}, 2, 3, {10, 0, 11, 1, 12, 2}},
    };
    for (const Case& c : cases) {
        const ArtHandle raster = host.document().addRaster(3, 2, {kRows}, c.matrix);
        const harness::Picture picture = harness::orientedPixels(host.document(), raster);
        EXPECT_EQ(picture.width, c.width) << c.reason;
        EXPECT_EQ(picture.height, c.height) << c.reason;
        EXPECT_EQ(picture.channels, 1) << c.reason;
        EXPECT_EQ(picture.bytes, c.picture) << c.reason;
    }
}

TEST(PngExportTest, WhatCannotBeShownPixelForPixelGivesNoPicture) {
    harness::Host host;
    harness::Document& document = host.document();
    const ArtHandle sheared = document.addRaster(3, 2, {kRows}, ArtMatrix{1, 0, 0.5f, 1, 0, 0});
    const ArtHandle flat = document.addRaster(3, 2, {kRows}, ArtMatrix{1, 0, 0, 0, 0, 0});
    const ArtHandle path = document.addPath({PathSegment{{0, 0}, {0, 0}, {0, 0}, 0}}, false);
    ArtHandle empty = nullptr;
    ASSERT_EQ(document.createArt(harness::kRasterArtKind, 5, nullptr, &empty), 0);
    for (ArtHandle art : {sheared, flat, path, empty}) {
        EXPECT_EQ(harness::orientedPixels(document, art).width, 0);
        EXPECT_FALSE(harness::exportPng(document, art, ::testing::TempDir() + "sorvel-none.png"));
    }
}

TEST(PngExportTest, AnExportedPictureReadsBackAsTheSameBytes) {
    harness::Host host;
    std::vector<uint8_t> ramp(64 * 48);
    for (std::size_t k = 0; k < ramp.size(); ++k) ramp[k] = static_cast<uint8_t>(k * 7);
    const std::vector<uint8_t> red(4, 200), green{0, 50, 100, 150}, blue{255, 0, 255, 0};
    struct Case {
        const char* reason;
        ArtHandle raster;
        int32_t channels;
    } cases[] = {
        {"one plane: gray", host.document().addRaster(64, 48, {ramp}, ArtMatrix{1, 0, 0, -1, 3, 4}), 1},
        {"three planes: red, green, blue",
         host.document().addRaster(2, 2, {red, green, blue}, ArtMatrix{1, 0, 0, 1, 0, 0}), 3},
    };
    for (const Case& c : cases) {
        const std::string file =
            ::testing::TempDir() + "sorvel-round-trip-" + std::to_string(c.channels) + ".png";
        const harness::Picture shown = harness::orientedPixels(host.document(), c.raster);
        ASSERT_TRUE(harness::exportPng(host.document(), c.raster, file)) << c.reason;
        const harness::Picture loaded = harness::loadPng(file);
        EXPECT_EQ(loaded.channels, c.channels) << c.reason;
        EXPECT_EQ(loaded.width, shown.width) << c.reason;
        EXPECT_EQ(loaded.height, shown.height) << c.reason;
        EXPECT_TRUE(loaded.bytes == shown.bytes) << c.reason;
        std::remove(file.c_str());
    }
    const harness::Picture colour = harness::orientedPixels(host.document(), cases[1].raster);
    EXPECT_EQ(std::vector<uint8_t>(colour.bytes.begin(), colour.bytes.begin() + 6),
              (std::vector<uint8_t>{200, 0, 255, 200, 50, 0}))
        << "each pixel's channels together, the top row first";
    EXPECT_EQ(harness::loadPng(::testing::TempDir() + "sorvel-no-such-file.png").width, 0);
}
