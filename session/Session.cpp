#include "Session.h"

#include "HarnessCodes.h"
#include "render/CanvasPicture.h"
#include "render/Rasterizer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

namespace sorvel {

namespace {

using Clock = std::chrono::steady_clock;

// Section - Profiles
// ==================

// One path quantity at the request's scale: the command line's constant
// when it names one, else the path's own or the scene's.
struct QuantityChoice {
    std::optional<Quantity> ScenePath::*member;
    const Quantity* shared;
    std::optional<float> override;
    float scale;  // falloff distances grow with the resolution; the path value does not
    // The override laid as one entry per anchor: the path pipeline takes a
    // constant path value of 1.0 only, and a profile of V everywhere is V.
    bool overrideAsProfile = false;
};

// One PathProfiles quantity for all paths: the one constant when every path
// has the same, otherwise one entry per segment of every path in list order,
// constants spread over their path's anchors.
void assemble(const harness::Document& document, const std::vector<const ScenePath*>& paths,
              const QuantityChoice& choice, std::vector<AnchorValues>& entries, int32_t& isProfile,
              ProfileQuantity& quantity) {
    auto segmentCount = [&](const ScenePath& path) { return document.pathArt(path.art)->segments.size(); };
    auto effective = [&](const ScenePath& path) -> Quantity {
        if (choice.override && choice.overrideAsProfile) {
            const float v = *choice.override;
            return Quantity{v, std::vector<AnchorValues>(segmentCount(path), AnchorValues{v, v, v})};
        }
        if (choice.override) return Quantity{*choice.override, {}};
        return (path.*choice.member) ? *(path.*choice.member) : *choice.shared;
    };
    entries.clear();
    const float first = paths.empty() ? choice.shared->constant : effective(*paths[0]).constant;
    const bool oneConstant = std::all_of(paths.begin(), paths.end(), [&](const ScenePath* path) {
        const Quantity q = effective(*path);
        return !q.isProfile() && q.constant == first;
    });
    if (oneConstant) {
        isProfile = 0;
        quantity.profile = nullptr;
        quantity.constant = first * choice.scale;
        return;
    }
    for (const ScenePath* path : paths) {
        const Quantity q = effective(*path);
        if (q.isProfile()) {
            entries.insert(entries.end(), q.perAnchor.begin(), q.perAnchor.end());
        } else {
            entries.insert(entries.end(), segmentCount(*path),
                           AnchorValues{q.constant, q.constant, q.constant});
        }
    }
    for (AnchorValues& v : entries) {
        v.first *= choice.scale;
        v.second *= choice.scale;
        v.third *= choice.scale;
    }
    isProfile = 1;
    quantity.profile = entries.data();
}

float largestFalloff(const PathProfiles& profiles, const std::vector<AnchorValues>& a,
                     const std::vector<AnchorValues>& b) {
    float largest = 0;
    auto take = [&](int32_t isProfile, const ProfileQuantity& q, const std::vector<AnchorValues>& e) {
        if (!isProfile) {
            largest = std::max(largest, q.constant);
            return;
        }
        for (const AnchorValues& v : e) largest = std::max({largest, v.first, v.second, v.third});
    };
    take(profiles.falloffAIsProfile, profiles.falloffA, a);
    take(profiles.falloffBIsProfile, profiles.falloffB, b);
    return largest;
}

PathPoint scaled(PathPoint p, double scale) {
    return {static_cast<float>(p.x * scale), static_cast<float>(p.y * scale)};
}

// The raster the path pipeline makes over `bounds` (at one cell per unit).
std::pair<double, double> pathRasterSize(const GridBounds& bounds, float largest) {
    const float margin = SorvelPathMargin(largest);
    return {SorvelPathRasterSide(bounds.left, bounds.right, margin),
            SorvelPathRasterSide(bounds.bottom, bounds.top, margin)};
}

// The scale at which the path pipeline's raster has the width or height
// asked for, from a first guess; `rasterAt` gives the raster's size at a
// scale. The truncation of each side makes the size a step function of the
// scale that may step by 2 at once, so the guess is bracketed and the
// bracket halved until a scale gives the size or none between does; then the
// largest scale whose size does not pass it wins.
template <class RasterAt>
double exactPathScale(const PictureSize& size, double guess, RasterAt rasterAt) {
    auto side = [&](double scale) {
        const auto [w, h] = rasterAt(scale);
        // With both asked for, the larger side that fits both.
        if (size.width && size.height) return std::max(w - *size.width, h - *size.height);
        return size.width ? w - *size.width : h - *size.height;
    };
    double low = guess, high = guess;
    for (int k = 0; k < 16 && side(low) > 0; ++k) low *= 0.9;
    for (int k = 0; k < 16 && side(high) < 0; ++k) high *= 1.1;
    if (side(low) > 0 || side(high) < 0) return guess;
    if (side(low) == 0) return low;
    for (int k = 0; k < 48; ++k) {
        const double middle = 0.5 * (low + high);
        const double miss = side(middle);
        if (miss == 0) return middle;
        (miss < 0 ? low : high) = middle;
    }
    return low;
}

}  // namespace

GridBounds boundsOf(const harness::Document& document, const std::vector<ArtHandle>& arts) {
    GridBounds all{};
    for (std::size_t k = 0; k < arts.size(); ++k) {
        GridBounds one{};
        document.readArtBounds(arts[k], &one);
        if (k == 0) {
            all = one;
        } else {
            all.left = std::min(all.left, one.left);
            all.bottom = std::min(all.bottom, one.bottom);
            all.right = std::max(all.right, one.right);
            all.top = std::max(all.top, one.top);
        }
    }
    return all;
}

// The canvas's pixels: the canvas scaled by `geometry` into the document the
// call ran in, at `resolution` pixels per unit of it. Its size is checked
// against maxPixels before it becomes a count (Refusal).
harness::PixelFrame canvasFrame(const GridBounds& canvas, double geometry, double resolution,
                                double maxPixels) {
    const double perPoint = geometry * resolution;
    const double width = std::round((double{canvas.right} - canvas.left) * perPoint);
    const double height = std::round((double{canvas.top} - canvas.bottom) * perPoint);
    refuseCanvasSize(width, height, maxPixels);
    harness::PixelFrame frame;
    frame.left = canvas.left * geometry;
    frame.top = canvas.top * geometry;
    frame.scale = resolution;
    frame.width = static_cast<int32_t>(width);
    frame.height = static_cast<int32_t>(height);
    return frame;
}

float fittingResolution(const GridBounds& bounds, const PictureSize& size, float resolution) {
    if (size.resolution || (!size.width && !size.height)) return resolution;
    auto fits = [&](float r) {
        harness::PixelFrame frame;
        if (harness::pixelFrameOf(bounds, r * 72.0f, frame) != 0) return false;
        return (!size.width || frame.width <= *size.width) && (!size.height || frame.height <= *size.height);
    };
    // The raster covers whole pixels of the document's grid, so its size
    // moves by a pixel at a time as the resolution falls: steps of a
    // millionth find the largest resolution that fits before the size
    // could pass below the one asked for.
    for (int k = 0; k < 64 && resolution > 0 && !fits(resolution); ++k) {
        resolution = std::nextafter(resolution, 0.0f);
    }
    for (int k = 0; k < 4000000 && resolution > 0 && !fits(resolution); ++k) {
        resolution = std::min(std::nextafter(resolution, 0.0f), resolution * (1.0f - 1e-6f));
    }
    return resolution;
}

double resolutionFor(const PictureSize& size, double width, double height) {
    if (size.resolution) return *size.resolution;
    double resolution = std::numeric_limits<double>::infinity();
    if (size.width && width > 0) resolution = std::min(resolution, *size.width / width);
    if (size.height && height > 0) resolution = std::min(resolution, *size.height / height);
    return std::isfinite(resolution) ? resolution : 1.0;
}

// Section - Session
// =================

Session::Session(const std::string& modulePath)
    : ownHost_(std::make_unique<harness::Host>()),
      ownClient_(std::make_unique<harness::SorvelClient>(*ownHost_, modulePath)),
      host_(*ownHost_),
      client_(*ownClient_) {}

Session::Session(harness::Host& host, harness::SorvelClient& client) : host_(host), client_(client) {}

std::vector<ArtHandle> Session::pathsOf(const std::vector<const ScenePath*>& paths, double scale) {
    std::vector<ArtHandle> arts;
    harness::Document& document = host_.document();
    for (const ScenePath* path : paths) {
        const harness::PathArt* art = document.pathArt(path->art);
        const std::size_t count = art ? art->segments.size() : 0;
        if (count == 0) throw Refusal(path->origin + ": a path with no anchors");
        if (count > static_cast<std::size_t>(std::numeric_limits<int16_t>::max())) {
            throw Refusal(path->origin + ": " + std::to_string(count) +
                          " segments, more than a path's 16-bit segment count holds (32767)");
        }
        if (scale == 1.0) {
            arts.push_back(path->art);
            continue;
        }
        // The path pipeline reads a path's segments and whether it is closed, nothing else.
        std::vector<PathSegment> segments = art->segments;
        for (PathSegment& s : segments) {
            s.anchor = scaled(s.anchor, scale);
            s.inHandle = scaled(s.inHandle, scale);
            s.outHandle = scaled(s.outHandle, scale);
        }
        arts.push_back(document.addPath(std::move(segments), art->closed));
    }
    return arts;
}

CallOutcome Session::diffusePaths(const Scene& scene, const PathRequest& request) {
    std::vector<const ScenePath*> paths;
    int32_t skipped = 0;
    for (const ScenePath& path : scene.paths) {
        if (path.paints) {
            paths.push_back(&path);
        } else {
            ++skipped;
        }
    }
    if (paths.empty()) {
        throw Refusal(skipped ? "none of the scene's " + std::to_string(skipped) + " paths paints anything"
                              : std::string("the scene has no paths"));
    }
    const harness::Document& document = host_.document();

    // The extent at one pixel per point decides the scale for a size in pixels:
    // the paths' bounds and the margin of 1.2 times the largest falloff on each side.
    PathProfiles profiles{};
    std::vector<AnchorValues> a, b, value;
    auto assembleAll = [&](float scale) {
        assemble(document, paths, {&ScenePath::falloffA, &scene.falloffA, request.falloffA, scale}, a,
                 profiles.falloffAIsProfile, profiles.falloffA);
        assemble(document, paths, {&ScenePath::falloffB, &scene.falloffB, request.falloffB, scale}, b,
                 profiles.falloffBIsProfile, profiles.falloffB);
        assemble(document, paths,
                 {&ScenePath::pathValue, &scene.pathValue, request.value, 1.0f,
                  request.value && *request.value < 1.0f},
                 value, profiles.pathValueIsProfile, profiles.pathValue);
    };
    double scale = 1.0;
    if (request.onCanvas && scene.canvas) {
        scale = resolutionFor(request.size, double{scene.canvas->right} - scene.canvas->left,
                              double{scene.canvas->top} - scene.canvas->bottom);
    } else if (!request.size.resolution && (request.size.width || request.size.height)) {
        const GridBounds bounds = boundsOf(document, pathsOf(paths, 1.0));
        assembleAll(1.0f);
        const float largest = largestFalloff(profiles, a, b);
        const double margins = 2.0 * SorvelPathMargin(largest);
        scale = resolutionFor(request.size, double{bounds.right} - bounds.left + margins,
                              double{bounds.top} - bounds.bottom + margins);
        // Each guess measured on scaled copies of the paths, as the module will see them.
        auto rasterAt = [&](double guess) {
            std::vector<ArtHandle> copies = pathsOf(paths, guess);
            const GridBounds scaledBounds = boundsOf(document, copies);
            for (ArtHandle copy : copies) host_.document().removeArt(copy);
            assembleAll(static_cast<float>(guess));
            return pathRasterSize(scaledBounds, largestFalloff(profiles, a, b));
        };
        if (largest > 0) scale = exactPathScale(request.size, scale, rasterAt);
    } else if (request.size.resolution) {
        scale = *request.size.resolution;
    }

    const std::vector<ArtHandle> arts = pathsOf(paths, scale);
    assembleAll(static_cast<float>(scale));
    const std::size_t entries = std::max({a.size(), b.size(), value.size()});
    if (entries > static_cast<std::size_t>(std::numeric_limits<int16_t>::max())) {
        throw Refusal("per-anchor values over " + std::to_string(entries) +
                      " segments, more than the profiles' 16-bit anchor count holds (32767)");
    }
    profiles.anchorCount = static_cast<int16_t>(entries);
    profiles.spreadPathValue = request.spread.value_or(scene.spreadPathValue) ? 1 : 0;
    profiles.falloffFieldOnly = scene.falloffFieldOnly ? 1 : 0;

    // The module grows the paths' bounds by its margin, one cell per unit.
    const GridBounds bounds = boundsOf(host_.document(), arts);
    const float largest = largestFalloff(profiles, a, b);
    const float margin = SorvelPathMargin(largest);
    CallOutcome outcome;
    // With no falloff above 0 there is no margin to size; the module refuses
    // such profiles itself before it allocates anything, and says so below.
    if (largest > 0) {
        refuseRasterSize(SorvelGridSide(double{bounds.left} - margin, double{bounds.right} + margin),
                         SorvelGridSide(double{bounds.bottom} - margin, double{bounds.top} + margin),
                         request.maxPixels);
        std::tie(outcome.predictedWidth, outcome.predictedHeight) = pathRasterSize(bounds, largest);
    }

    SorvelParams params{};
    client_.suite().setFalloffDefaults(&params, 1.0f);
    if (const auto n = request.iterations ? request.iterations : scene.iterations) params.iterations = *n;
    if (const auto n = request.maxDepth ? request.maxDepth : scene.maxDepth) params.maxDepth = *n;
    outcome.resolution = scale;
    outcome.skipped = skipped;
    // The canvas in the scaled document, one pixel per unit.
    if (request.onCanvas && scene.canvas)
        outcome.canvas = canvasFrame(*scene.canvas, scale, 1.0, request.maxPixels);
    const Clock::time_point start = Clock::now();
    outcome.code = client_.suite().diffusePaths(arts.data(), static_cast<int32_t>(arts.size()), &params,
                                                &profiles, nullptr, nullptr, &outcome.raster);
    outcome.seconds = std::chrono::duration<double>(Clock::now() - start).count();

    // What the tool can tell of the module's two refusals of a scene.
    if (outcome.code == kNotImplemented && !profiles.pathValueIsProfile) {
        char constant[32];
        std::snprintf(constant, sizeof constant, "%g", double{profiles.pathValue.constant});
        outcome.explanation = std::string("the path value is the constant ") + constant +
                              " (the scene's \"value\")" +
                              ", and the path pipeline takes a constant path value of 1.0 or "
                              "more only; give a value below 1 per anchor instead "
                              "(\"value\": [0.5, 0.5, ...], one entry per anchor) or with --value";
    } else if (outcome.code == kCant && !(largest > 0)) {
        outcome.explanation =
            "every falloff distance is 0 or less (the scene's falloffA and "
            "falloffB, or --falloff); the path pipeline needs at least one "
            "above 0";
    }
    return finish(outcome);
}

SorvelParams artParams(const SorvelSuite& suite, const ArtRequest& request, float resolution) {
    SorvelParams params{};
    if (request.preset == "color") {
        suite.setColorDefaults(&params, request.distance, resolution);
    } else if (request.preset == "falloff") {
        suite.setFalloffDefaults(&params, resolution);
    } else {
        suite.setFeatherDefaults(&params, request.distance, resolution, request.feather);
    }
    params.flags = request.flags.appliedTo(params.flags);
    if (request.iterations) params.iterations = *request.iterations;
    if (request.maxDepth) params.maxDepth = *request.maxDepth;
    return params;
}

CallOutcome Session::diffuseArt(const Scene& scene, const ArtRequest& request) {
    const std::vector<ArtHandle>& arts = scene.artwork;
    if (arts.empty()) throw Refusal("the scene has no artwork that paints");
    GridBounds bounds = boundsOf(host_.document(), arts);
    const uint16_t flags = artParams(client_.suite(), request, 1.0f).flags;
    if (flags & kSorvelPadBounds) {
        bounds.left -= kSorvelPadBoundsUnits;
        bounds.right += kSorvelPadBoundsUnits;
        bounds.bottom -= kSorvelPadBoundsUnits;
        bounds.top += kSorvelPadBoundsUnits;
    }
    const double width = double{bounds.right} - bounds.left;
    const double height = double{bounds.top} - bounds.bottom;
    const bool onCanvas = request.onCanvas && scene.canvas;
    float resolution = static_cast<float>(
        onCanvas ? resolutionFor(request.size, double{scene.canvas->right} - scene.canvas->left,
                                 double{scene.canvas->top} - scene.canvas->bottom)
                 : resolutionFor(request.size, width, height));
    if (!onCanvas) resolution = fittingResolution(bounds, request.size, resolution);
    if (!(resolution > 0) || !std::isfinite(resolution * 72.0f)) {
        throw Refusal("the resolution " + countText(resolution) +
                      " is no size of pixels: expected pixels per point above 0");
    }
    refuseRasterSize(std::ceil(width * (double(resolution * 72.0f) / 72.0)),
                     std::ceil(height * (double(resolution * 72.0f) / 72.0)), request.maxPixels);

    const SorvelParams params = artParams(client_.suite(), request, resolution);
    CallOutcome outcome;
    // The host rasterizes the padded bounds at 72 x resolution dots per inch.
    harness::PixelFrame frame;
    if (harness::pixelFrameOf(bounds, resolution * 72.0f, frame) == 0) {
        outcome.predictedWidth = frame.width;
        outcome.predictedHeight = frame.height;
    }
    outcome.resolution = resolution;
    if (onCanvas) outcome.canvas = canvasFrame(*scene.canvas, 1.0, resolution, request.maxPixels);
    const Clock::time_point start = Clock::now();
    outcome.code = client_.diffuseArt(arts, params, &outcome.raster);
    outcome.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return finish(outcome);
}

CallOutcome Session::finish(CallOutcome outcome) {
    if (outcome.code != 0) return outcome;
    if (const harness::RasterArt* raster = host_.document().rasterArt(outcome.raster)) {
        outcome.width = raster->width();
        outcome.height = raster->height();
        outcome.planes = static_cast<int32_t>(raster->planes.size());
    }
    return outcome;
}

harness::Picture pictureOf(const harness::Document& document, const CallOutcome& outcome) {
    if (outcome.canvas) return harness::canvasPicture(document, outcome.raster, *outcome.canvas);
    return harness::orientedPixels(document, outcome.raster);
}

// Section - Codes
// ===============

// The public header's codes are the module's own.
static_assert(kSorvelErrNoMemory == kNoMemory && kSorvelErrCant == kCant &&
              kSorvelErrNotImplemented == kNotImplemented && kSorvelOK == kNoError);

std::string describeCode(ResultCode code) {
    std::string chars;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((static_cast<uint32_t>(code) >> shift) & 0xFF);
        chars += (c >= 32 && c < 127) ? c : '?';
    }
    struct Meaning {
        ResultCode code;
        const char* text;
    };
    static const Meaning kMeanings[] = {
        {kNoMemory, "the host ran out of memory"},
        {kCant, "a condition of the pipeline failed or an argument was refused"},
        {kNotImplemented, "a constant path value the path pipeline does not support"},
        {harness::kSuiteUnavailable, "the harness does not serve a suite the module needs"},
        {harness::kNotServed, "the harness does not serve this operation yet"},
        {harness::kEmptyPath, "a path with no anchors has no bounds"},
        {harness::kBadArgument, "the harness refused an argument"},
        {harness::kOutOfRange, "a range outside a path or raster"},
        {harness::kUnknownArt, "an art the document never made"},
        {harness::kWrongArtKind, "an art of the other kind"},
    };
    std::string text = "'" + chars + "'";
    for (const Meaning& m : kMeanings) {
        if (m.code == code) return text + ": " + m.text;
    }
    return text + ": a code of the host, passed on by the module";
}

}  // namespace sorvel
