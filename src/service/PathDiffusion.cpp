#include "service/PathDiffusion.h"

#include "base/Blocks.h"
#include "base/Failure.h"
#include "base/Guard.h"
#include "base/HostSuites.h"
#include "curves/BoundaryWriters.h"
#include "curves/CubicStepper.h"
#include "service/RasterOutput.h"
#include "solver/Shaping.h"
#include "solver/Solver.h"

#include <cmath>
#include <cstring>

namespace {

// A quantity of PathProfiles holds a pointer or a float constant in the same
// bytes; the client wrote one of them, so they are read as bytes.
AnchorValues* profileOf(const ProfileQuantity& quantity) {
    AnchorValues* profile;
    std::memcpy(&profile, &quantity, sizeof profile);
    return profile;
}

float constantOf(const ProfileQuantity& quantity) {
    float constant;
    std::memcpy(&constant, &quantity, sizeof constant);
    return constant;
}

void setConstant(ProfileQuantity& quantity, float constant) {
    std::memcpy(&quantity, &constant, sizeof constant);
}

// An array in use by the path walks, with the entries the paths took so far.
// The paths must not take more entries than anchorCount: past it the
// caller's arrays end.
class ProfileCursor {
public:
    ProfileCursor(const PathProfiles& profiles, const ProfileQuantity& quantity, int32_t isProfile)
        : entry_(isProfile ? profileOf(quantity) : nullptr), left_(profiles.anchorCount) {
        if (isProfile) require(entry_ != nullptr);
    }

    const AnchorValues* take(int16_t n) {
        if (!entry_) return nullptr;
        require(n <= left_);
        const AnchorValues* current = entry_;
        entry_ += n;
        left_ -= n;
        return current;
    }

    // anchorCount promises one entry per segment of all paths: entries left
    // over say the caller's count and its paths disagree.
    void requireUsedUp() const { require(!entry_ || left_ == 0); }

private:
    const AnchorValues* entry_;
    int32_t left_;
};

}  // namespace

// Path diffusion - Bounds and profiles
// ====================================

GridBounds boundsOfPaths(const ArtHandle* paths, int32_t count) {
    GridBounds bounds{};
    checkHostResult(artSuite->readArtBounds(paths[0], &bounds));
    for (int32_t k = 1; k < count; ++k) {
        GridBounds next{};
        checkHostResult(artSuite->readArtBounds(paths[k], &next));
        if (next.left < bounds.left) bounds.left = next.left;
        if (next.bottom < bounds.bottom) bounds.bottom = next.bottom;
        if (next.right > bounds.right) bounds.right = next.right;
        if (next.top > bounds.top) bounds.top = next.top;
    }
    return bounds;
}

FalloffRange falloffRange(const PathProfiles& profiles) {
    FalloffRange range{};
    if (profiles.falloffAIsProfile || profiles.falloffBIsProfile) require(profiles.anchorCount >= 1);
    if (profiles.falloffAIsProfile) {
        const AnchorValues* a = profileOf(profiles.falloffA);
        require(a != nullptr);
        startRange(a[0], range.min, range.max);
        for (int32_t k = 1; k < profiles.anchorCount; ++k) extendRange(a[k], range.min, range.max);
    } else {
        range.min = range.max = constantOf(profiles.falloffA);
    }
    if (profiles.falloffBIsProfile) {
        const AnchorValues* b = profileOf(profiles.falloffB);
        require(b != nullptr);
        for (int32_t k = 0; k < profiles.anchorCount; ++k) extendRange(b[k], range.min, range.max);
    } else {
        const float b = constantOf(profiles.falloffB);
        if (range.min > b) range.min = b;
        if (b > range.max) range.max = b;
    }
    return range;
}

void scaleAnchorValues(AnchorValues* values, int16_t n, float factor) {
    for (int32_t k = 0; k < n; ++k) {
        values[k].first *= factor;
        values[k].second *= factor;
        values[k].third *= factor;
    }
}

namespace {

// Whether every finite falloff value stays finite scaled by `scale` and back
// by `max`. The range's ends would decide alone if they were finite, but an
// infinite end (the range passes over none) says nothing about the finite
// values beside it, so each value is looked at.
bool falloffsRoundTrip(const PathProfiles& profiles, float scale, float max) {
    auto survives = [&](float v) { return !std::isfinite(v) || std::isfinite(v * scale * max); };
    auto quantity = [&](const ProfileQuantity& q, int32_t isProfile) {
        if (!isProfile) return survives(constantOf(q));
        const AnchorValues* entries = profileOf(q);
        for (int32_t k = 0; k < profiles.anchorCount; ++k) {
            if (!survives(entries[k].first) || !survives(entries[k].second) || !survives(entries[k].third))
                return false;
        }
        return true;
    };
    return quantity(profiles.falloffA, profiles.falloffAIsProfile) &&
           quantity(profiles.falloffB, profiles.falloffBIsProfile);
}

}  // namespace

