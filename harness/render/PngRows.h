// The filtered rows of a PNG file's pixels as stb's writer makes them, byte
// for byte, in loops the compiler vectorizes: each row tried with all five
// filters, the one whose bytes read as signed numbers sum to the least
// magnitude kept (the first of equal ones), its type byte before it.
#pragma once

#include <cstdint>
#include <vector>

namespace harness {

// `rows` rows of `rowBytes` bytes, `channels` bytes a pixel, one after the
// other; the result has 1 + rowBytes bytes a row.
std::vector<unsigned char> filteredPngRows(const uint8_t* pixels, int rows, int rowBytes, int channels);

// The CRC of PNG chunks (the one of zlib and stb) of `length` bytes.
uint32_t pngCrc(const unsigned char* bytes, std::size_t length);

}  // namespace harness
