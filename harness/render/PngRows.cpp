#include "render/PngRows.h"

#include <array>
#include <cstdlib>

namespace harness {

namespace {

// The Paeth predictor of a, b, c as stb writes it, without branches.
inline int paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    const int bc = pb <= pc ? b : c;
    return pa <= pb && pa <= pc ? a : bc;
}

// One row through filter `type` (stb's numbering, the first row's own
// variants 5 and 6 included) into `out`; `above` is the previous row (the
// first row has none: its types never read it).
void filterRow(int type, const uint8_t* __restrict z, const uint8_t* __restrict above, int rowBytes, int n,
               signed char* __restrict out) {
    switch (type) {
    case 0:
        for (int i = 0; i < rowBytes; ++i) out[i] = static_cast<signed char>(z[i]);
        return;
    case 1:
        for (int i = 0; i < n && i < rowBytes; ++i) out[i] = static_cast<signed char>(z[i]);
        for (int i = n; i < rowBytes; ++i) out[i] = static_cast<signed char>(z[i] - z[i - n]);
        return;
    case 2:
        for (int i = 0; i < rowBytes; ++i) out[i] = static_cast<signed char>(z[i] - above[i]);
        return;
    case 3:
        for (int i = 0; i < n && i < rowBytes; ++i) out[i] = static_cast<signed char>(z[i] - (above[i] >> 1));
        for (int i = n; i < rowBytes; ++i)
            out[i] = static_cast<signed char>(z[i] - ((z[i - n] + above[i]) >> 1));
        return;
    case 4:
        for (int i = 0; i < n && i < rowBytes; ++i)
            out[i] = static_cast<signed char>(z[i] - paeth(0, above[i], 0));
        for (int i = n; i < rowBytes; ++i)
            out[i] = static_cast<signed char>(z[i] - paeth(z[i - n], above[i], above[i - n]));
        return;
    case 5:
        for (int i = 0; i < n && i < rowBytes; ++i) out[i] = static_cast<signed char>(z[i]);
        for (int i = n; i < rowBytes; ++i) out[i] = static_cast<signed char>(z[i] - (z[i - n] >> 1));
        return;
    default:
        for (int i = 0; i < n && i < rowBytes; ++i) out[i] = static_cast<signed char>(z[i]);
        for (int i = n; i < rowBytes; ++i) out[i] = static_cast<signed char>(z[i] - paeth(z[i - n], 0, 0));
        return;
    }
}

int magnitude(const signed char* row, int rowBytes) {
    int sum = 0;
    for (int i = 0; i < rowBytes; ++i) sum += std::abs(static_cast<int>(row[i]));
    return sum;
}

std::array<uint32_t, 256> crcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t k = 0; k < 256; ++k) {
        uint32_t c = k;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[k] = c;
    }
    return table;
}

}  // namespace

std::vector<unsigned char> filteredPngRows(const uint8_t* pixels, int rows, int rowBytes, int channels) {
    // The first row has no row above: stb filters it with none, sub, none,
    // half the left one and the left one alone, but writes types 0 to 4.
    static constexpr int kFirstRowTypes[5] = {0, 1, 0, 5, 6};
    std::vector<unsigned char> out(static_cast<std::size_t>(rows) * (rowBytes + 1));
    std::vector<signed char> lines(static_cast<std::size_t>(5) * rowBytes);
    for (int y = 0; y < rows; ++y) {
        const uint8_t* z = pixels + static_cast<std::size_t>(y) * rowBytes;
        const uint8_t* above = y ? z - rowBytes : nullptr;
        int best = 0, bestMagnitude = 0x7fffffff;
        for (int f = 0; f < 5; ++f) {
            signed char* line = lines.data() + static_cast<std::size_t>(f) * rowBytes;
            filterRow(y ? f : kFirstRowTypes[f], z, above, rowBytes, channels, line);
            const int m = magnitude(line, rowBytes);
            if (m < bestMagnitude) bestMagnitude = m, best = f;
        }
        unsigned char* row = out.data() + static_cast<std::size_t>(y) * (rowBytes + 1);
        row[0] = static_cast<unsigned char>(best);
        const signed char* line = lines.data() + static_cast<std::size_t>(best) * rowBytes;
        for (int i = 0; i < rowBytes; ++i) row[1 + i] = static_cast<unsigned char>(line[i]);
    }
    return out;
}

uint32_t pngCrc(const unsigned char* bytes, std::size_t length) {
    static const std::array<uint32_t, 256> table = crcTable();
    uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t k = 0; k < length; ++k) crc = table[(crc ^ bytes[k]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

}  // namespace harness
