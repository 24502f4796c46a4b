#include "render/Rasterizer.h"

#include "HarnessCodes.h"

#include <agg_rasterizer_scanline_aa.h>
#include <agg_scanline_u.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace harness {

namespace {

// Pixel coordinates are held within this many pixels of the frame's origin,
// so that AGG's v × 256 always fits its 32-bit integers; a coordinate that is
// not a number is held at the lower limit.
constexpr double kCoordinateLimit = double{1 << 21};

double held(double v) {
    if (!(v >= -kCoordinateLimit)) return -kCoordinateLimit;
    return v > kCoordinateLimit ? kCoordinateLimit : v;
}

struct Point {
    double x;
    double y;
};

// Rasterizer - Outlines
// =====================

class Outline {
public:
    Outline(agg::rasterizer_scanline_aa<>& rasterizer, const PixelFrame& frame)
        : rasterizer_(rasterizer), frame_(frame) {}

    Point pixelOf(const PathPoint& p) const {
        return {held((p.x - frame_.left) * frame_.scale), held((frame_.top - p.y) * frame_.scale)};
    }

    void moveTo(const PathPoint& p) {
        const Point at = pixelOf(p);
        rasterizer_.move_to_d(at.x, at.y);
        last_ = at;
    }

    // The cubic from the last point through `out` and `in` to `to`.
    void cubicTo(const PathPoint& out, const PathPoint& in, const PathPoint& to) {
        const Point p0 = last_;
        const Point p1 = pixelOf(out);
        const Point p2 = pixelOf(in);
        const Point p3 = pixelOf(to);
        const int chords = chordCount(p0, p1, p2, p3);
        for (int k = 1; k < chords; ++k) {
            const double t = static_cast<double>(k) / chords;
            const double s = 1.0 - t;
            const double b0 = s * s * s;
            const double b1 = 3.0 * s * s * t;
            const double b2 = 3.0 * s * t * t;
            const double b3 = t * t * t;
            rasterizer_.line_to_d(b0 * p0.x + b1 * p1.x + b2 * p2.x + b3 * p3.x,
                                  b0 * p0.y + b1 * p1.y + b2 * p2.y + b3 * p3.y);
        }
        rasterizer_.line_to_d(p3.x, p3.y);
        last_ = p3;
    }

private:
    static double distance(const Point& a, const Point& b) {
        return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
    }

    // ceil(3 √L) of the control polygon's length L, 1 … 256; one for a line.
    static int chordCount(const Point& p0, const Point& p1, const Point& p2, const Point& p3) {
        const bool straight = p1.x == p0.x && p1.y == p0.y && p2.x == p3.x && p2.y == p3.y;
        if (straight) return 1;
        const double length = distance(p0, p1) + distance(p1, p2) + distance(p2, p3);
        const double chords = std::ceil(3.0 * std::sqrt(length));
        return chords >= 1.0 ? static_cast<int>(std::min(chords, 256.0)) : 1;
    }

    agg::rasterizer_scanline_aa<>& rasterizer_;
    const PixelFrame& frame_;
    Point last_{0, 0};
};

void addPath(Outline& outline, const PathArt& path) {
    const std::vector<PathSegment>& anchors = path.segments;
    if (anchors.empty()) return;
    outline.moveTo(anchors[0].anchor);
    for (std::size_t k = 0; k + 1 < anchors.size(); ++k)
        outline.cubicTo(anchors[k].outHandle, anchors[k + 1].inHandle, anchors[k + 1].anchor);
    if (path.closed)
        outline.cubicTo(anchors.back().outHandle, anchors.front().inHandle, anchors.front().anchor);
    // An open path is closed by the straight line back to its first anchor.
}

// Rasterizer - Compositing
// ========================

// A covered pixel takes at least 2/255 of the colour, so that it never shows
// as background (see the header).
unsigned compositeCoverage(unsigned cover) { return cover == 1 ? 2 : cover; }

uint8_t over(uint8_t pixel, uint8_t colour, unsigned cover) {
    return static_cast<uint8_t>((pixel * (255u - cover) + colour * cover + 127u) / 255u);
}

}  // namespace

ArtMatrix PixelFrame::matrix() const {
    const float step = static_cast<float>(1.0 / scale);
    return ArtMatrix{step, 0.0f, 0.0f, step, static_cast<float>(left), static_cast<float>(top)};
}

ResultCode pixelFrameOf(const GridBounds& bounds, float dotsPerInch, PixelFrame& frame) {
    const double scale = static_cast<double>(dotsPerInch) / 72.0;
    if (!(scale > 0.0) || !std::isfinite(scale)) return kBadArgument;
    const double width = std::ceil((double{bounds.right} - bounds.left) * scale);
    const double height = std::ceil((double{bounds.top} - bounds.bottom) * scale);
    // Also false for bounds that are not numbers.
    if (!(width >= 1.0 && height >= 1.0 && width * height <= double(kLargestPlaneBytes)))
        return kBadArgument;
    frame = PixelFrame{bounds.left, bounds.top, scale, static_cast<int32_t>(width),
                       static_cast<int32_t>(height)};
    return 0;
}

uint8_t grayOf(const Rgb& colour) {
    const unsigned luma = 299u * colour.red + 587u * colour.green + 114u * colour.blue;
    return static_cast<uint8_t>((luma + 500u) / 1000u);
}

std::vector<std::vector<uint8_t>> renderPaths(const std::vector<const PathArt*>& paths,
                                              const PixelFrame& frame, int planes,
                                              uint8_t background) {
    const std::size_t width = static_cast<std::size_t>(frame.width);
    std::vector<std::vector<uint8_t>> pixels(
        static_cast<std::size_t>(planes),
        std::vector<uint8_t>(width * static_cast<std::size_t>(frame.height), background));
    agg::rasterizer_scanline_aa<> rasterizer;
    rasterizer.filling_rule(agg::fill_non_zero);
    rasterizer.clip_box(0, 0, frame.width, frame.height);
    agg::scanline_u8 scanline;
    for (const PathArt* path : paths) {
        rasterizer.reset();
        Outline outline(rasterizer, frame);
        addPath(outline, *path);
        rasterizer.close_polygon();
        if (!rasterizer.rewind_scanlines()) continue;
        const Rgb& fill = path->style.fill.colour;
        const uint8_t rgb[] = {fill.red, fill.green, fill.blue};
        const uint8_t gray = grayOf(fill);
        scanline.reset(rasterizer.min_x(), rasterizer.max_x());
        while (rasterizer.sweep_scanline(scanline)) {
            const std::size_t row = static_cast<std::size_t>(scanline.y()) * width;
            unsigned spans = scanline.num_spans();
            for (auto span = scanline.begin(); spans > 0; --spans, ++span) {
                for (int k = 0; k < span->len; ++k) {
                    const std::size_t at = row + static_cast<std::size_t>(span->x + k);
                    const unsigned cover = compositeCoverage(span->covers[k]);
                    for (int p = 0; p < planes; ++p) {
                        uint8_t& pixel = pixels[static_cast<std::size_t>(p)][at];
                        pixel = over(pixel, planes == 1 ? gray : rgb[p], cover);
                    }
                }
            }
        }
    }
    return pixels;
}

}  // namespace harness
