// The PNG writer against stb's own, compiled here with the same compressor:
// the same file, byte for byte, for pictures of every channel count and of
// rows that favour each filter.
#include "render/PngDeflate.h"
#include "render/PngExport.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
// Must stand before the include, since stb picks its compressor while it is compiled. With one
// compressor on both sides, a difference in the files comes from the filtered rows or the chunks
// around them.
#define STBIW_ZLIB_COMPRESS harness::deflatePngData
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> stbFile(const harness::Picture& picture) {
    int length = 0;
    // The second argument is the distance between rows in bytes; width x channels means rows
    // without padding, as pictureOf packs them.
    unsigned char* bytes = stbi_write_png_to_mem(picture.bytes.data(), picture.width * picture.channels,
                                                 picture.width, picture.height, picture.channels, &length);
    EXPECT_NE(bytes, nullptr);
    // EXPECT_NE does not stop the function, so null has to be caught before the range is copied.
    // The empty vector then fails the comparison in the test as well.
    if (!bytes) return {};
    std::vector<uint8_t> file(bytes, bytes + length);
    // stb allocates the buffer with malloc unless told otherwise, and the caller owns it.
    std::free(bytes);
    return file;
}

// Bytes go in by row, then pixel, then channel. Values past 255 wrap: 3 x 100 = 300 is stored as
// 44.
harness::Picture pictureOf(int32_t width, int32_t height, int32_t channels,
                           unsigned (*byteAt)(int x, int y, int c)) {
    harness::Picture picture{width, height, channels, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) picture.bytes.push_back(static_cast<uint8_t>(byteAt(x, y, c)));
    return picture;
}

}  // namespace

// Six patterns, four channel counts and four sizes make 96 pictures. The 1 x 1 size has no
// neighbour to the left or above, and 300 x 2 has a single row with one above it.
TEST(PngRowsTest, EncodePngMakesStbsFileByteForByte) {
    struct Case {
        const char* why;
        unsigned (*byteAt)(int x, int y, int c);
    };
    const Case cases[] = {
        {"flat: no filter and sub tie, the first wins", [](int, int, int) { return 7u; }},
        {"a ramp across: sub", [](int x, int, int c) { return unsigned(3 * x + c); }},
        {"a ramp down: up", [](int, int y, int c) { return unsigned(5 * y + 40 * c); }},
        {"a slope both ways: average and Paeth",
         [](int x, int y, int c) { return unsigned(x * 2 + y * 3 + c); }},
        {"noise: differences that wrap around",
         [](int x, int y, int c) { return unsigned((x * 2654435761u + y * 40503u + c * 97u) >> 11); }},
        {"soft edges, as a diffused raster has them",
         [](int x, int y, int c) {
             // The squared distance from (20, 9): 0 at the centre, 100 ten pixels away, and cut
             // off past 255.
             const int d = (x - 20) * (x - 20) + (y - 9) * (y - 9);
             return unsigned(d > 255 ? 255 - c : d);
         }},
    };
    for (const Case& c : cases)
        for (int channels : {1, 2, 3, 4})
            for (auto [width, height] :
                 {std::pair{1, 1}, std::pair{5, 3}, std::pair{67, 19}, std::pair{300, 2}}) {
                const harness::Picture picture = pictureOf(width, height, channels, c.byteAt);
                EXPECT_EQ(harness::encodePng(picture), stbFile(picture))
                    << c.why << ", " << channels << " channels, " << width << " x " << height;
            }
}
