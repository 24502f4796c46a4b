#include "render/Rasterizer.h"

#include "HarnessCodes.h"
#include "document/ArtBounds.h"
#include "render/ConvexClip.h"
#include "render/BlendModes.h"
#include "render/FilterEffects.h"
#include "render/GradientPaint.h"
#include "render/PathOutline.h"

#include <agg_gamma_functions.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_scanline_p.h>
#include <agg_scanline_u.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>

namespace harness {

namespace {

// Rasterizer - Surfaces
// =====================

struct PixelBox {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    bool empty() const { return left >= right || top >= bottom; }
    std::size_t width() const { return static_cast<std::size_t>(right - left); }
    std::size_t area() const { return width() * static_cast<std::size_t>(bottom - top); }
};

struct Refused {
    ResultCode code;
};

// The bytes the layers of one rendering hold at once, within the host's limit
// and the rasterizer's own ceiling.
class Budget {
public:
    explicit Budget(const RenderBudget& given) : limit_(given.bytes), code_(given.code) {}

    void take(std::size_t bytes) {
        if (bytes > kLargestLayerBytes - used_) throw Refused{kBadArgument};
        if (bytes > limit_ - std::min(limit_, used_)) throw Refused{code_};
        used_ += bytes;
    }
    void give(std::size_t bytes) { used_ -= bytes; }

private:
    std::size_t limit_;
    ResultCode code_;
    std::size_t used_ = 0;
};

// a × b / 255 rounded, except that a product above 0 stays at least 1: a
// pixel something touches stays touched whatever scales it.
unsigned touch(unsigned a, unsigned b) {
    const unsigned product = a * b;
    if (product == 0) return 0;
    return std::max(1u, (product + 127u) / 255u);
}

// What is drawn into: the output planes (opaque, over their background) or
// a layer of premultiplied colour planes and alpha, transparent at first,
// over a box of the frame's pixels.
class Surface {
public:
    Surface(std::vector<std::vector<uint8_t>>& planes, const PixelBox& box)
        : box(box), colours(static_cast<int>(planes.size())) {
        for (int p = 0; p < colours; ++p) colour_[p] = planes[static_cast<std::size_t>(p)].data();
    }
    Surface(const PixelBox& box, int colours, Budget& budget)
        : box(box),
          colours(colours),
          budget_(&budget),
          bytes_(static_cast<std::size_t>(colours + 1) * box.area()) {
        budget.take(bytes_);
        for (int p = 0; p < colours; ++p) {
            own_[p].assign(box.area(), 0);
            colour_[p] = own_[p].data();
        }
        alpha_.assign(box.area(), 0);
    }
    ~Surface() {
        if (budget_) budget_->give(bytes_);
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    std::size_t at(int32_t x, int32_t y) const {
        return static_cast<std::size_t>(y - box.top) * box.width() + static_cast<std::size_t>(x - box.left);
    }
    bool opaque() const { return budget_ == nullptr; }
    uint8_t colourAt(int plane, std::size_t at) const { return colour_[plane][at]; }
    uint8_t alphaAt(std::size_t at) const { return opaque() ? 255 : alpha_[at]; }

    // Composites `values` (one per colour plane, straight) at `alpha` over
    // the pixel, per plane:  p = (v a + p (255 − a) + 127) / 255.  An alpha
    // of 1 is taken as 2, so that a pixel covered at all never shows as
    // background (see the header).
    void paint(std::size_t at, const uint8_t* values, unsigned alpha) {
        if (alpha == 255) {
            // What the sums below give at full alpha: (v 255 + 127) / 255 = v.
            for (int p = 0; p < colours; ++p) colour_[p][at] = values[p];
            if (!opaque()) alpha_[at] = 255;
            return;
        }
        const unsigned a = alpha == 1 ? 2 : alpha;
        for (int p = 0; p < colours; ++p) {
            uint8_t& pixel = colour_[p][at];
            pixel = static_cast<uint8_t>((values[p] * a + pixel * (255u - a) + 127u) / 255u);
        }
        if (!opaque()) {
            uint8_t& pixel = alpha_[at];
            pixel = static_cast<uint8_t>((255u * a + pixel * (255u - a) + 127u) / 255u);
        }
    }

    // paint() over `count` pixels from `at` in one shade, the alpha of each
    // given already raised from 1 to 2. Alpha 0 leaves a pixel as it is and
    // 255 sets the value, so the one sum serves every pixel: a loop without
    // branches, plane by plane, that the compiler vectorizes.
    void paintRun(std::size_t at, const uint8_t* values, const uint8_t* __restrict alphas, int32_t count) {
        for (int p = 0; p < colours; ++p) blendRun(colour_[p] + at, values[p], alphas, count);
        if (!opaque()) blendRun(alpha_.data() + at, 255, alphas, count);
    }

    // paintRun() at one alpha: a fill where it is 255, nothing where it is 0.
    void fillRun(std::size_t at, const uint8_t* values, uint8_t alpha, int32_t count,
                 std::vector<uint8_t>& scratch) {
        if (alpha == 0) return;
        if (alpha == 255) {
            for (int p = 0; p < colours; ++p)
                std::memset(colour_[p] + at, values[p], static_cast<std::size_t>(count));
            if (!opaque()) std::memset(alpha_.data() + at, 255, static_cast<std::size_t>(count));
            return;
        }
        std::memset(scratch.data(), alpha, static_cast<std::size_t>(count));
        paintRun(at, values, scratch.data(), count);
    }

    // A layer's pixel set to premultiplied `values` and `alpha`.
    void replace(std::size_t at, const uint8_t* values, uint8_t alpha) {
        for (int p = 0; p < colours; ++p) colour_[p][at] = values[p];
        if (!opaque()) alpha_[at] = alpha;
    }

    const PixelBox box;
    const int colours;  // 0 (coverage only), 1 (gray) or 3 (red, green, blue)

private:
    static void blendRun(uint8_t* __restrict pixels, unsigned value, const uint8_t* __restrict alphas,
                         int32_t count) {
        for (int32_t k = 0; k < count; ++k) {
            const unsigned a = alphas[k];
            pixels[k] = static_cast<uint8_t>((value * a + pixels[k] * (255u - a) + 127u) / 255u);
        }
    }

    uint8_t* colour_[3] = {nullptr, nullptr, nullptr};
    std::vector<uint8_t> own_[3];
    std::vector<uint8_t> alpha_;
    Budget* budget_ = nullptr;
    std::size_t bytes_ = 0;
};

const uint8_t* valuesOf(const Shade& shade, int colours) { return colours == 1 ? &shade.gray : shade.rgb; }

// Luminance times alpha of a premultiplied pixel, by the weights of
// luminance masks: (2125 R + 7154 G + 721 B) / 10000.
unsigned maskValue(const Surface& mask, std::size_t at) {
    const unsigned sum =
        2125u * mask.colourAt(0, at) + 7154u * mask.colourAt(1, at) + 721u * mask.colourAt(2, at);
    return (sum + 5000u) / 10000u;
}

// Rasterizer - Drawing
// ====================

// Patterns drawn inside the tiles of patterns at most this deep.
constexpr int kDeepestPatterns = 8;

// paint: arts drawn with their paints; clip: only the area of their fills,
// opaque, the way a clip art lets its group show.
enum class Mode { paint, clip };

class Renderer {
public:
    Renderer(const Document& document, const PixelFrame& frame, Budget& budget, int depth = 0)
        : document_(document), frame_(frame), budget_(budget), depth_(depth) {}

