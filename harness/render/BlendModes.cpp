#include "render/BlendModes.h"

#include <algorithm>
#include <cmath>

namespace harness {

namespace {

double hardLight(double b, double s) { return s <= 0.5 ? b * 2 * s : b + (2 * s - 1) - b * (2 * s - 1); }

double softLight(double b, double s) {
    if (s <= 0.5) return b - (1 - 2 * s) * b * (1 - b);
    const double d = b <= 0.25 ? ((16 * b - 12) * b + 4) * b : std::sqrt(b);
    return b + (2 * s - 1) * (d - b);
}

double separable(BlendMode mode, double b, double s) {
    switch (mode) {
    case BlendMode::multiply: return b * s;
    case BlendMode::screen: return b + s - b * s;
    case BlendMode::overlay: return hardLight(s, b);
    case BlendMode::darken: return std::min(b, s);
    case BlendMode::lighten: return std::max(b, s);
    case BlendMode::colorDodge:
        if (b == 0) return 0;
        return s >= 1 ? 1 : std::min(1.0, b / (1 - s));
    case BlendMode::colorBurn:
        if (b >= 1) return 1;
        return s <= 0 ? 0 : 1 - std::min(1.0, (1 - b) / s);
    case BlendMode::hardLight: return hardLight(b, s);
    case BlendMode::softLight: return softLight(b, s);
    case BlendMode::difference: return std::fabs(b - s);
    case BlendMode::exclusion: return b + s - 2 * b * s;
    default: return s;
    }
}

// The non-separable modes' helpers, on a colour of three channels.
double lum(const double* c) { return 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2]; }

void clipColour(double* c) {
    const double l = lum(c);
    const double n = std::min({c[0], c[1], c[2]});
    const double x = std::max({c[0], c[1], c[2]});
    for (int k = 0; k < 3; ++k) {
        if (n < 0) c[k] = l + (c[k] - l) * l / (l - n);
        if (x > 1) c[k] = l + (c[k] - l) * (1 - l) / (x - l);
    }
}

void setLum(double* c, double l) {
    const double d = l - lum(c);
    for (int k = 0; k < 3; ++k) c[k] += d;
    clipColour(c);
}

double sat(const double* c) { return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}); }

void setSat(double* c, double s) {
    int order[3] = {0, 1, 2};
    std::sort(order, order + 3, [c](int p, int q) { return c[p] < c[q]; });
    double& low = c[order[0]];
    double& mid = c[order[1]];
    double& high = c[order[2]];
    if (high > low) {
        mid = (mid - low) * s / (high - low);
        high = s;
    } else {
        mid = high = 0;
    }
    low = 0;
}

void nonSeparable(BlendMode mode, const double* b, double* s) {
    double out[3] = {s[0], s[1], s[2]};
    switch (mode) {
    case BlendMode::hue:
        setSat(out, sat(b));
        setLum(out, lum(b));
        break;
    case BlendMode::saturation:
        std::copy(b, b + 3, out);
        setSat(out, sat(s));
        setLum(out, lum(b));
        break;
    case BlendMode::color: setLum(out, lum(b)); break;
    case BlendMode::luminosity:
        std::copy(b, b + 3, out);
        setLum(out, lum(s));
        break;
    default: break;
    }
    std::copy(out, out + 3, s);
}

uint8_t byteOf(double v) { return static_cast<uint8_t>(std::floor(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5)); }

}  // namespace

void blendChannels(BlendMode mode, const double* backdrop, double* source) {
    if (mode == BlendMode::normal) return;
    if (mode >= BlendMode::hue) {
        nonSeparable(mode, backdrop, source);
    } else {
        for (int k = 0; k < 3; ++k) source[k] = separable(mode, backdrop[k], source[k]);
    }
}

void blendColour(BlendMode mode, const uint8_t* backdrop, uint8_t* source, int colours) {
    if (mode == BlendMode::normal) return;
    double b[3], s[3];
    for (int k = 0; k < 3; ++k) {
        b[k] = backdrop[colours == 1 ? 0 : k] / 255.0;
        s[k] = source[colours == 1 ? 0 : k] / 255.0;
    }
    blendChannels(mode, b, s);
    for (int k = 0; k < colours; ++k) source[k] = byteOf(s[k]);
}

void mixOverBackdrop(BlendMode mode, const uint8_t* backdrop, unsigned backdropAlpha, uint8_t* source,
                     int colours) {
    if (mode == BlendMode::normal || backdropAlpha == 0) return;
    uint8_t blended[3] = {source[0], colours == 3 ? source[1] : uint8_t{0},
                          colours == 3 ? source[2] : uint8_t{0}};
    blendColour(mode, backdrop, blended, colours);
    for (int k = 0; k < colours; ++k) {
        source[k] = static_cast<uint8_t>(
            (source[k] * (255u - backdropAlpha) + blended[k] * backdropAlpha + 127u) / 255u);
    }
}

}  // namespace harness