// Path diffusion - Writing the paths
// ==================================

SegmentCopy::SegmentCopy(ArtHandle path) {
    int16_t count = 0;
    checkHostResult(pathSuite->readSegmentCount(path, &count));
    // A negative count is no path; nothing is allocated for it.
    require(count >= 0);
    count_ = count;
    block_.block = allocBlock(static_cast<uint64_t>(count) * sizeof(PathSegment), kSegmentCopyLabel);
    checkHostResult(pathSuite->readSegments(path, 0, count_, static_cast<PathSegment*>(block_.block)));
    checkHostResult(pathSuite->readClosed(path, &closed_));
}

SegmentCopy::HeldBlock::~HeldBlock() {
    if (block) releaseQuietly([&] { freeBlock(block); });
}

void SegmentCopy::release() {
    freeBlock(block_.block);
    block_.block = nullptr;
}

void writeFalloffBoundaries(const ArtHandle* paths, int32_t count, const PathProfiles& profiles,
                            PlacedGrid& grid) {
    ProfileCursor sideA(profiles, profiles.falloffA, profiles.falloffAIsProfile);
    ProfileCursor sideB(profiles, profiles.falloffB, profiles.falloffBIsProfile);
    const float a = profiles.falloffAIsProfile ? 0.0f : constantOf(profiles.falloffA);
    const float b = profiles.falloffBIsProfile ? 0.0f : constantOf(profiles.falloffB);
    for (int32_t k = 0; k < count; ++k) {
        SegmentCopy path(paths[k]);
        const AnchorValues* profileA = sideA.take(path.count());
        const AnchorValues* profileB = sideB.take(path.count());
        if (!profiles.falloffAIsProfile && !profiles.falloffBIsProfile) {
            writePathTwoSidedConstants(grid, path.segments(), a, b, path.count(), path.closed());
        } else {
            writePathTwoSidedProfiles(grid, path.segments(), profileA, a, profileB, b, path.count(),
                                      path.closed());
        }
        path.release();
    }
    sideA.requireUsedUp();
    sideB.requireUsedUp();
}

void writeValueBoundaries(const ArtHandle* paths, int32_t count, const PathProfiles& profiles,
                          PlacedGrid& grid) {
    ProfileCursor values(profiles, profiles.pathValue, profiles.pathValueIsProfile);
    const float constant = profiles.pathValueIsProfile ? 0.0f : constantOf(profiles.pathValue);
    for (int32_t k = 0; k < count; ++k) {
        SegmentCopy path(paths[k]);
        const AnchorValues* profile = values.take(path.count());
        if (profile) {
            writePathOneSidedProfile(grid, path.segments(), profile, path.count(), path.closed());
        } else {
            writePathOneSidedConstant(grid, path.segments(), constant, path.count(), path.closed());
        }
        path.release();
    }
    values.requireUsedUp();
}

// Path diffusion - The pipeline
// =============================

namespace {

bool isFinite(const GridBounds& b) {
    return std::isfinite(b.left) && std::isfinite(b.top) && std::isfinite(b.right) && std::isfinite(b.bottom);
}

// Everything one call holds. Leaving scope, on success or failure, it gives
// back every plane and buffer still held and restores the caller's falloff
// values if they are still scaled.
class PathDiffusion {
public:
    PathDiffusion(const ArtHandle* paths, int32_t count, const SorvelParams& params, PathProfiles& profiles)
        : paths_(paths), count_(count), params_(params), profiles_(profiles) {}
    ~PathDiffusion();
    PathDiffusion(const PathDiffusion&) = delete;
    PathDiffusion& operator=(const PathDiffusion&) = delete;

    ArtHandle run();

private:
    void scaleFalloffs(float factor);
    void solveFalloffField(SolveSettings settings);
    void solveValueField(SolveSettings settings);
    void multiplyProfileField(SolveSettings settings);

    const ArtHandle* paths_;
    int32_t count_;
    const SorvelParams& params_;
    PathProfiles& profiles_;