    void draw(ArtHandle art, Surface& target, Mode mode) {
        std::vector<const PathArt*> paths;
        const ArtStyle* style = nullptr;
        if (shapeOf(document_, art, paths, style)) {
            drawShape(paths, *style, target, mode);
        } else if (const GroupArt* group = document_.groupArt(art)) {
            drawGroup(art, *group, target, mode);
        } else if (const ImageArt* image = document_.imageArt(art)) {
            // Clipping takes the area of shapes only.
            if (mode == Mode::paint) drawImage(*image, target);
        }
    }

    // The arts drawn as an isolated group would draw them: into a layer
    // over the whole target, laid over it at the end, so that a blend mode
    // among them mixes with what they draw, never with the background.
    void drawIsolated(const std::vector<ArtHandle>& arts, Surface& target) {
        Surface layer(target.box, target.colours, budget_);
        for (ArtHandle art : arts) draw(art, layer, Mode::paint);
        composite(layer, target, 255, nullptr, nullptr, BlendMode::normal);
    }

    // Whether a group drawn straight onto the target, here or inside the
    // groups drawn straight with it, mixes its colours with the target's.
    bool blendsWithTarget(const std::vector<ArtHandle>& arts) const {
        for (ArtHandle art : arts) {
            const GroupArt* group = document_.groupArt(art);
            if (!group) continue;
            if (group->blend != BlendMode::normal) return true;
            if (!makesLayer(*group, Mode::paint, false) && blendsWithTarget(group->children)) return true;
        }
        return false;
    }

private:
    void drawShape(const std::vector<const PathArt*>& paths, const ArtStyle& style, Surface& target,
                   Mode mode) {
        const CrispEdges crisp(*this, style.crispEdges);
        std::vector<Polyline> polylines;
        const PixelMapping mapping{frame_.left, frame_.top, frame_.scale, true};
        for (const PathArt* path : paths) appendPath(polylines, *path, mapping);
        if (!region_.empty()) clipPolylines(polylines, region_);
        agg::path_storage centre;
        addPolylines(centre, polylines);
        const bool evenOdd = style.fillRule == FillRule::evenOdd;
        if (mode == Mode::clip) {
            if (polylines.empty()) return;
            startShape(target, evenOdd);
            rasterizer_.add_path(centre);
            sweepFlat(target, Shade{{255, 255, 255}, 255, 255});
            return;
        }
        // The tight bounds a gradient in bounding-box units spans.
        PathBox geometry{0, 0, 0, 0};
        bool any = false;
        for (const PathArt* path : paths) {
            PathBox one{};
            if (!tightPathBox(path->segments, path->closed, one)) continue;
            geometry = !any
                           ? one
                           : PathBox{std::min(geometry.left, one.left), std::min(geometry.bottom, one.bottom),
                                     std::max(geometry.right, one.right), std::max(geometry.top, one.top)};
            any = true;
        }
        auto drawFill = [&] {
            if (polylines.empty()) return;
            if (style.fill.kind == PaintKind::pattern) {
                std::unique_ptr<PatternTile> tile = patternTile(style.fill, target.colours);
                if (!tile) return;
                startShape(target, evenOdd);
                rasterizer_.add_path(centre);
                sweepShades(target, [&](int32_t x, int32_t y) { return (*tile)(x, y); });
                return;
            }
            const PaintSource fillPaint(style.fill, geometry, frame_);
            if (fillPaint.paints()) fill(centre, evenOdd, target, fillPaint);
        };
        auto drawStroke = [&] {
            if (!strokes(style)) return;
            std::unique_ptr<PatternTile> tile;
            if (style.stroke.kind == PaintKind::pattern) {
                tile = patternTile(style.stroke, target.colours);
                if (!tile) return;
            }
            const PaintSource strokePaint(style.stroke, geometry, frame_);
            if (!tile && !strokePaint.paints()) return;
            std::vector<Polyline> centreLines;
            PixelMapping strokeMapping = mapping;
            strokeMapping.chordScale = kStrokeChordScale;
            for (const PathArt* path : paths) appendPath(centreLines, *path, strokeMapping);
            agg::path_storage outline;
            strokeOutline(centreLines, style.strokeStyle, frame_.scale, outline);
            if (!region_.empty()) clipOutline(outline, region_);
            startShape(target, false);
            rasterizer_.add_path(outline);
            if (tile) {
                sweepShades(target, [&](int32_t x, int32_t y) { return (*tile)(x, y); });
            } else {
                sweep(target, strokePaint);
            }
        };
        if (style.order == PaintOrder::strokeFirst) {
            drawStroke();
            drawFill();
        } else {
            drawFill();
            drawStroke();
        }
    }

