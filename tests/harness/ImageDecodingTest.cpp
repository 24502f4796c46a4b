// Pictures read into an image's pixels: each format the reader takes, the
// alpha kept, and what is refused (broken bytes, no format read here, a
// header claiming more pixels than allowed) with its reason.
#include "render/ImageDecoding.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <cstdlib>
#include <vector>

namespace {

void append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

// 2 × 1 pixels: opaque red, then blue at alpha 128.
const std::vector<uint8_t> kTwoPixels = {255, 0, 0, 255, 0, 0, 255, 128};

std::vector<uint8_t> pngOfTwoPixels() {
    std::vector<uint8_t> out;
    stbi_write_png_to_func(append, &out, 2, 1, 4, kTwoPixels.data(), 8);
    return out;
}

// One pixel of colour 0 (red) of a two-colour table: clear code, 0, end.
const std::vector<uint8_t> kRedGif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0,
                                      0xFF, 0, 0, 0, 0, 0xFF, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0,
                                      2, 2, 0x44, 0x01, 0, 0x3B};

}  // namespace

TEST(ImageDecoding, PngGifAndJpegBecomeRgbaPixels) {
    const std::vector<uint8_t> png = pngOfTwoPixels();
    const harness::DecodedImage fromPng = harness::decodeImage(png.data(), png.size(), 100);
    ASSERT_EQ(fromPng.error, "");
    EXPECT_EQ(fromPng.width, 2);
    EXPECT_EQ(fromPng.height, 1);
    EXPECT_EQ(fromPng.rgba, kTwoPixels) << "straight colour, the alpha kept";

    const harness::DecodedImage fromGif = harness::decodeImage(kRedGif.data(), kRedGif.size(), 100);
    ASSERT_EQ(fromGif.error, "");
    EXPECT_EQ(fromGif.rgba, (std::vector<uint8_t>{255, 0, 0, 255}));

    // JPEG is lossy: an 8 × 8 square of one colour comes back near it, opaque.
    std::vector<uint8_t> square;
    for (int k = 0; k < 64; ++k) square.insert(square.end(), {200, 100, 50});
    std::vector<uint8_t> jpeg;
    stbi_write_jpg_to_func(append, &jpeg, 8, 8, 3, square.data(), 95);
    const harness::DecodedImage fromJpeg = harness::decodeImage(jpeg.data(), jpeg.size(), 100);
    ASSERT_EQ(fromJpeg.error, "");
    ASSERT_EQ(fromJpeg.rgba.size(), 8u * 8u * 4u);
    EXPECT_NEAR(fromJpeg.rgba[0], 200, 4);
    EXPECT_NEAR(fromJpeg.rgba[1], 100, 4);
    EXPECT_NEAR(fromJpeg.rgba[2], 50, 4);
    EXPECT_EQ(fromJpeg.rgba[3], 255);
}

TEST(ImageDecoding, WhatCannotBeReadIsRefusedWithItsReason) {
    const std::vector<uint8_t> png = pngOfTwoPixels();
    std::vector<uint8_t> cut(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2));
    const std::vector<uint8_t> text = {'<', 's', 'v', 'g', '>'};
    struct Case {
        const char* reason;
        std::vector<uint8_t> bytes;
        int64_t mostPixels;
        const char* error;
    } cases[] = {
        {"nothing", {}, 100, "no bytes"},
        {"no format read here", text, 100, "not a PNG, JPEG or GIF picture"},
        {"a header past the limit, refused before decoding", png, 1,
         "2 x 1 pixels, more than a picture may have (1)"},
    };
    for (const Case& c : cases) {
        const harness::DecodedImage image = harness::decodeImage(c.bytes.data(), c.bytes.size(), c.mostPixels);
        EXPECT_EQ(image.error, c.error) << c.reason;
        EXPECT_TRUE(image.rgba.empty()) << c.reason;
    }
    const harness::DecodedImage broken = harness::decodeImage(cut.data(), cut.size(), 100);
    EXPECT_EQ(broken.error.rfind("a broken picture: ", 0), 0u) << broken.error;
}
