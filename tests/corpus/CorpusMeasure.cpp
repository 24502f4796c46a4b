/*
 * Turns decoded pictures into renderings over white, scores how far two of them agree, and lays
 * them out as one picture for the eye. overWhite comes first, since the other functions read its
 * layout of four bytes a pixel. Both the score and the picture build a painted mask for each
 * rendering, grow each mask by a pixel and look up one rendering's paint in the other's grown
 * mask. Colour is judged apart from paint, each pixel against a neighbourhood, and only where both
 * alphas are 255. No state is kept between calls.
 */
#include "CorpusMeasure.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace sorvel::corpus {

namespace {

// How far below white a channel lies where a pixel counts as painted.
constexpr int kInk = 16;

// Each pixel of `mask` or one of its eight neighbours: the mask grown by a pixel.
std::vector<uint8_t> grownByAPixel(const std::vector<uint8_t>& mask, int32_t width, int32_t height) {
    // Growing along the rows and then along the columns reaches the diagonal neighbours too. Each
    // pass writes to a buffer of its own: done in place, a painted pixel would feed the next one
    // and its paint would run on to the end of the row.
    std::vector<uint8_t> across(mask.size()), grown(mask.size());
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = &mask[static_cast<std::size_t>(y) * width];
        uint8_t* out = &across[static_cast<std::size_t>(y) * width];
        for (int32_t x = 0; x < width; ++x) {
            out[x] = row[x] | (x > 0 ? row[x - 1] : 0) | (x + 1 < width ? row[x + 1] : 0);
        }
    }
    for (int32_t y = 0; y < height; ++y) {
        const std::size_t k = static_cast<std::size_t>(y) * width;
        for (int32_t x = 0; x < width; ++x) {
            grown[k + x] = across[k + x] | (y > 0 ? across[k - width + x] : 0) |
                           (y + 1 < height ? across[k + width + x] : 0);
        }
    }
    return grown;
}

// The mean channel difference of pixel k of `a` from the nearest in colour of
// the pixels of `b` within one pixel of it.
double nearestColourDifference(const Rendering& a, const Rendering& b, int32_t x, int32_t y) {
    const std::size_t k = static_cast<std::size_t>(y) * a.width + x;
    // The largest sum three channels can give, 765. With renderings of one size the pixel's own
    // place is in range, so even a corner has something to compare with.
    int best = 3 * 255;
    for (int32_t dy = -1; dy <= 1; ++dy) {
        for (int32_t dx = -1; dx <= 1; ++dx) {
            const int32_t nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= b.width || ny >= b.height) continue;
            const std::size_t q = static_cast<std::size_t>(ny) * b.width + nx;
            int d = 0;
            for (int c = 0; c < 3; ++c) d += std::abs(a.at(k, c) - b.at(q, c));
            best = std::min(best, d);
        }
    }
    return best / 3.0;
}

}  // namespace

Rendering overWhite(const harness::Picture& picture) {
    const int channels = picture.channels;
    // The byte count has to match exactly, because the loop below indexes the pixels without
    // looking at the size again.
    if (channels < 1 || channels > 4 ||
        picture.bytes.size() != static_cast<std::size_t>(picture.width) * picture.height * channels) {
        throw std::invalid_argument("a picture of " + std::to_string(channels) + " channels and " +
                                    std::to_string(picture.bytes.size()) + " bytes");
    }
    Rendering r{picture.width, picture.height, {}};
    const std::size_t n = static_cast<std::size_t>(picture.width) * picture.height;
    r.rgba.resize(4 * n);
    const bool colour = channels >= 3;
    const bool withAlpha = channels == 2 || channels == 4;
    for (std::size_t k = 0; k < n; ++k) {
        const uint8_t* p = &picture.bytes[k * channels];
        // Alpha is the last channel: p[1] after gray, p[3] after RGB.
        const int alpha = withAlpha ? p[channels - 1] : 255;
        for (int c = 0; c < 3; ++c) {
            const int value = colour ? p[c] : p[0];
            // Adding 127 rounds to the nearest value instead of down. Black at alpha 128 gives (0
            // + 255 * 127 + 127) / 255 = 127.
            r.rgba[4 * k + c] = static_cast<uint8_t>((value * alpha + 255 * (255 - alpha) + 127) / 255);
        }
        r.rgba[4 * k + 3] = static_cast<uint8_t>(alpha);
    }
    return r;
}

bool isPainted(const Rendering& r, std::size_t k) {
    // The limit is 239: a channel of 238 is paint, one of 239 is not. Alpha is not asked, as a
    // fully transparent pixel is already white here.
    return r.at(k, 0) < 255 - kInk || r.at(k, 1) < 255 - kInk || r.at(k, 2) < 255 - kInk;
}

