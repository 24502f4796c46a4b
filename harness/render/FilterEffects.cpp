#include "render/FilterEffects.h"

#include "render/BlendModes.h"
#include "render/Turbulence.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace harness {

namespace {

struct Result {
    FilterImage image;
    bool linear = false;
};

FilterImage blank(const FilterImage& like) {
    return FilterImage{like.width, like.height, std::vector<float>(like.rgba.size(), 0.0f)};
}

double toLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double toSrgb(double c) { return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055; }

// Straight colour through `curve`, premultiplied again.
template <class Curve>
void eachStraight(FilterImage& image, Curve curve) {
    for (std::size_t k = 0; k < image.rgba.size(); k += 4) {
        const float a = image.rgba[k + 3];
        if (a <= 0) continue;
        for (int c = 0; c < 3; ++c) {
            const double straight = std::clamp(image.rgba[k + c] / a, 0.0f, 1.0f);
            image.rgba[k + c] = static_cast<float>(curve(straight) * a);
        }
    }
}

FilterImage inSpace(const Result& result, bool linear) {
    FilterImage image = result.image;
    if (result.linear != linear) eachStraight(image, linear ? toLinear : toSrgb);
    return image;
}

// The primitive's region as a box of the picture's pixels.
struct Span {
    int32_t left, top, right, bottom;
    bool holds(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
};

Span spanOf(const DocumentBox& box, const FilterPlace& place, const FilterImage& image) {
    const PixelFrame& f = *place.frame;
    auto clampTo = [](double v, int32_t high) {
        if (!(v > 0)) return 0;  // not a number too
        return static_cast<int32_t>(std::min(v, static_cast<double>(high)));
    };
    return Span{clampTo(std::floor((box.left - f.left) * f.scale) - place.left, image.width),
                clampTo(std::floor((f.top - box.top) * f.scale) - place.top, image.height),
                clampTo(std::ceil((box.right - f.left) * f.scale) - place.left, image.width),
                clampTo(std::ceil((f.top - box.bottom) * f.scale) - place.top, image.height)};
}

void clearOutside(FilterImage& image, const Span& span) {
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) {
            if (span.holds(x, y)) continue;
            float* p = &image.rgba[4 * (static_cast<std::size_t>(y) * image.width + x)];
            std::fill(p, p + 4, 0.0f);
        }
    }
}

// Filters - Blur and morphology
// =============================

// One pass of a box `width` wide along a line of `count` values `stride`
// apart, its window from `offset` before the pixel: the mean, transparent beyond.
void boxLine(float* line, std::ptrdiff_t stride, int32_t count, int32_t width, int32_t offset,
             std::vector<float>& scratch) {
    scratch.assign(static_cast<std::size_t>(count), 0.0f);
    double sum = 0;
    // Window [x - offset, x - offset + width), of which only the line's part adds.
    const int64_t from = std::max<int64_t>(0, -int64_t{offset});
    const int64_t to = std::min<int64_t>(count, int64_t{width} - offset);
    for (int64_t x = from; x < to; ++x) sum += line[x * stride];
    for (int32_t x = 0; x < count; ++x) {
        scratch[static_cast<std::size_t>(x)] = static_cast<float>(sum / width);
        const int32_t out = x - offset, in = x - offset + width;
        if (out >= 0 && out < count) sum -= line[out * stride];
        if (in >= 0 && in < count) sum += line[in * stride];
    }
    for (int32_t x = 0; x < count; ++x) line[x * stride] = scratch[static_cast<std::size_t>(x)];
}

void kernelLine(float* line, std::ptrdiff_t stride, int32_t count, const std::vector<double>& kernel,
                std::vector<float>& scratch) {
    const int32_t radius = static_cast<int32_t>(kernel.size() / 2);
    scratch.assign(static_cast<std::size_t>(count), 0.0f);
    for (int32_t x = 0; x < count; ++x) {
        double sum = 0;
        for (int32_t k = -radius; k <= radius; ++k) {
            const int32_t at = x + k;
            if (at >= 0 && at < count)
                sum += kernel[static_cast<std::size_t>(k + radius)] * line[at * stride];
        }
        scratch[static_cast<std::size_t>(x)] = static_cast<float>(sum);
    }
    for (int32_t x = 0; x < count; ++x) line[x * stride] = scratch[static_cast<std::size_t>(x)];
}