    // A pattern's tile rendered once at the frame's resolution (its pixels
    // as fine as the frame's along the tile's more stretched side), and the
    // shade of each frame pixel looked up in it, the tile repeated without
    // gaps, at the paint's opacity.
    class PatternTile {
    public:
        PatternTile(const Pattern& pattern, const PixelFrame& frame, const Affine& toPattern,
                    std::unique_ptr<Surface> tile, double scale, unsigned opacity)
            : pattern_(pattern),
              frame_(frame),
              toPattern_(toPattern),
              tile_(std::move(tile)),
              scale_(scale),
              opacity_(opacity) {}

        Shade operator()(int32_t x, int32_t y) const {
            const double px = frame_.left + (x + 0.5) / frame_.scale;
            const double py = frame_.top - (y + 0.5) / frame_.scale;
            const double u = toPattern_.a * px + toPattern_.c * py + toPattern_.e - pattern_.left;
            const double v =
                pattern_.bottom + pattern_.height - (toPattern_.b * px + toPattern_.d * py + toPattern_.f);
            if (!std::isfinite(u) || !std::isfinite(v)) return Shade{};
            const double tu = u - std::floor(u / pattern_.width) * pattern_.width;
            const double tv = v - std::floor(v / pattern_.height) * pattern_.height;
            // Between the centres of the four tile pixels around the point,
            // premultiplied; a neighbour past the tile's edge is the next
            // tile's pixel there.
            const PixelBox& box = tile_->box;
            const double fx = tu * scale_ - 0.5, fy = tv * scale_ - 0.5;
            const double x0 = std::floor(fx), y0 = std::floor(fy);
            // The pixel whose centre is that of pixel i, moved into the tile.
            auto wrapped = [this](double i, double period, int32_t last) {
                const double u = (i + 0.5) / scale_;
                const double inside = (u - std::floor(u / period) * period) * scale_;
                return inside > 0 ? static_cast<int32_t>(std::min(inside, static_cast<double>(last))) : 0;
            };
            const int32_t c0 = wrapped(x0, pattern_.width, box.right - 1);
            const int32_t c1 = wrapped(x0 + 1, pattern_.width, box.right - 1);
            const int32_t r0 = wrapped(y0, pattern_.height, box.bottom - 1);
            const int32_t r1 = wrapped(y0 + 1, pattern_.height, box.bottom - 1);
            const double wx = fx - x0, wy = fy - y0;
            const std::size_t at[4] = {tile_->at(c0, r0), tile_->at(c1, r0), tile_->at(c0, r1),
                                       tile_->at(c1, r1)};
            const double weight[4] = {(1 - wx) * (1 - wy), wx * (1 - wy), (1 - wx) * wy, wx * wy};
            double sum[4] = {0, 0, 0, 0};
            for (int k = 0; k < 4; ++k) {
                for (int p = 0; p < tile_->colours; ++p) sum[p] += weight[k] * tile_->colourAt(p, at[k]);
                sum[3] += weight[k] * tile_->alphaAt(at[k]);
            }
            Shade shade{};
            const unsigned alpha = static_cast<unsigned>(std::min(255.0, std::floor(sum[3] + 0.5)));
            if (alpha == 0) return shade;
            for (int p = 0; p < tile_->colours; ++p) {
                const uint8_t c =
                    static_cast<uint8_t>(std::min(255.0, std::floor(sum[p] * 255.0 / sum[3] + 0.5)));
                if (tile_->colours == 1) {
                    shade.gray = c;
                } else {
                    shade.rgb[p] = c;
                }
            }
            shade.alpha = static_cast<uint8_t>(touch(alpha, opacity_));
            return shade;
        }