    GridBounds bounds_{};
    FalloffRange range_{};
    bool scaled_ = false;
    PlacedGrid falloffField_;
    PlacedGrid valueField_;
    PlacedGrid profileField_;
    RasterTile tile_{};
};

PathDiffusion::~PathDiffusion() {
    for (PlacedGrid* grid : {&profileField_, &valueField_, &falloffField_})
        releaseQuietly([grid] { grid->releasePlaced(); });
    releaseTileQuietly(tile_);
    if (scaled_) scaleFalloffs(range_.max);
}

void PathDiffusion::scaleFalloffs(float factor) {
    auto scale = [&](ProfileQuantity& quantity, int32_t isProfile) {
        if (isProfile) {
            scaleAnchorValues(profileOf(quantity), profiles_.anchorCount, factor);
        } else {
            setConstant(quantity, constantOf(quantity) * factor);
        }
    };
    scale(profiles_.falloffA, profiles_.falloffAIsProfile);
    scale(profiles_.falloffB, profiles_.falloffBIsProfile);
}

ArtHandle PathDiffusion::run() {
    bounds_ = boundsOfPaths(paths_, count_);
    range_ = falloffRange(profiles_);
    // The margin and the normalisation divide by the largest distance: it must
    // be a positive number, and the grown rectangle finite, before anything
    // is scaled or allocated.
    require(range_.max > 0.0f);
    const float margin = SorvelPathMargin(range_.max);
    bounds_.left -= margin;
    bounds_.bottom -= margin;
    bounds_.top += margin;
    bounds_.right += margin;
    require(isFinite(bounds_));
    // Restoring multiplies back by max: each value becomes x * (1/max) * max
    // in single precision, which is x again, bit for bit, only when max is a
    // power of two; otherwise a value may come back rounded. What is required
    // here keeps that rounding small: the reciprocal must be a normal number
    // (a subnormal one has lost bits, and values would come back far off)
    // and no finite value may overflow on the way there and back.
    const float scale = 1.0f / range_.max;
    require(std::isnormal(scale) && falloffsRoundTrip(profiles_, scale, range_.max));

    scaleFalloffs(scale);
    scaled_ = true;

    SolveSettings fieldSettings = settingsFromParams(params_);
    fieldSettings.maxDepth = -1;
    fieldSettings.iterations = 5;
    const bool fieldOnly = profiles_.falloffFieldOnly != 0;
    if (fieldOnly || range_.max > range_.min) solveFalloffField(fieldSettings);

    PlacedGrid* output = &falloffField_;
    // The value field is eased; without a profile field to multiply in
    // after it, the easing goes into the tile on the way.
    bool easeIntoTile = false;
    if (!fieldOnly) {
        solveValueField(settingsFromParams(params_));
        if (profiles_.pathValueIsProfile) {
            easeValues(valueField_);
            multiplyProfileField(fieldSettings);
        } else if (constantOf(profiles_.pathValue) < 1.0f) {
            raiseCode(kNotImplemented);
        } else {
            easeIntoTile = true;
        }
        output = &valueField_;
    }

    tile_ = easeIntoTile ? tileFromEasedGrid(*output, bounds_) : tileFromGrid(*output, bounds_);
    output->releasePlaced();
    scaleFalloffs(range_.max);
    scaled_ = false;
    return makeRasterArt(tile_);
}

void PathDiffusion::solveFalloffField(SolveSettings settings) {
    settings.weight = 0.0;
    falloffField_.createPlaced(bounds_);
    writeFalloffBoundaries(paths_, count_, profiles_, falloffField_);
    solveWithSettings(falloffField_, settings);
}

void PathDiffusion::solveValueField(SolveSettings settings) {
    // Where the distances vary, the fade of each cell comes from the falloff
    // field turned into bias; where they are all equal, from one weight.
    createPlacedWithBias(valueField_, bounds_, falloffField_, range_.max);
    writeValueBoundaries(paths_, count_, profiles_, valueField_);
    if (profiles_.spreadPathValue) {
        settings.weight = range_.max > range_.min ? 0.0 : -falloffWeight(double{range_.max});
        solveWithSettings(valueField_, settings);
    }
    falloffField_.releasePlaced();
    valueField_.bias = nullptr;  // it was the falloff field's values plane
}

void PathDiffusion::multiplyProfileField(SolveSettings settings) {
    settings.weight = 0.0;
    profileField_.createPlaced(bounds_);
    writeValueBoundaries(paths_, count_, profiles_, profileField_);
    solveWithSettings(profileField_, settings);
    multiplyBy(valueField_, profileField_);
    profileField_.releasePlaced();
}

}  // namespace

ArtHandle makePathDiffusion(const ArtHandle* paths, int32_t count, const SorvelParams& params,
                            PathProfiles& profiles) {
    require(count > 0 && paths != nullptr);
    PathDiffusion call(paths, count, params, profiles);
    return call.run();
}