// Blurs every line of the picture along one axis by `deviation` pixels.
void blurAxis(FilterImage& image, double deviation, bool vertical) {
    if (!(deviation > 0)) return;
    const int32_t lines = vertical ? image.width : image.height;
    const int32_t count = vertical ? image.height : image.width;
    const std::ptrdiff_t stride = vertical ? 4 * static_cast<std::ptrdiff_t>(image.width) : 4;
    std::vector<float> scratch;
    std::vector<double> kernel;
    int32_t d = 0;
    if (deviation < 2.0) {
        const int32_t radius = std::max<int32_t>(1, static_cast<int32_t>(std::ceil(3 * deviation)));
        double total = 0;
        for (int32_t k = -radius; k <= radius; ++k) {
            kernel.push_back(std::exp(-(k * k) / (2 * deviation * deviation)));
            total += kernel.back();
        }
        for (double& w : kernel) w /= total;
    } else {
        const double width = std::floor(deviation * 3 * std::sqrt(2 * 3.141592653589793) / 4 + 0.5);
        d = static_cast<int32_t>(std::min(width, double(1 << 20)));
    }
    for (int32_t line = 0; line < lines; ++line) {
        float* start = image.rgba.data() + (vertical ? 4 * static_cast<std::ptrdiff_t>(line)
                                                     : 4 * static_cast<std::ptrdiff_t>(line) * image.width);
        for (int c = 0; c < 4; ++c) {
            float* channel = start + c;
            if (d == 0) {
                kernelLine(channel, stride, count, kernel, scratch);
            } else if (d % 2 == 1) {
                // Three boxes of d centred on the pixel.
                for (int pass = 0; pass < 3; ++pass) boxLine(channel, stride, count, d, d / 2, scratch);
            } else {
                // Two boxes of d, one to each side of the pixel, then one of d + 1 centred.
                boxLine(channel, stride, count, d, d / 2, scratch);
                boxLine(channel, stride, count, d, d / 2 - 1, scratch);
                boxLine(channel, stride, count, d + 1, d / 2, scratch);
            }
        }
    }
}

// The least or greatest of each window of 2 radius + 1 values along a line
// (transparent beyond it), in one pass: a queue of the places that can still
// be the window's best, best first.
void extremeLine(float* line, std::ptrdiff_t stride, int32_t count, int32_t radius, bool greatest,
                 std::vector<float>& scratch, std::vector<int32_t>& queue) {
    scratch.assign(static_cast<std::size_t>(count), 0.0f);
    queue.assign(static_cast<std::size_t>(count) + 1, 0);
    std::size_t head = 0, tail = 0;
    auto better = [greatest](float a, float b) { return greatest ? a >= b : a <= b; };
    int32_t next = 0;  // the next place to enter the queue
    for (int32_t x = 0; x < count; ++x) {
        const int64_t last = std::min<int64_t>(count - 1, int64_t{x} + radius);
        for (; next <= last; ++next) {
            const float v = line[next * stride];
            while (tail > head && better(v, line[queue[tail - 1] * stride])) --tail;
            queue[tail++] = next;
        }
        while (queue[head] < int64_t{x} - radius) ++head;
        float best = line[queue[head] * stride];
        // A window that reaches past the line takes in its transparent outside.
        if (int64_t{x} - radius < 0 || int64_t{x} + radius >= count)
            best = greatest ? std::max(best, 0.0f) : 0.0f;
        scratch[static_cast<std::size_t>(x)] = best;
    }
    for (int32_t x = 0; x < count; ++x) line[x * stride] = scratch[static_cast<std::size_t>(x)];
}

