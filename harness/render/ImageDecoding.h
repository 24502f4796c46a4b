// Encoded pictures (PNG, JPEG, GIF: the first frame) read into the straight
// RGBA pixels an image art holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace harness {

struct DecodedImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;  // row 0 first, four bytes a pixel
    std::string error;          // why there are no pixels; empty when there are
};

// The picture in `bytes`, refused (with the reason in `error`) when it is of
// no format read here, broken, or of more than `mostPixels` pixels, which is
// checked from its header before any pixel is decoded.
DecodedImage decodeImage(const uint8_t* bytes, std::size_t size, int64_t mostPixels);

}  // namespace harness