    private:
        const Pattern& pattern_;
        const PixelFrame& frame_;
        Affine toPattern_;
        std::unique_ptr<Surface> tile_;
        double scale_;
        unsigned opacity_;
    };

    // Null for a pattern that paints nothing: no tile, a tile of no area, a
    // transform that cannot be inverted, or patterns nested past
    // kDeepestPatterns inside one another's tiles.
    std::unique_ptr<PatternTile> patternTile(const Paint& paint, int colours) {
        const Pattern& pattern = paint.pattern;
        const unsigned opacity = unitByte(paint.opacity);
        const Affine& m = pattern.transform;
        const double det = m.a * m.d - m.b * m.c;
        if (!pattern.tile || opacity == 0 || depth_ >= kDeepestPatterns || !(pattern.width > 0) ||
            !(pattern.height > 0) || !std::isfinite(det) || det == 0) {
            return nullptr;
        }
        // Twice as fine as the frame, so that sampling between its pixels
        // blurs no edge by more than half a frame pixel.
        double scale = 2 * frame_.scale * std::sqrt(std::max(m.a * m.a + m.b * m.b, m.c * m.c + m.d * m.d));
        // A tile larger than the frame many times over is drawn coarser.
        const double most = std::max(4.0 * frame_.width * frame_.height, double(1 << 16));
        const double pixels = pattern.width * pattern.height * scale * scale;
        if (!std::isfinite(pixels)) return nullptr;
        if (pixels > most) scale *= std::sqrt(most / pixels);
        const double width = std::ceil(pattern.width * scale), height = std::ceil(pattern.height * scale);
        if (!(width >= 1 && height >= 1 && width * height <= most + width + height + 1)) return nullptr;
        const PixelFrame tileFrame{pattern.left, pattern.bottom + pattern.height, scale,
                                   static_cast<int32_t>(width), static_cast<int32_t>(height)};
        auto tile =
            std::make_unique<Surface>(PixelBox{0, 0, tileFrame.width, tileFrame.height}, colours, budget_);
        Renderer inner(document_, tileFrame, budget_, depth_ + 1);
        inner.draw(pattern.tile, *tile, Mode::paint);
        const Affine inverse = m.inverted();
        return std::make_unique<PatternTile>(pattern, frame_, inverse, std::move(tile), scale, opacity);
    }

    // The image's parallelogram, anti-aliased at its edges like a fill,
    // each pixel the picture's colour at its centre.
    void drawImage(const ImageArt& image, Surface& target) {
        // Frame pixel (x, y) to the picture's own space: the placement's
        // inverse after the frame's mapping to the document.
        const Affine& m = image.placement;
        const Affine inverse = m.inverted();
        const double step = 1.0 / frame_.scale;
        const Affine toImage = Affine{step, 0, 0, -step, frame_.left, frame_.top}.then(inverse);
        std::vector<Polyline> outline(1);
        outline[0].closed = true;
        const double w = image.width, h = image.height;
        const double corners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
        for (const auto& corner : corners) {
            const double x = corner[0], y = corner[1];
            const double px = ((m.a * x + m.c * y + m.e) - frame_.left) * frame_.scale;
            const double py = (frame_.top - (m.b * x + m.d * y + m.f)) * frame_.scale;
            if (!std::isfinite(px) || !std::isfinite(py)) return;
            outline[0].points.push_back({px, py});
        }
        // A convex clip in force cuts the picture's edges as it cuts a shape's.
        if (!region_.empty()) clipPolylines(outline, region_);
        if (outline.empty()) return;
        agg::path_storage quad;
        addPolylines(quad, outline);
        startShape(target, false);
        rasterizer_.add_path(quad);
        sweepShades(target, [&](int32_t x, int32_t y) {
            const double cx = x + 0.5, cy = y + 0.5;
            return imageShade(image, toImage.a * cx + toImage.c * cy + toImage.e,
                              toImage.b * cx + toImage.d * cy + toImage.f);
        });
    }