FilterImage morphology(const FilterImage& in, int32_t rx, int32_t ry, bool dilate) {
    FilterImage out = in;
    std::vector<float> scratch;
    std::vector<int32_t> queue;
    if (rx > 0) {
        for (int32_t y = 0; y < out.height; ++y) {
            for (int c = 0; c < 4; ++c) {
                extremeLine(out.rgba.data() + 4 * static_cast<std::ptrdiff_t>(y) * out.width + c, 4,
                            out.width, rx, dilate, scratch, queue);
            }
        }
    }
    if (ry > 0) {
        for (int32_t x = 0; x < out.width; ++x) {
            for (int c = 0; c < 4; ++c) {
                extremeLine(out.rgba.data() + 4 * static_cast<std::ptrdiff_t>(x) + c,
                            4 * static_cast<std::ptrdiff_t>(out.width), out.height, ry, dilate, scratch,
                            queue);
            }
        }
    }
    return out;
}

FilterImage offsetBy(const FilterImage& in, int32_t dx, int32_t dy) {
    FilterImage out = blank(in);
    for (int32_t y = 0; y < in.height; ++y) {
        const int32_t from = y - dy;
        if (from < 0 || from >= in.height) continue;
        for (int32_t x = 0; x < in.width; ++x) {
            const int32_t fx = x - dx;
            if (fx < 0 || fx >= in.width) continue;
            std::copy_n(&in.rgba[4 * (static_cast<std::size_t>(from) * in.width + fx)], 4,
                        &out.rgba[4 * (static_cast<std::size_t>(y) * in.width + x)]);
        }
    }
    return out;
}

// Filters - Compositing
// =====================

FilterImage composite(const FilterImage& a, const FilterImage& b, const FilterPrimitive& p) {
    FilterImage out = blank(a);
    for (std::size_t k = 0; k < out.rgba.size(); k += 4) {
        const float aa = a.rgba[k + 3], ab = b.rgba[k + 3];
        for (int c = 0; c < 4; ++c) {
            const float ca = a.rgba[k + c], cb = b.rgba[k + c];
            float v = 0;
            switch (p.compositeOperator) {
            case CompositeOperator::over: v = ca + cb * (1 - aa); break;
            case CompositeOperator::in: v = ca * ab; break;
            case CompositeOperator::out: v = ca * (1 - ab); break;
            case CompositeOperator::atop: v = ca * ab + cb * (1 - aa); break;
            case CompositeOperator::xorOp: v = ca * (1 - ab) + cb * (1 - aa); break;
            case CompositeOperator::arithmetic:
                v = static_cast<float>(p.k1 * ca * cb + p.k2 * ca + p.k3 * cb + p.k4);
                break;
            }
            out.rgba[k + c] = std::clamp(v, 0.0f, 1.0f);
        }
        // Arithmetic can leave a colour above its alpha.
        for (int c = 0; c < 3; ++c) out.rgba[k + c] = std::min(out.rgba[k + c], out.rgba[k + 3]);
    }
    return out;
}

// `top` blended over `bottom` by `mode`, premultiplied:
// co = cs (1 − ab) + cb (1 − as) + as ab B(Cb, Cs).
FilterImage blendOver(const FilterImage& top, const FilterImage& bottom, BlendMode mode) {
    FilterImage out = blank(top);
    for (std::size_t k = 0; k < out.rgba.size(); k += 4) {
        const double as = top.rgba[k + 3], ab = bottom.rgba[k + 3];
        double cs[3], cb[3];
        for (int c = 0; c < 3; ++c) {
            cs[c] = as > 0 ? top.rgba[k + c] / as : 0;
            cb[c] = ab > 0 ? bottom.rgba[k + c] / ab : 0;
        }
        double mixed[3] = {cs[0], cs[1], cs[2]};
        blendChannels(mode, cb, mixed);
        for (int c = 0; c < 3; ++c) {
            out.rgba[k + c] = static_cast<float>(std::clamp(
                top.rgba[k + c] * (1 - ab) + bottom.rgba[k + c] * (1 - as) + as * ab * mixed[c], 0.0, 1.0));
        }
        out.rgba[k + 3] = static_cast<float>(as + ab - as * ab);
    }
    return out;
}

// Each pixel as straight r, g, b and a (0 … 1) through `change`, which
// leaves them within 0 … 1, premultiplied again.
template <class Change>
FilterImage eachPixelStraight(const FilterImage& in, Change change) {
    FilterImage out = in;
    for (std::size_t k = 0; k < out.rgba.size(); k += 4) {
        const double a = in.rgba[k + 3];
        double v[4];
        for (int c = 0; c < 3; ++c) v[c] = a > 0 ? in.rgba[k + c] / a : 0;
        v[3] = a;
        change(v);
        for (int c = 0; c < 3; ++c) out.rgba[k + c] = static_cast<float>(v[c] * v[3]);
        out.rgba[k + 3] = static_cast<float>(v[3]);
    }
    return out;
}

