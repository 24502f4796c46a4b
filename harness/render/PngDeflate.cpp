#include "render/PngDeflate.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace harness {

namespace {

constexpr int kHashSize = 16384;
constexpr int kLongestMatch = 258;
constexpr int kWindow = 32768;

uint32_t hashOf(const unsigned char* p) {
    uint32_t hash = p[0] + (p[1] << 8) + (p[2] << 16);
    hash ^= hash << 3;
    hash += hash >> 5;
    hash ^= hash << 4;
    hash += hash >> 17;
    hash ^= hash << 25;
    hash += hash >> 6;
    return hash & (kHashSize - 1);
}

// How many bytes from `earlier` equal those from `here`, up to `limit`:
// eight at a time, the first difference found by its lowest set bit.
int matchLength(const unsigned char* earlier, const unsigned char* here, int limit) {
    int n = 0;
    for (; n + 8 <= limit; n += 8) {
        uint64_t a, b;
        std::memcpy(&a, earlier + n, 8);
        std::memcpy(&b, here + n, 8);
        if (a != b) {
            const uint64_t diff = a ^ b;
            // The stream's byte order is the memory's: on a big-endian host
            // the first byte is the highest.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
            return n + __builtin_clzll(diff) / 8;
#else
            return n + __builtin_ctzll(diff) / 8;
#endif
        }
    }
    while (n < limit && earlier[n] == here[n]) ++n;
    return n;
}

int reversed(int code, int bits) {
    int result = 0;
    while (bits--) {
        result = (result << 1) | (code & 1);
        code >>= 1;
    }
    return result;
}

class BitWriter {
public:
    explicit BitWriter(std::vector<unsigned char>& out) : out_(out) {}
    void add(uint32_t code, int bits) {
        buffer_ |= uint64_t{code} << count_;
        count_ += bits;
        while (count_ >= 8) {
            out_.push_back(static_cast<unsigned char>(buffer_));
            buffer_ >>= 8;
            count_ -= 8;
        }
    }
    // The fixed Huffman code of a literal or length symbol.
    void symbol(int n) {
        if (n <= 143) {
            add(reversed(0x30 + n, 8), 8);
        } else if (n <= 255) {
            add(reversed(0x190 + n - 144, 9), 9);
        } else if (n <= 279) {
            add(reversed(n - 256, 7), 7);
        } else {
            add(reversed(0xc0 + n - 280, 8), 8);
        }
    }
    void padToByte() {
        if (count_ > 0) add(0, 8 - count_);
    }

private:
    std::vector<unsigned char>& out_;
    uint64_t buffer_ = 0;
    int count_ = 0;
};

const unsigned short kLengthBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23,  27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258, 259};
const unsigned char kLengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const unsigned short kDistanceBase[] = {1,    2,    3,    4,    5,    7,     9,     13,    17,   25,   33,
                                        49,   65,   97,   129,  193,  257,   385,   513,   769,  1025, 1537,
                                        2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32768};
