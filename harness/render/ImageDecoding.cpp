/*
 * Runs stb_image twice over the same bytes, header then pixels; a refusal at any step returns with
 * `error` set and the picture still 0 x 0.
 */
#include "render/ImageDecoding.h"

#include <stb/stb_image.h>

#include <climits>

namespace harness {

DecodedImage decodeImage(const uint8_t* bytes, std::size_t size, int64_t mostPixels) {
    DecodedImage image;
    // stb_image takes the length as an int, so a larger size would not survive the cast below.
    if (size == 0 || size > static_cast<std::size_t>(INT_MAX)) {
        image.error = size == 0 ? "no bytes" : "more bytes than a picture may have";
        return image;
    }
    const int length = static_cast<int>(size);
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(bytes, length, &width, &height, &channels)) {
        image.error = "not a PNG, JPEG or GIF picture";
        return image;
    }
    // Multiplied in 64 bits: 65536 x 65536 is 4294967296, too large for an int.
    if (width < 1 || height < 1 || int64_t{width} * height > mostPixels) {
        image.error = std::to_string(width) + " x " + std::to_string(height) +
                      " pixels, more than a picture may have (" + std::to_string(mostPixels) + ")";
        return image;
    }
    // The 4 asks for RGBA whatever the file holds, so `channels` plays no part in the copied size.
    stbi_uc* pixels = stbi_load_from_memory(bytes, length, &width, &height, &channels, 4);
    if (!pixels) {
        image.error = std::string("a broken picture: ") + stbi_failure_reason();
        return image;
    }
    image.width = width;
    image.height = height;
    image.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
    stbi_image_free(pixels);
    return image;
}

}  // namespace harness