FilterImage colourMatrix(const FilterImage& in, const std::array<double, 20>& m) {
    return eachPixelStraight(in, [&m](double* v) {
        double r[4];
        for (int row = 0; row < 4; ++row) {
            const double* w = &m[static_cast<std::size_t>(row) * 5];
            r[row] = std::clamp(w[0] * v[0] + w[1] * v[1] + w[2] * v[2] + w[3] * v[3] + w[4], 0.0, 1.0);
        }
        std::copy(r, r + 4, v);
    });
}

double transferred(const TransferFunction& f, double c) {
    const std::size_t n = f.table.size();
    switch (f.kind) {
    case TransferKind::identity: return c;
    case TransferKind::table: {
        if (n == 0) return c;
        if (n == 1) return f.table[0];
        const double at = c * static_cast<double>(n - 1);
        const std::size_t k = std::min(static_cast<std::size_t>(at), n - 2);
        return f.table[k] + (at - static_cast<double>(k)) * (f.table[k + 1] - f.table[k]);
    }
    case TransferKind::discrete: {
        if (n == 0) return c;
        return f.table[std::min(static_cast<std::size_t>(c * static_cast<double>(n)), n - 1)];
    }
    case TransferKind::linear: return f.slope * c + f.intercept;
    case TransferKind::gamma: return f.amplitude * std::pow(c, f.exponent) + f.offset;
    }
    return c;
}

FilterImage componentTransfer(const FilterImage& in, const std::array<TransferFunction, 4>& functions) {
    return eachPixelStraight(in, [&functions](double* v) {
        for (int c = 0; c < 4; ++c)
            v[c] = std::clamp(transferred(functions[static_cast<std::size_t>(c)], v[c]), 0.0, 1.0);
    });
}

FilterImage flood(const FilterImage& like, const Rgb& colour, double opacity, bool linear) {
    FilterImage out = blank(like);
    double c[3] = {colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0};
    if (linear) {
        for (double& v : c) v = toLinear(v);
    }
    const double a = std::clamp(opacity, 0.0, 1.0);
    for (std::size_t k = 0; k < out.rgba.size(); k += 4) {
        for (int ch = 0; ch < 3; ++ch) out.rgba[k + ch] = static_cast<float>(c[ch] * a);
        out.rgba[k + 3] = static_cast<float>(a);
    }
    return out;
}

// A length in pixels rounded, held within ±`most` (a shift or a radius past
// the picture does no more than one across it), so no huge value overflows.
int32_t roundedPixels(double v, int32_t most) {
    if (!(std::fabs(v) < most)) return v < 0 ? -most : most;
    return static_cast<int32_t>(std::lround(v));
}

// Noise at every pixel of the region, each pixel's corner taken to the
// element's user space, straight colour and alpha premultiplied.
FilterImage turbulence(const FilterPrimitive& p, const FilterImage& like, const FilterPlace& place) {
    FilterImage out = blank(like);
    const Turbulence& t = p.turbulence;
    const TurbulenceNoise noise(t.seed);
    const PixelFrame& f = *place.frame;
    const Affine& u = t.userFromDocument;
    const Span span = spanOf(p.region, place, out);
    for (int32_t y = span.top; y < span.bottom; ++y) {
        for (int32_t x = span.left; x < span.right; ++x) {
            const double dx = f.left + (place.left + x) / f.scale, dy = f.top - (place.top + y) / f.scale;
            const double ux = u.a * dx + u.c * dy + u.e, uy = u.b * dx + u.d * dy + u.f;
            float value[4];
            for (int c = 0; c < 4; ++c) {
                const double sum = noise.sum(c, ux, uy, t);
                value[c] = static_cast<float>(std::clamp(t.fractalNoise ? (sum + 1) / 2 : sum, 0.0, 1.0));
            }
            float* pixel = &out.rgba[4 * (static_cast<std::size_t>(y) * out.width + x)];
            for (int c = 0; c < 3; ++c) pixel[c] = value[c] * value[3];
            pixel[3] = value[3];
        }
    }
    return out;
}