    // The picture's colour at (u, v) of its own space.
    static Shade imageShade(const ImageArt& image, double u, double v) {
        auto texel = [&](double c, double r) {
            // Held inside the picture; not a number (a placement near flat) is its corner.
            const int32_t column = c > 0 ? static_cast<int32_t>(std::min(c, image.width - 1.0)) : 0;
            const int32_t row = r > 0 ? static_cast<int32_t>(std::min(r, image.height - 1.0)) : 0;
            return image.rgba.data() + 4 * (static_cast<std::size_t>(row) * image.width + column);
        };
        Shade shade{};
        if (!image.smooth) {
            const uint8_t* p = texel(std::floor(u), std::floor(v));
            shade = Shade{{p[0], p[1], p[2]}, 0, p[3]};
        } else {
            // Between the centres of the four pixels around (u, v),
            // premultiplied, then straight again.
            const double x = u - 0.5, y = v - 0.5;
            const double x0 = std::floor(x), y0 = std::floor(y);
            const double fx = x - x0, fy = y - y0;
            const uint8_t* q[4] = {texel(x0, y0), texel(x0 + 1, y0), texel(x0, y0 + 1),
                                   texel(x0 + 1, y0 + 1)};
            const double weight[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
            double sum[4] = {0, 0, 0, 0};
            for (int k = 0; k < 4; ++k) {
                const double a = q[k][3] * weight[k];
                for (int c = 0; c < 3; ++c) sum[c] += q[k][c] * a;
                sum[3] += a;
            }
            if (sum[3] <= 0) return shade;
            for (int c = 0; c < 3; ++c)
                shade.rgb[c] = static_cast<uint8_t>(std::min(255.0, std::floor(sum[c] / sum[3] + 0.5)));
            shade.alpha = static_cast<uint8_t>(std::min(255.0, std::floor(sum[3] + 0.5)));
        }
        shade.gray = grayOf(Rgb{shade.rgb[0], shade.rgb[1], shade.rgb[2]});
        return shade;
    }

    void fill(agg::path_storage& centre, bool evenOdd, Surface& target, const PaintSource& paint) {
        startShape(target, evenOdd);
        rasterizer_.add_path(centre);
        sweep(target, paint);
    }

    // The shape's edges smoothed, or not, while one is drawn.
    class CrispEdges {
    public:
        CrispEdges(Renderer& renderer, bool crisp) : renderer_(renderer), outer_(renderer.crisp_) {
            renderer_.crisp_ = crisp;
        }
        ~CrispEdges() { renderer_.crisp_ = outer_; }
        CrispEdges(const CrispEdges&) = delete;
        CrispEdges& operator=(const CrispEdges&) = delete;

    private:
        Renderer& renderer_;
        bool outer_;
    };

    void startShape(const Surface& target, bool evenOdd) {
        if (crisp_ != crispApplied_) {
            // Coverage below a half is none, from a half on whole.
            if (crisp_) {
                rasterizer_.gamma(agg::gamma_threshold(0.5));
            } else {
                rasterizer_.gamma(agg::gamma_none());
            }
            crispApplied_ = crisp_;
        }
        rasterizer_.reset();
        rasterizer_.filling_rule(evenOdd ? agg::fill_even_odd : agg::fill_non_zero);
        rasterizer_.clip_box(target.box.left, target.box.top, target.box.right, target.box.bottom);
    }

    // Every pixel the rasterizer covers, composited with its coverage times
    // the shade's alpha. A solid paint's shade is taken once, not asked for
    // pixel by pixel.
    void sweep(Surface& target, const PaintSource& paint) {
        if (paint.flat()) {
            sweepFlat(target, paint.flatShade());
            return;
        }
        sweepShades(target, [&](int32_t x, int32_t y) { return paint.at(x, y); });
    }

    // The same with the shade of each pixel from `shadeAt` (x, y): patterns
    // and images.
    template <class ShadeAt>
    void sweepShades(Surface& target, const ShadeAt& shadeAt) {
        eachSpan(target, [&](int32_t x, int32_t y, const uint8_t* covers, int32_t step, int32_t count) {
            for (int32_t k = 0; k < count; ++k) {
                const Shade shade = shadeAt(x + k, y);
                const unsigned alpha = touch(covers[k * step], shade.alpha);
                if (alpha > 0) target.paint(target.at(x + k, y), valuesOf(shade, target.colours), alpha);
            }
        });
    }

    // One shade: each span's alphas from its coverage through a table made
    // once (touch, then 1 raised to 2 as paint() does), composited as a run.
    void sweepFlat(Surface& target, const Shade& shade) {
        uint8_t alphaOf[256];
        for (unsigned cover = 0; cover < 256; ++cover) {
            const unsigned alpha = touch(cover, shade.alpha);
            alphaOf[cover] = static_cast<uint8_t>(alpha == 1 ? 2 : alpha);
        }
        const uint8_t* values = valuesOf(shade, target.colours);
        eachSpan(target, [&](int32_t x, int32_t y, const uint8_t* covers, int32_t step, int32_t count) {
            if (step == 0) {
                target.fillRun(target.at(x, y), values, alphaOf[*covers], count, alphas_);
                return;
            }
            uint8_t* alphas = alphas_.data();
            for (int32_t k = 0; k < count; ++k) alphas[k] = alphaOf[covers[k]];
            target.paintRun(target.at(x, y), values, alphas, count);
        });
    }

    // Every span the rasterizer covers, cut to the target's box: (first x,
    // y, its coverage from there, the step from one pixel's coverage to the
    // next's: 1, or 0 along a run of one coverage, pixel count). A packed
    // span's length is 16 bits, a run's kept negated: where a row may reach
    // 32,767 pixels, the spans come unpacked, with lengths of 32 bits.
    template <class VisitSpan>
    void eachSpan(Surface& target, VisitSpan visit) {
        if (!rasterizer_.rewind_scanlines()) return;
        const int32_t reach = rasterizer_.max_x() - rasterizer_.min_x() + 1;
        alphas_.resize(static_cast<std::size_t>(std::max(0, reach)));
        if (reach < 32767) {
            eachSpanOf<true>(packed_, target, visit);
        } else {
            eachSpanOf<false>(unpacked_, target, visit);
        }
    }

    template <bool packed, class Scanline, class VisitSpan>
    void eachSpanOf(Scanline& scanline, Surface& target, VisitSpan& visit) {
        scanline.reset(rasterizer_.min_x(), rasterizer_.max_x());
        while (rasterizer_.sweep_scanline(scanline)) {
            const int32_t y = scanline.y();
            if (y < target.box.top || y >= target.box.bottom) continue;
            unsigned spans = scanline.num_spans();
            for (auto span = scanline.begin(); spans > 0; --spans, ++span) {
                const int32_t step = packed && span->len < 0 ? 0 : 1;
                const int32_t length = step == 0 ? -int32_t{span->len} : int32_t{span->len};
                const int32_t first = std::max<int32_t>(span->x, target.box.left);
                const int32_t end = std::min<int32_t>(span->x + length, target.box.right);
                if (first < end) visit(first, y, span->covers + step * (first - span->x), step, end - first);
            }
        }
    }

    // A group of opacity 1 with no clip or mask draws straight onto its
    // target; any other is drawn into a layer over the box its arts can
    // touch, which is then composited at its opacity times its mask times
    // its clip. Clipping ignores opacity and masks.
    // Whether the group is drawn into a layer; `clipLayer` says its clip is
    // one (a clip that cuts the geometry needs none).
    static bool makesLayer(const GroupArt& group, Mode mode, bool clipLayer) {
        if (mode == Mode::clip) return clipLayer;
        return unitByte(group.opacity) != 255 || clipLayer || group.mask ||
               group.blend != BlendMode::normal || group.isolated || group.filter;
    }

    void drawGroup(ArtHandle handle, const GroupArt& group, Surface& target, Mode mode) {
        const unsigned opacity = mode == Mode::clip ? 255u : unitByte(group.opacity);
        if (opacity == 0) return;
        const bool masked = mode == Mode::paint && group.mask != nullptr;
        // A clip of one convex polygon cuts the geometry it clips; any other
        // clip is a layer of its coverage. A filter spreads what its arts
        // draw, so clips cut its result, never its arts: its own clip is a
        // layer, and the convex region around it is laid on as coverage.
        const bool filtered = mode == Mode::paint && group.filter;
        ConvexRegion region;
        const bool cuts = group.clip && !filtered && convexClipOf(group.clip, region);
        if (cuts && region.empty()) return;  // nothing of the clip is left inside the clips around it
        const ConvexRegion around = filtered ? region_ : ConvexRegion{};
        ConvexRegion none;
        RegionScope scope(region_, cuts ? &region : !around.empty() ? &none : nullptr);
        const bool clipLayer = group.clip && !cuts;
        if (!makesLayer(group, mode, clipLayer)) {
            for (ArtHandle child : group.children) draw(child, target, mode);
            return;
        }
        // A clip's own groups are cut by their clips only: masks play no part there.
        PathBox reach{};
        const bool reaches = mode == Mode::clip ? clipBox(document_, handle, reach)
                                                : artBox(document_, handle, BoxReach::covered, reach);
        if (!reaches) return;
        const PixelBox box = pixelBoxOf(reach, target.box);
        if (box.empty()) return;
        Surface layer(box, target.colours, budget_);
        for (ArtHandle child : group.children) draw(child, layer, mode);
        if (mode == Mode::paint && group.filter) filter(*group.filter, layer);
        std::unique_ptr<Surface> clip;
        if (clipLayer) {
            clip = std::make_unique<Surface>(box, 0, budget_);
            draw(group.clip, *clip, Mode::clip);
        }
        std::unique_ptr<Surface> mask;
        if (masked) {
            mask = std::make_unique<Surface>(box, 3, budget_);
            draw(group.mask, *mask, Mode::paint);
        }
        std::unique_ptr<Surface> cover;
        if (!around.empty()) {
            cover = std::make_unique<Surface>(box, 0, budget_);
            std::vector<Polyline> ring(1);
            ring[0].points = around;
            ring[0].closed = true;
            agg::path_storage path;
            addPolylines(path, ring);
            startShape(*cover, false);
            rasterizer_.add_path(path);
            sweepFlat(*cover, Shade{{255, 255, 255}, 255, 255});
        }
        composite(layer, target, opacity, mask.get(), clip.get(),
                  mode == Mode::paint ? group.blend : BlendMode::normal, cover.get());
    }

    // A layer laid over the target like a paint: its straight colour, mixed
    // with the target's by `blend`, at the touching product of its alpha,
    // `opacity`, the mask's value and the coverages of the clip and `cover`.
    void composite(const Surface& layer, Surface& target, unsigned opacity, const Surface* mask,
                   const Surface* clip, BlendMode blend, const Surface* cover = nullptr) {
        const PixelBox& box = layer.box;
        for (int32_t y = box.top; y < box.bottom; ++y) {
            for (int32_t x = box.left; x < box.right; ++x) {
                const std::size_t at = layer.at(x, y);
                const unsigned alpha = layer.alphaAt(at);
                if (alpha == 0) continue;
                unsigned factor = opacity;
                if (mask) factor = touch(factor, maskValue(*mask, at));
                if (clip) factor = touch(factor, clip->alphaAt(at));
                if (cover) factor = touch(factor, cover->alphaAt(at));
                const unsigned shown = touch(alpha, factor);
                if (shown == 0) continue;
                // Back to straight colour, to be composited like a paint.
                uint8_t values[3];
                for (int p = 0; p < layer.colours; ++p) values[p] = straight(layer, p, at, alpha);
                const std::size_t under = target.at(x, y);
                if (blend != BlendMode::normal) {
                    const unsigned backdropAlpha = target.alphaAt(under);
                    uint8_t backdrop[3] = {0, 0, 0};
                    if (backdropAlpha > 0) {
                        for (int p = 0; p < target.colours; ++p)
                            backdrop[p] = straight(target, p, under, backdropAlpha);
                    }
                    mixOverBackdrop(blend, backdrop, backdropAlpha, values, target.colours);
                }
                target.paint(under, values, shown);
            }
        }
    }

    // Whether `clip` is one convex polygon; `region` then gets it cut to the
    // convex region already in force (empty when nothing of it is left).
    bool convexClipOf(ArtHandle clip, ConvexRegion& region) const {
        std::vector<const PathArt*> paths;
        const ArtStyle* style = nullptr;
        if (!shapeOf(document_, clip, paths, style)) return false;
        std::vector<Polyline> polylines;
        const PixelMapping mapping{frame_.left, frame_.top, frame_.scale, true};
        for (const PathArt* path : paths) appendPath(polylines, *path, mapping);
        if (!convexRegionOf(polylines, region)) return false;
        if (!region_.empty()) region = clipRing(region, region_);
        return true;
    }

    // The convex region in force while a group's arts are drawn.
    class RegionScope {
    public:
        RegionScope(ConvexRegion& current, ConvexRegion* inner) : current_(current) {
            if (!inner) return;
            saved_ = std::move(current_);
            current_ = std::move(*inner);
            swapped_ = true;
        }
        ~RegionScope() {
            if (swapped_) current_ = std::move(saved_);
        }
        RegionScope(const RegionScope&) = delete;
        RegionScope& operator=(const RegionScope&) = delete;

    private:
        ConvexRegion& current_;
        ConvexRegion saved_;
        bool swapped_ = false;
    };

    // The layer's pixels replaced by what the filter makes of them.
    void filter(const Filter& effect, Surface& layer) {
        const std::size_t bytes = filterBytes(effect, layer.box.area());
        budget_.take(bytes);
        FilterImage source{static_cast<int32_t>(layer.box.width()), layer.box.bottom - layer.box.top, {}};
        source.rgba.resize(4 * layer.box.area());
        for (std::size_t at = 0; at < layer.box.area(); ++at) {
            float* p = &source.rgba[4 * at];
            for (int c = 0; c < 3; ++c) p[c] = layer.colourAt(layer.colours == 1 ? 0 : c, at) / 255.0f;
            p[3] = layer.alphaAt(at) / 255.0f;
        }
        const FilterImage made =
            applyFilter(effect, source, FilterPlace{&frame_, layer.box.left, layer.box.top});
        auto byteOf = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
        for (std::size_t at = 0; at < layer.box.area(); ++at) {
            const float* p = &made.rgba[4 * at];
            const uint8_t alpha = byteOf(p[3]);
            uint8_t colours[3];
            for (int c = 0; c < 3; ++c) colours[c] = std::min(byteOf(p[c]), alpha);
            if (layer.colours == 1) colours[0] = grayOf(Rgb{colours[0], colours[1], colours[2]});
            layer.replace(at, colours, alpha);
        }
        budget_.give(bytes);
    }

    static uint8_t straight(const Surface& surface, int plane, std::size_t at, unsigned alpha) {
        if (surface.opaque()) return surface.colourAt(plane, at);
        const unsigned c = (surface.colourAt(plane, at) * 255u + alpha / 2u) / alpha;
        return static_cast<uint8_t>(std::min(c, 255u));
    }

    // The frame's pixels a document box touches, a pixel wider on each side,
    // inside `within`.
    PixelBox pixelBoxOf(const PathBox& box, const PixelBox& within) const {
        auto clamp = [](double v, int32_t low, int32_t high) {
            if (!(v > low)) return low;
            return v < high ? static_cast<int32_t>(v) : high;
        };
        const double left = std::floor((box.left - frame_.left) * frame_.scale) - 1.0;
        const double right = std::ceil((box.right - frame_.left) * frame_.scale) + 1.0;
        const double top = std::floor((frame_.top - box.top) * frame_.scale) - 1.0;
        const double bottom = std::ceil((frame_.top - box.bottom) * frame_.scale) + 1.0;
        return PixelBox{clamp(left, within.left, within.right), clamp(top, within.top, within.bottom),
                        clamp(right, within.left, within.right), clamp(bottom, within.top, within.bottom)};
    }

    const Document& document_;
    const PixelFrame& frame_;
    Budget& budget_;
    ConvexRegion region_;  // empty: no convex clip in force
    const int depth_;      // patterns this rendering is the tile of
    agg::rasterizer_scanline_aa<> rasterizer_;
    bool crisp_ = false;         // the shape being drawn asks for crisp edges
    bool crispApplied_ = false;  // the rasterizer's coverage is thresholded
    agg::scanline_p8 packed_;
    agg::scanline32_u8 unpacked_;
    std::vector<uint8_t> alphas_;  // one span's alphas
};

}  // namespace

ArtMatrix PixelFrame::matrix() const {
    const float step = static_cast<float>(1.0 / scale);
    return ArtMatrix{step, 0.0f, 0.0f, step, static_cast<float>(left), static_cast<float>(top)};
}

// Pixel indices past this cannot be told apart in double precision.
constexpr double kSnappedLimit = 1e15;

ResultCode pixelFrameOf(const GridBounds& bounds, float dotsPerInch, PixelFrame& frame) {
    const double scale = static_cast<double>(dotsPerInch) / 72.0;
    if (!(scale > 0.0) || !std::isfinite(scale)) return kBadArgument;
    // The bounds in pixels of the document's grid at this scale, grown to the
    // whole pixels they touch; a side within a millionth of a pixel of a
    // pixel's edge is on it (the bounds are single precision).
    auto outward = [](double v, bool up) {
        const double near = std::round(v);
        if (std::fabs(v - near) <= 1e-6 * std::max(1.0, std::fabs(v))) return near;
        return up ? std::ceil(v) : std::floor(v);
    };
    const double left = outward(bounds.left * scale, false);
    const double right = outward(bounds.right * scale, true);
    const double top = outward(bounds.top * scale, true);
    const double bottom = outward(bounds.bottom * scale, false);
    const double width = right - left;
    const double height = top - bottom;
    // Also false for bounds that are not numbers.
    if (!(width >= 1.0 && height >= 1.0 && width * height <= double(kLargestPlaneBytes)) ||
        !(std::fabs(left) < kSnappedLimit && std::fabs(top) < kSnappedLimit))
        return kBadArgument;
    frame = PixelFrame{left / scale, top / scale, scale, static_cast<int32_t>(width),
                       static_cast<int32_t>(height)};
    return 0;
}

uint8_t grayOf(const Rgb& colour) {
    const unsigned luma = 299u * colour.red + 587u * colour.green + 114u * colour.blue;
    return static_cast<uint8_t>((luma + 500u) / 1000u);
}

ResultCode renderArts(const Document& document, const std::vector<ArtHandle>& arts, const PixelFrame& frame,
                      int planes, uint8_t background, const RenderBudget& budget,
                      std::vector<std::vector<uint8_t>>& pixels) {
    const std::size_t size = static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height);
    pixels.resize(static_cast<std::size_t>(planes));
    for (auto& plane : pixels) plane.assign(size, background);
    Budget layers(budget);
    Surface output(pixels, PixelBox{0, 0, frame.width, frame.height});
    Renderer renderer(document, frame, layers);
    try {
        if (renderer.blendsWithTarget(arts)) {
            renderer.drawIsolated(arts, output);
        } else {
            for (ArtHandle art : arts) renderer.draw(art, output, Mode::paint);
        }
    } catch (const Refused& refused) {
        return refused.code;
    }
    return 0;
}

}  // namespace harness
