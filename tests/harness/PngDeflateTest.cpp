// The PNG writer's compressor against stb's own, compiled here as it ships:
// the same stream, byte for byte, for the kinds of rows pictures have.
#include "render/PngDeflate.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Both compressors share this signature, so one helper runs either. The data is taken by value
// because they ask for a pointer to non-const bytes, and each run then has its own copy.
std::vector<unsigned char> compressed(unsigned char* (*compress)(unsigned char*, int, int*, int),
                                      std::vector<unsigned char> data, int quality) {
    int length = 0;
    unsigned char* bytes = compress(data.data(), static_cast<int>(data.size()), &length, quality);
    EXPECT_NE(bytes, nullptr);
    // EXPECT_NE does not leave the function, so without this return the copy below would read
    // through a null pointer.
    if (!bytes) return {};
    std::vector<unsigned char> out(bytes, bytes + length);
    // The buffer comes from malloc and belongs to the caller, so it is released with free once
    // copied.
    std::free(bytes);
    return out;
}

std::vector<unsigned char> filled(std::size_t size, unsigned (*byteAt)(std::size_t)) {
    std::vector<unsigned char> data(size);
    // The cast keeps the low 8 bits, so the generators may return larger numbers.
    for (std::size_t k = 0; k < size; ++k) data[k] = static_cast<unsigned char>(byteAt(k));
    return data;
}

}  // namespace

TEST(PngDeflateTest, MakesStbsOwnStreamByteForByte) {
    struct Case {
        const char* why;
        std::vector<unsigned char> data;
    };
    // The data is built to steer the matcher. Deflate reaches back at most 32768 bytes, so a
    // repeat 40000 bytes away is out of reach. The last case repeats every 12 bytes and so has
    // only 12 different three-byte strings, which crowd into a few hash buckets.
    const Case cases[] = {
        {"nothing", {}},
        {"shorter than a hash", {7, 7, 7}},
        {"one byte throughout: matches as long as any, the most recent place",
         filled(100000, [](std::size_t) { return 0u; })},
        {"noise: literals, and stored blocks where they come out longer",
         filled(70000, [](std::size_t k) { return unsigned((k * 2654435761u) >> 13); })},
        {"a ramp of rows: matches at a row's distance",
         filled(90000, [](std::size_t k) { return unsigned(k % 301 / 3); })},
        {"runs of two lengths: the lazy step takes the longer one",
         filled(50000, [](std::size_t k) { return unsigned((k % 97 < 40) ? k % 5 : (k * 7) % 11); })},
        {"repeats farther than the window",
         filled(200000, [](std::size_t k) { return unsigned((k % 40000) * 31 >> 7); })},
        {"full chains in a few buckets",
         filled(60000, [](std::size_t k) { return unsigned((k / 3) % 4 * 64 + k % 3); })},
    };
    // Quality changes how many earlier places are tried and so which matches are found, so each
    // input is compared at three settings. Any difference in a match choice, a block type or the
    // length fails.
    for (const Case& c : cases)
        for (int quality : {5, 8, 12})
            EXPECT_EQ(compressed(harness::deflatePngData, c.data, quality),
                      compressed(stbi_zlib_compress, c.data, quality))
                << c.why << ", quality " << quality;
}