FilterImage alphaOnly(const FilterImage& in) {
    FilterImage out = blank(in);
    for (std::size_t k = 0; k < out.rgba.size(); k += 4) out.rgba[k + 3] = in.rgba[k + 3];
    return out;
}

}  // namespace

std::size_t filterBytes(const Filter& filter, std::size_t pixels) {
    // Every result is kept, and a primitive holds its inputs and two more at once.
    return (filter.primitives.size() + 6) * pixels * 4 * sizeof(float);
}

FilterImage applyFilter(const Filter& filter, const FilterImage& source, const FilterPlace& place) {
    const PixelFrame& frame = *place.frame;
    std::vector<Result> results;
    const Result graphic{source, false};
    const Result sourceAlpha{alphaOnly(source), false};
    for (const FilterPrimitive& p : filter.primitives) {
        auto input = [&](std::size_t k) -> FilterImage {
            const int32_t which =
                k < p.inputs.size()
                    ? p.inputs[k]
                    : (results.empty() ? kSourceGraphic : static_cast<int32_t>(results.size() - 1));
            const Result* from = &graphic;
            if (which == kSourceAlpha)
                from = &sourceAlpha;
            else if (which >= 0 && static_cast<std::size_t>(which) < results.size())
                from = &results[static_cast<std::size_t>(which)];
            return inSpace(*from, p.linearRgb);
        };
        FilterImage made;
        switch (p.kind) {
        case FilterKind::gaussianBlur:
            made = input(0);
            blurAxis(made, std::fabs(p.deviationX) * frame.scale, false);
            blurAxis(made, std::fabs(p.deviationY) * frame.scale, true);
            break;
        case FilterKind::offset:
            made = offsetBy(input(0), roundedPixels(p.dx * frame.scale, source.width + 1),
                            roundedPixels(-p.dy * frame.scale, source.height + 1));
            break;
        case FilterKind::flood: made = flood(source, p.colour, p.opacity, p.linearRgb); break;
        case FilterKind::composite: made = composite(input(0), input(1), p); break;
        case FilterKind::merge: {
            made = blank(source);
            for (std::size_t k = 0; k < p.inputs.size(); ++k) {
                FilterPrimitive over;
                made = composite(input(k), made, over);
            }
            break;
        }
        case FilterKind::blend: made = blendOver(input(0), input(1), p.blend); break;
        case FilterKind::colorMatrix: made = colourMatrix(input(0), p.matrix); break;
        case FilterKind::componentTransfer: made = componentTransfer(input(0), p.transfer); break;
        case FilterKind::dropShadow: {
            const FilterImage in = input(0);
            FilterImage shadow = alphaOnly(in);
            blurAxis(shadow, std::fabs(p.deviationX) * frame.scale, false);
            blurAxis(shadow, std::fabs(p.deviationY) * frame.scale, true);
            shadow = offsetBy(shadow, roundedPixels(p.dx * frame.scale, source.width + 1),
                              roundedPixels(-p.dy * frame.scale, source.height + 1));
            FilterPrimitive in2;
            in2.compositeOperator = CompositeOperator::in;
            shadow = composite(flood(source, p.colour, p.opacity, p.linearRgb), shadow, in2);
            FilterPrimitive over;
            made = composite(in, shadow, over);
            break;
        }
        case FilterKind::turbulence: made = turbulence(p, source, place); break;
        case FilterKind::morphology:
            made = morphology(input(0), roundedPixels(std::fabs(p.radiusX) * frame.scale, source.width + 1),
                              roundedPixels(std::fabs(p.radiusY) * frame.scale, source.height + 1), p.dilate);
            break;
        }
        clearOutside(made, spanOf(p.region, place, made));
        results.push_back(Result{std::move(made), p.linearRgb});
    }
    if (results.empty()) return blank(source);
    FilterImage out = inSpace(results.back(), false);
    clearOutside(out, spanOf(filter.region, place, out));
    return out;
}

}  // namespace harness