Agreement compareWithinAPixel(const Rendering& a, const Rendering& b) {
    if (a.width != b.width || a.height != b.height) {
        throw std::invalid_argument("renderings of different sizes");
    }
    const std::size_t n = static_cast<std::size_t>(a.width) * a.height;
    std::vector<uint8_t> paintedA(n), paintedB(n);
    Agreement out;
    for (std::size_t k = 0; k < n; ++k) {
        paintedA[k] = isPainted(a, k);
        paintedB[k] = isPainted(b, k);
        out.paintedA += paintedA[k];
        out.paintedB += paintedB[k];
    }
    const std::vector<uint8_t> nearA = grownByAPixel(paintedA, a.width, a.height);
    const std::vector<uint8_t> nearB = grownByAPixel(paintedB, a.width, a.height);
    std::size_t either = 0, unmatched = 0, opaque = 0;
    double difference = 0;
    for (int32_t y = 0; y < a.height; ++y) {
        for (int32_t x = 0; x < a.width; ++x) {
            const std::size_t k = static_cast<std::size_t>(y) * a.width + x;
            either += paintedA[k] | paintedB[k];
            // A pixel painted in both lies in both grown masks and adds nothing, so a pixel adds
            // at most 1 and the IoU stays within 0 to 1.
            unmatched += (paintedA[k] && !nearB[k]) + (paintedB[k] && !nearA[k]);
            if (a.at(k, 3) == 255 && b.at(k, 3) == 255) {
                ++opaque;
                // One direction is not enough: a thin line found only in b goes unnoticed from a,
                // whose pixels find a match beside it, but not from b.
                difference += nearestColourDifference(a, b, x, y) + nearestColourDifference(b, a, x, y);
            }
        }
    }
    // With no paint at all, or no pixel opaque in both, the defaults of Agreement stand and
    // nothing is divided by zero.
    if (either > 0) out.iou = 1.0 - static_cast<double>(unmatched) / static_cast<double>(either);
    if (opaque > 0) out.colourDifference = difference / (2.0 * static_cast<double>(opaque));
    return out;
}

harness::Picture sideBySide(const Rendering& a, const Rendering& b) {
    if (a.width != b.width || a.height != b.height) {
        throw std::invalid_argument("renderings of different sizes");
    }
    constexpr int32_t kGap = 8;
    const int32_t w = a.width, h = a.height;
    harness::Picture picture{3 * w + 2 * kGap, h, 3, {}};
    picture.bytes.assign(static_cast<std::size_t>(picture.width) * h * 3, 160);
    const std::size_t n = static_cast<std::size_t>(w) * h;
    std::vector<uint8_t> paintedA(n), paintedB(n);
    for (std::size_t k = 0; k < n; ++k) {
        paintedA[k] = isPainted(a, k);
        paintedB[k] = isPainted(b, k);
    }
    const std::vector<uint8_t> nearA = grownByAPixel(paintedA, w, h);
    const std::vector<uint8_t> nearB = grownByAPixel(paintedB, w, h);
    auto put = [&](int32_t panel, int32_t x, int32_t y, const uint8_t* rgb) {
        // For renderings 40 pixels wide, panel 2 starts at column 2 * (40 + 8) = 96.
        uint8_t* p =
            &picture.bytes[3 * (static_cast<std::size_t>(y) * picture.width + panel * (w + kGap) + x)];
        std::copy(rgb, rgb + 3, p);
    };
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const std::size_t k = static_cast<std::size_t>(y) * w + x;
            put(0, x, y, &a.rgba[4 * k]);
            put(1, x, y, &b.rgba[4 * k]);
            static constexpr uint8_t kWhite[3] = {255, 255, 255}, kGray[3] = {200, 200, 200},
                                     kRed[3] = {220, 30, 30}, kBlue[3] = {30, 60, 220},
                                     kOrange[3] = {240, 150, 20};
            // The order of the tests decides the colour: orange comes before gray because a pixel
            // of the wrong colour is often painted in both. Taking the smaller direction means
            // that both must exceed 32.
            const uint8_t* shown = kWhite;
            if (paintedA[k] && !nearB[k]) {
                shown = kRed;
            } else if (paintedB[k] && !nearA[k]) {
                shown = kBlue;
            } else if (a.at(k, 3) == 255 && b.at(k, 3) == 255 &&
                       std::min(nearestColourDifference(a, b, x, y), nearestColourDifference(b, a, x, y)) >
                           32) {
                shown = kOrange;
            } else if (paintedA[k] || paintedB[k]) {
                shown = kGray;
            }
            put(2, x, y, shown);
        }
    }
    return picture;
}

}  // namespace sorvel::corpus