const unsigned char kDistanceExtra[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// The places recently hashed to one bucket, oldest first; a full chain
// drops its older half, as stb's does.
class Chains {
public:
    explicit Chains(int quality)
        : capacity_(2 * quality),
          counts_(kHashSize, 0),
          places_(static_cast<std::size_t>(kHashSize) * capacity_) {}
    int count(uint32_t h) const { return counts_[h]; }
    const int32_t* places(uint32_t h) const { return places_.data() + std::size_t(h) * capacity_; }
    void push(uint32_t h, int32_t place) {
        int32_t* chain = places_.data() + std::size_t(h) * capacity_;
        if (counts_[h] == capacity_) {
            const int half = capacity_ / 2;
            std::memmove(chain, chain + half, sizeof(int32_t) * half);
            counts_[h] = half;
        }
        chain[counts_[h]++] = place;
    }

private:
    int capacity_;
    std::vector<int> counts_;
    std::vector<int32_t> places_;
};

void appendAdler(std::vector<unsigned char>& out, const unsigned char* data, int length) {
    uint32_t s1 = 1, s2 = 0;
    for (int j = 0; j < length;) {
        const int end = j + 5552 < length ? j + 5552 : length;
        for (; j < end; ++j) {
            s1 += data[j];
            s2 += s1;
        }
        s1 %= 65521;
        s2 %= 65521;
    }
    for (uint32_t byte : {s2 >> 8, s2, s1 >> 8, s1}) out.push_back(static_cast<unsigned char>(byte));
}

void compress(const unsigned char* data, int length, int quality, std::vector<unsigned char>& out) {
    out.push_back(0x78);  // a 32K window
    out.push_back(0x5e);
    BitWriter bits(out);
    bits.add(1, 1);  // the final block
    bits.add(1, 2);  // fixed Huffman codes
    Chains chains(quality);
    int i = 0;
    while (i < length - 3) {
        const int limit = length - i < kLongestMatch ? length - i : kLongestMatch;
        // stb takes the most recent place of the longest match: so the
        // search runs from the most recent back and stops at a match as long
        // as any can be.
        uint32_t h = hashOf(data + i);
        int best = 3, bestPlace = -1;
        {
            const int32_t* places = chains.places(h);
            for (int j = chains.count(h) - 1; j >= 0 && best < limit; --j) {
                if (places[j] <= i - kWindow) continue;
                const int d = matchLength(data + places[j], data + i, limit);
                if (d > best || (d == best && bestPlace < 0)) best = d, bestPlace = places[j];
            }
        }
        chains.push(h, i);
        if (bestPlace >= 0) {
            // The lazy step: a longer match from the next byte makes this one a literal.
            const int nextLimit = length - i - 1 < kLongestMatch ? length - i - 1 : kLongestMatch;
            if (best < nextLimit) {
                h = hashOf(data + i + 1);
                const int32_t* places = chains.places(h);
                for (int j = 0; j < chains.count(h); ++j) {
                    if (places[j] <= i - (kWindow - 1)) continue;
                    if (matchLength(data + places[j], data + i + 1, nextLimit) > best) {
                        bestPlace = -1;
                        break;
                    }
                }
            }
        }
        if (bestPlace >= 0) {
            const int distance = i - bestPlace;
            int j = 0;
            while (best > kLengthBase[j + 1] - 1) ++j;
            bits.symbol(j + 257);
            if (kLengthExtra[j]) bits.add(best - kLengthBase[j], kLengthExtra[j]);
            j = 0;
            while (distance > kDistanceBase[j + 1] - 1) ++j;
            bits.add(reversed(j, 5), 5);
            if (kDistanceExtra[j]) bits.add(distance - kDistanceBase[j], kDistanceExtra[j]);
            i += best;
        } else {
            bits.symbol(data[i]);
            ++i;
        }
    }
    for (; i < length; ++i) bits.symbol(data[i]);
    bits.symbol(256);
    bits.padToByte();

    // Stored blocks where compressing made it longer.
    if (out.size() > std::size_t(length) + 2 + std::size_t((length + 32766) / 32767) * 5) {
        out.resize(2);
        for (int j = 0; j < length;) {
            const int block = length - j > 32767 ? 32767 : length - j;
            out.push_back(length - j == block ? 1 : 0);
            for (int byte : {block, block >> 8, ~block, ~block >> 8})
                out.push_back(static_cast<unsigned char>(byte));
            out.insert(out.end(), data + j, data + j + block);
            j += block;
        }
    }
    appendAdler(out, data, length);
}

}  // namespace

unsigned char* deflatePngData(unsigned char* data, int length, int* outLength, int quality) {
    if (quality < 5) quality = 5;
    try {
        std::vector<unsigned char> out;
        out.reserve(std::size_t(length) / 4 + 64);
        compress(data, length, quality, out);
        auto* block = static_cast<unsigned char*>(std::malloc(out.size()));
        if (!block) return nullptr;
        std::memcpy(block, out.data(), out.size());
        *outLength = static_cast<int>(out.size());
        return block;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace harness
