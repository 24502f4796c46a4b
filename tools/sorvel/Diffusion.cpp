#include "Diffusion.h"

#include "HarnessCodes.h"
#include "loader/ModuleLoader.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace sorvel {

namespace {

using Clock = std::chrono::steady_clock;

// Section - Profiles
// ==================

// One PathProfiles quantity for all paths: the one constant when every path
// has the same, otherwise one entry per segment of every path in list order,
// constants spread over their path's anchors.
void assemble(const Scene& scene, const harness::Document& document,
              std::optional<Quantity> ScenePath::*member, const Quantity& shared,
              std::vector<AnchorValues>& entries, int32_t& isProfile, ProfileQuantity& quantity) {
    auto effective = [&](const ScenePath& path) -> const Quantity& {
        return (path.*member) ? *(path.*member) : shared;
    };
    const float first = scene.paths.empty() ? shared.constant : effective(scene.paths[0]).constant;
    const bool oneConstant = std::all_of(scene.paths.begin(), scene.paths.end(), [&](auto& path) {
        return !effective(path).isProfile() && effective(path).constant == first;
    });
    entries.clear();
    if (oneConstant) {
        isProfile = 0;
        quantity.profile = nullptr;
        quantity.constant = first;
        return;
    }
    for (const ScenePath& path : scene.paths) {
        const Quantity& q = effective(path);
        if (q.isProfile()) {
            entries.insert(entries.end(), q.perAnchor.begin(), q.perAnchor.end());
        } else {
            entries.insert(entries.end(), document.pathArt(path.art)->segments.size(),
                           AnchorValues{q.constant, q.constant, q.constant});
        }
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

void refuseLarge(double width, double height, double maxPixels) {
    const double pixels = width * height;
    if (pixels > maxPixels || !std::isfinite(pixels)) {
        throw Refusal("the raster would be about " + std::to_string(std::llround(width)) + " x " +
                      std::to_string(std::llround(height)) + " pixels, more than the limit of " +
                      std::to_string(std::llround(maxPixels)) +
                      " pixels; raise it with --max-pixels N");
    }
}

}  // namespace

// Section - Session
// =================

Session::Session(const std::string& modulePath) : client_(host_, modulePath) {}

std::vector<ArtHandle> Session::pathsOf(const Scene& scene) const {
    std::vector<ArtHandle> arts;
    for (const ScenePath& path : scene.paths) {
        const std::size_t segments = host_.document().pathArt(path.art)->segments.size();
        if (segments == 0) throw Refusal(path.origin + ": a path with no anchors");
        if (segments > static_cast<std::size_t>(std::numeric_limits<int16_t>::max())) {
            throw Refusal(path.origin + ": " + std::to_string(segments) +
                          " segments, more than a path's 16-bit segment count holds (32767)");
        }
        arts.push_back(path.art);
    }
    return arts;
}

CallOutcome Session::diffusePaths(const Scene& scene, double maxPixels) {
    const std::vector<ArtHandle> paths = pathsOf(scene);
    if (paths.empty()) throw Refusal(scene.file + ": the scene has no paths");
    PathProfiles profiles{};
    std::vector<AnchorValues> a, b, value;
    assemble(scene, host_.document(), &ScenePath::falloffA, scene.falloffA, a, profiles.falloffAIsProfile,
             profiles.falloffA);
    assemble(scene, host_.document(), &ScenePath::falloffB, scene.falloffB, b, profiles.falloffBIsProfile,
             profiles.falloffB);
    assemble(scene, host_.document(), &ScenePath::pathValue, scene.pathValue, value, profiles.pathValueIsProfile,
             profiles.pathValue);
    const std::size_t entries = std::max({a.size(), b.size(), value.size()});
    if (entries > static_cast<std::size_t>(std::numeric_limits<int16_t>::max())) {
        throw Refusal(scene.file + ": per-anchor values over " + std::to_string(entries) +
                      " segments, more than the profiles' 16-bit anchor count holds (32767)");
    }
    profiles.anchorCount = static_cast<int16_t>(entries);
    profiles.spreadPathValue = scene.spreadPathValue ? 1 : 0;
    profiles.falloffFieldOnly = scene.falloffFieldOnly ? 1 : 0;

    // The module grows the paths' bounds by 1.2 times the largest falloff, one cell per unit.
    const GridBounds bounds = boundsOf(host_.document(), paths);
    const double margin = 2.4 * largestFalloff(profiles, a, b);
    refuseLarge(bounds.right - bounds.left + margin, bounds.top - bounds.bottom + margin,
                maxPixels);

    SorvelParams params{};
    client_.suite().setFalloffDefaults(&params, 1.0f);
    if (scene.iterations) params.iterations = *scene.iterations;
    if (scene.maxDepth) params.maxDepth = *scene.maxDepth;
    CallOutcome outcome;
    const Clock::time_point start = Clock::now();
    outcome.code = client_.suite().diffusePaths(paths.data(), static_cast<int32_t>(paths.size()),
                                                &params, &profiles, nullptr, nullptr,
                                                &outcome.raster);
    outcome.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return finish(outcome);
}

SorvelParams artParams(const SorvelSuite& suite, const ArtSettings& art) {
    SorvelParams params{};
    if (art.preset == "color") {
        suite.setColorDefaults(&params, art.distance, art.resolution);
    } else if (art.preset == "falloff") {
        suite.setFalloffDefaults(&params, art.resolution);
    } else {
        suite.setFeatherDefaults(&params, art.distance, art.resolution, art.feather);
    }
    if (art.flags) params.flags = *art.flags;
    if (art.iterations) params.iterations = *art.iterations;
    if (art.maxDepth) params.maxDepth = *art.maxDepth;
    return params;
}

CallOutcome Session::diffuseArt(const Scene& scene, const ArtSettings& art, double maxPixels) {
    const std::vector<ArtHandle>& arts = scene.artwork;
    if (arts.empty()) throw Refusal(scene.file + ": the scene has no filled paths");
    const SorvelParams params = artParams(client_.suite(), art);
    if (!(params.resolution > 0) || !std::isfinite(params.resolution)) {
        throw Refusal("the resolution must be a positive number of pixels per point");
    }
    const GridBounds bounds = boundsOf(host_.document(), arts);
    const double pad = (params.flags & kSorvelPadBounds) ? 4 : 0;
    refuseLarge((bounds.right - bounds.left + pad) * params.resolution,
                (bounds.top - bounds.bottom + pad) * params.resolution, maxPixels);

    CallOutcome outcome;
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

// Section - Codes
// ===============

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
