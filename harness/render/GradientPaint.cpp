// Gradients are computed per pixel in double precision with +, −, ×, ÷ and
// square roots only (all exactly rounded by IEEE arithmetic, none contracted),
// then looked up in a table of 1024 shades: the same bytes on every platform.
#include "render/GradientPaint.h"

#include <algorithm>
#include <cmath>

namespace harness {

namespace {

uint8_t channelByte(double v) {
    if (!(v > 0.0)) return 0;
    return v >= 255.0 ? 255 : static_cast<uint8_t>(v + 0.5);
}

double unit(double v) { return v > 0.0 ? (v < 1.0 ? v : 1.0) : 0.0; }

Shade shadeOf(double red, double green, double blue, double alpha) {
    Shade shade{{channelByte(red), channelByte(green), channelByte(blue)}, 0, unitByte(alpha)};
    shade.gray = grayOf(Rgb{shade.rgb[0], shade.rgb[1], shade.rgb[2]});
    return shade;
}

// The shade at `offset` between the stops (at `offsets`, in order and in
// 0 … 1): colour and opacity each interpolated on its own, straight, as SVG
// gradients are (not premultiplied: a transparent black stop fades its
// neighbour through its darker shades). Compositing multiplies the colour by
// the alpha per pixel.
Shade shadeAlong(const std::vector<GradientStop>& stops, const std::vector<double>& offsets, double offset,
                 double opacity) {
    std::size_t next = 0;
    while (next < stops.size() && offsets[next] <= offset) ++next;
    const std::size_t low = next == 0 ? 0 : next - 1;
    const std::size_t high = next == stops.size() ? stops.size() - 1 : next;
    const double span = offsets[high] - offsets[low];
    const double f = low == high || !(span > 0.0) ? 0.0 : (offset - offsets[low]) / span;
    const GradientStop& a = stops[low];
    const GradientStop& b = stops[high];
    const double alphaA = unit(a.opacity);
    const double alphaB = unit(b.opacity);
    const double alpha = alphaA + (alphaB - alphaA) * f;
    auto channel = [&](uint8_t ca, uint8_t cb) { return ca + (cb - ca) * f; };
    return shadeOf(channel(a.colour.red, b.colour.red), channel(a.colour.green, b.colour.green),
                   channel(a.colour.blue, b.colour.blue), alpha * unit(opacity));
}

// The spread's offset in 0 … 1.
double spreadOffset(double t, GradientSpread spread) {
    if (!std::isfinite(t)) return t > 0.0 ? 1.0 : 0.0;
    switch (spread) {
    case GradientSpread::repeat: return t - std::floor(t);
    case GradientSpread::reflect: {
        const double u = t - 2.0 * std::floor(t * 0.5);
        return u > 1.0 ? 2.0 - u : u;
    }
    case GradientSpread::pad: break;
    }
    return unit(t);
}

}  // namespace

uint8_t unitByte(double fraction) {
    if (!(fraction > 0.0)) return 0;
    if (fraction >= 1.0) return 255;
    return static_cast<uint8_t>(std::max(1.0, std::floor(fraction * 255.0 + 0.5)));
}

PaintSource::PaintSource(const Paint& paint, const PathBox& geometry, const PixelFrame& frame) {
    if (paint.kind == PaintKind::solid) {
        const Rgb& c = paint.colour;
        flat_ = shadeOf(c.red, c.green, c.blue, unit(paint.opacity));
        paints_ = flat_.alpha > 0;
        return;
    }
    if (paint.kind != PaintKind::gradient || paint.gradient.stops.empty()) return;
    const Gradient& g = paint.gradient;
    // Gradient space → the units' space → the document → pixels.
    Affine whole = g.transform;
    if (g.units == GradientUnits::boundingBox) {
        const double width = geometry.right - geometry.left;
        const double height = geometry.top - geometry.bottom;
        // An art with no width or no height has no bounding box to span.
        if (!(width > 0.0) || !(height > 0.0)) return;
        whole = whole.then(Affine{width, 0, 0, height, geometry.left, geometry.bottom});
    }
    whole = whole.then(
        Affine{frame.scale, 0, 0, -frame.scale, -frame.left * frame.scale, frame.top * frame.scale});
    const double det = whole.a * whole.d - whole.b * whole.c;
    if (!(std::fabs(det) > 0.0) || !std::isfinite(det)) return;
    inverse_[0] = whole.d / det;
    inverse_[1] = -whole.b / det;
    inverse_[2] = -whole.c / det;
    inverse_[3] = whole.a / det;
    inverse_[4] = (whole.c * whole.f - whole.d * whole.e) / det;
    inverse_[5] = (whole.b * whole.e - whole.a * whole.f) / det;

    geometry_ = g;
    if (g.kind == GradientKind::radial) {
        // A focal point on or outside the circle is drawn just inside it.
        const double dx = g.fx - g.cx;
        const double dy = g.fy - g.cy;
        const double distance = std::sqrt(dx * dx + dy * dy);
        const double inside = g.r * 0.999;
        if (distance > inside && distance > 0.0) {
            geometry_.fx = g.cx + dx * (inside / distance);
            geometry_.fy = g.cy + dy * (inside / distance);
        }
    }
    // Each stop's offset held in 0 … 1 and no lower than the one before.
    std::vector<double> offsets;
    double held = 0.0;
    for (const GradientStop& stop : g.stops) {
        held = std::max(held, unit(stop.offset));
        offsets.push_back(held);
    }
    table_.reserve(kTableSize);
    for (int k = 0; k < kTableSize; ++k) {
        const double offset = static_cast<double>(k) / (kTableSize - 1);
        table_.push_back(shadeAlong(g.stops, offsets, offset, paint.opacity));
    }
    gradient_ = true;
    paints_ = std::any_of(table_.begin(), table_.end(), [](const Shade& s) { return s.alpha > 0; });
}

// The gradient's offset at the point (x, y) of its own space, before spreading.
double PaintSource::offsetAt(double x, double y) const {
    const Gradient& g = geometry_;
    if (g.kind == GradientKind::linear) {
        const double dx = g.x2 - g.x1;
        const double dy = g.y2 - g.y1;
        const double length2 = dx * dx + dy * dy;
        // Both ends at one point: the last stop's colour everywhere.
        if (!(length2 > 0.0)) return 1.0;
        return ((x - g.x1) * dx + (y - g.y1) * dy) / length2;
    }
    if (!(g.r > 0.0)) return 1.0;
    // The circle through (x, y) of the family centred at f + t (c − f) with
    // radius t r: |d − t e|² = t² r², d = p − f, e = c − f, with e·e < r².
    const double ex = g.cx - g.fx;
    const double ey = g.cy - g.fy;
    const double dx = x - g.fx;
    const double dy = y - g.fy;
    const double a = ex * ex + ey * ey - g.r * g.r;
    const double de = dx * ex + dy * ey;
    const double dd = dx * dx + dy * dy;
    return (de - std::sqrt(de * de - a * dd)) / a;
}

Shade PaintSource::at(int32_t x, int32_t y) const {
    if (!gradient_) return flat_;
    const double px = x + 0.5;
    const double py = y + 0.5;
    const double gx = inverse_[0] * px + inverse_[2] * py + inverse_[4];
    const double gy = inverse_[1] * px + inverse_[3] * py + inverse_[5];
    const double t = spreadOffset(offsetAt(gx, gy), geometry_.spread);
    const double index = std::floor(t * (kTableSize - 1) + 0.5);
    const int k = index > 0.0 ? (index < kTableSize - 1 ? static_cast<int>(index) : kTableSize - 1) : 0;
    return table_[static_cast<std::size_t>(k)];
}

}  // namespace harness
