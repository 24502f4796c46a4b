#include "service/ArtDiffusion.h"

#include "base/Blocks.h"
#include "base/Failure.h"
#include "base/Guard.h"
#include "base/HostSuites.h"
#include "service/RasterOutput.h"
#include "solver/ProgressMeter.h"
#include "solver/Solver.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr int32_t kThreePlaneKind = 0;
constexpr int32_t kOnePlaneKind = 2;
constexpr int16_t kPlaceAboveReference = 2;
// Options-0 minus options-2 reaches 254 only for (255, 0), (255, 1) and (254, 0).
constexpr int32_t kShowsBackground = 254;

bool hasFlag(const SorvelParams& params, uint16_t flag) { return (params.flags & flag) != 0; }

int32_t renderOptions(bool swapped) { return swapped ? 0 : 2; }

}  // namespace

// Art diffusion - Transfer
// ========================

FeatherFuncs::FeatherFuncs(const SorvelParams& params) {
    const float amount = params.featherAmount * 255.0f;
    // Saturating: an amount that is not a number, or beyond any band, stays defined.
    const int32_t m = truncateToValue(static_cast<double>(amount) + 0.49);
    const int32_t lowCount = hasFlag(params, kSorvelFeatherLow) ? m : 0;
    // In 64 bits: 255 - m overflows 32 for the lowest m.
    const int64_t highCount = hasFlag(params, kSorvelFeatherHigh) ? int64_t{255} - m : 255;
    lowEnd = static_cast<float>(lowCount) / 255.0f;
    highStart = static_cast<float>(highCount) / 255.0f;
    slope = 1.0f / (1.0f - (lowEnd + (1.0f - highStart)) * 0.5f);
    lowGain = lowEnd * 0.5f * slope;
    highGain = (1.0f - highStart) * 0.5f * slope;
    invert = hasFlag(params, kSorvelInvertOutput) ? 1 : 0;
}

int32_t FeatherFuncs::transfer(uint32_t index) const {
    const float x = static_cast<float>(index) / 255.0f;
    float y;
    if (lowEnd > x) {
        const float r = x / lowEnd;
        y = (r * lowGain) * r;
    } else if (static_cast<double>(x) > static_cast<double>(highStart) + 0.002) {
        const float z = (1.0f - x) / (1.0f - highStart);
        y = 1.0f - (z * highGain) * z;
    } else {
        y = (x - lowEnd) * slope + lowGain;
    }
    if (invert == 1) y = 1.0f - y;
    return truncateToValue(std::floor(static_cast<double>(y * 255.0f) + 0.5));
}

void buildTransferTable(const SorvelParams& params, uint8_t table[256]) {
    if (hasFlag(params, kSorvelFeatherLow) || hasFlag(params, kSorvelFeatherHigh)) {
        const FeatherFuncs feather(params);
        const XferFun& curve = feather;
        for (uint32_t j = 0; j < 256; ++j) table[j] = static_cast<uint8_t>(curve.transfer(j));
    } else {
        const bool invert = hasFlag(params, kSorvelInvertOutput);
        for (uint32_t j = 0; j < 256; ++j) table[j] = static_cast<uint8_t>(invert ? 255 - j : j);
    }
}

RasterizeSettings rasterizeSettingsFor(const SorvelParams& params) {
    RasterizeSettings settings{};
    settings.rasterKind = hasFlag(params, kSorvelThreePlanes) ? kThreePlaneKind : kOnePlaneKind;
    settings.dotsPerInch = params.resolution * 72.0f;
    settings.options = renderOptions(hasFlag(params, kSorvelSwapRenderOptions));
    return settings;
}

// Art diffusion - The mask
// ========================

namespace {

// A raster art of the call's, removed on the way out unless handed over.
class OwnedArt {
public:
    ~OwnedArt() {
        if (art) artSuite->removeArt(art);  // the failure leaving is the one to report
    }
    ArtHandle release() {
        ArtHandle kept = art;
        art = nullptr;
        return kept;
    }
    ArtHandle art = nullptr;
};

// One row of the mask: a pixel is fixed where the two renderings differ by
// kShowsBackground or more (less, inverted). One loop for each choice, each
// over plain arrays, so that the compiler vectorizes them.
void maskRow(uint8_t* __restrict flags, const uint8_t* __restrict output, const uint8_t* __restrict other,
             int32_t count, bool swapped, bool invert) {
    const uint8_t shown = invert ? 0 : kFixedFlag, hidden = invert ? kFixedFlag : 0;
    if (swapped)
        for (int32_t k = 0; k < count; ++k)
            flags[k] = int32_t{output[k]} - int32_t{other[k]} >= kShowsBackground ? shown : hidden;
    else
        for (int32_t k = 0; k < count; ++k)
            flags[k] = int32_t{other[k]} - int32_t{output[k]} >= kShowsBackground ? shown : hidden;
}

// A tile buffer of the call's, given back on the way out.
struct OwnedTile {
    ~OwnedTile() { releaseTileQuietly(tile); }
    RasterTile tile{};
};

}  // namespace

void maskPass(bool swapped, ArtSetHandle artSet, const RasterizeSettings& settings, const GridBounds& bounds,
              const RasterTile& tile, const RasterSlice& rasterBox, ValueGrid& grid,
              const SorvelParams& params, ArtHandle outputRaster) {
    OwnedArt comparison;
    ArtHandle made = nullptr;
    checkHostResult(rasterizeSuite->rasterizeArtSet(artSet, &settings, &bounds, kPlaceAboveReference,
                                                    outputRaster, &made, 0));
    comparison.art = made;

    OwnedTile copy;
    copy.tile = tile;
    copy.tile.data = nullptr;
    copy.tile.data = allocBlock(static_cast<uint64_t>(tile.bufferBytes), kSecondTileLabel);
    checkHostResult(rasterSuite->readTile(comparison.art, &rasterBox, &copy.tile, &copy.tile.bounds));
    checkHostResult(artSuite->removeArt(comparison.art));
    comparison.release();

    // Cleared, so the extra row of an odd raster is unfixed, whatever the host's memory held.
    grid.allocateFlags(true);
    const bool invert = hasFlag(params, kSorvelInvertMask);
    const auto* output = static_cast<const uint8_t*>(tile.data);
    const auto* other = static_cast<const uint8_t*>(copy.tile.data);
    int64_t cell = 0;
    for (int32_t k = 0; k < tile.bufferBytes; k += tile.rowBytes) {
        maskRow(grid.flags + cell, output + k, other + k, tile.rowBytes, swapped, invert);
        cell += tile.rowBytes;
        for (int32_t column = tile.rowBytes; column < grid.width; ++column) grid.flags[cell++] = 0;
    }
    grid.markEdges();
    freeBlock(copy.tile.data);
    copy.tile.data = nullptr;
}

// Art diffusion - The pipeline
// ============================

namespace {

// Everything one call holds; leaving scope it gives back what is still held
// and removes what it made from the document, unless the raster was handed over.
class ArtDiffusion {
public:
    ArtDiffusion(const ArtHandle* arts, int32_t count, const SorvelParams& params)
        : arts_(arts), count_(count), params_(params) {}
    ~ArtDiffusion();
    ArtDiffusion(const ArtDiffusion&) = delete;
    ArtDiffusion& operator=(const ArtDiffusion&) = delete;

    ArtHandle run(uint16_t placement, ArtHandle reference);

private:
    void prepareTile();
    void diffusePlane(int32_t plane, ProgressMeter& meter, const uint8_t* table);

    const ArtHandle* arts_;
    int32_t count_;
    const SorvelParams& params_;

    ArtSetHandle artSet_ = nullptr;
    GridBounds bounds_{};
    RasterizeSettings settings_{};
    OwnedArt output_;
    RasterSlice rasterBox_{};
    OwnedTile tile_;
    ValueGrid grid_;
    bool transferChanges_ = false;
};

ArtDiffusion::~ArtDiffusion() {
    if (artSet_) artSetSuite->removeArtSet(&artSet_);  // the failure leaving is the one to report
    releaseQuietly([&] { grid_.freeAll(); });
}

ArtHandle ArtDiffusion::run(uint16_t placement, ArtHandle reference) {
    // The rasterizer is asked for 72 x resolution dots per inch: that must be a
    // size of pixels before anything is made.
    require(params_.resolution > 0.0f && std::isfinite(params_.resolution * 72.0f));

    ArtSetHandle set = nullptr;
    checkHostResult(artSetSuite->createArtSet(&set));
    artSet_ = set;
    checkHostResult(artSetSuite->loadArtSet(artSet_, arts_, count_));
    checkHostResult(rasterizeSuite->readArtSetBounds(artSet_, &bounds_, 0));
    if (hasFlag(params_, kSorvelPadBounds)) {
        bounds_.top += kSorvelPadBoundsUnits;
        bounds_.left -= kSorvelPadBoundsUnits;
        bounds_.right += kSorvelPadBoundsUnits;
        bounds_.bottom -= kSorvelPadBoundsUnits;
    }

    settings_ = rasterizeSettingsFor(params_);
    ArtHandle made = nullptr;
    checkHostResult(rasterizeSuite->rasterizeArtSet(artSet_, &settings_, &bounds_,
                                                    static_cast<int16_t>(placement), reference, &made, 0));
    output_.art = made;
    prepareTile();

    const int32_t planes = settings_.rasterKind == kThreePlaneKind ? 3 : 1;
    ProgressMeter meter{0, 0, 0, 1};
    estimateWork(grid_, meter, int32_t{params_.iterations} * planes, params_.maxDepth);
    meter.counting = 0;
    uint8_t table[256];
    buildTransferTable(params_, table);
    for (uint32_t j = 0; j < 256; ++j) transferChanges_ = transferChanges_ || table[j] != j;
    for (int32_t plane = 0; plane < planes && !meter.cancelled; ++plane) diffusePlane(plane, meter, table);

    grid_.freeAll();
    freeBlock(tile_.tile.data);
    tile_.tile.data = nullptr;
    checkHostResult(artSetSuite->removeArtSet(&artSet_));
    artSet_ = nullptr;
    return output_.release();
}

void ArtDiffusion::prepareTile() {
    RasterInfo info{};
    checkHostResult(rasterSuite->readRasterInfo(output_.art, &info));
    rasterBox_ = RasterSlice{info.top, info.left, info.bottom, info.right, 0, 1};
    const int64_t width = int64_t{info.right} - info.left;
    const int64_t height = int64_t{info.bottom} - info.top;
    // A raster of no pixels has no rows to divide into; one whose pixels do
    // not fit 32-bit counts is refused before anything is allocated.
    require(width > 0 && height > 0 && width * height <= std::numeric_limits<int32_t>::max());
    const int32_t bufferBytes = static_cast<int32_t>(width * height);

    RasterTile& tile = tile_.tile;
    tile.bounds = rasterBox_;
    tile.rowBytes = static_cast<int32_t>(width);
    tile.columnBytes = 1;
    tile.bufferBytes = bufferBytes;
    std::memset(tile.channelMap, 0, sizeof tile.channelMap);
    tile.data = allocBlock(static_cast<uint64_t>(bufferBytes), kPaintTileLabel);
    grid_.setSize(tile.rowBytes, bufferBytes / tile.rowBytes);
}

void ArtDiffusion::diffusePlane(int32_t plane, ProgressMeter& meter, const uint8_t* table) {
    RasterTile& tile = tile_.tile;
    rasterBox_.firstPlane = plane;
    rasterBox_.endPlane = plane + 1;
    checkHostResult(rasterSuite->readTile(output_.art, &rasterBox_, &tile, &tile.bounds));
    if (!grid_.values) {
        const bool swapped = hasFlag(params_, kSorvelSwapRenderOptions);
        RasterizeSettings comparison = settings_;
        comparison.options = renderOptions(!swapped);
        maskPass(swapped, artSet_, comparison, bounds_, tile, rasterBox_, grid_, params_, output_.art);
        // Cleared, so cells no pixel is loaded into start at 0 on every host.
        grid_.allocateValues(true);
    }
    if (hasFlag(params_, kSorvelSeedFromPixels)) tileToGrid(tile, grid_);
    solveWithParams(grid_, params_, meter);
    // The transfer on the way into the tile; none to pass through when the
    // table leaves every byte as it is.
    if (transferChanges_)
        gridToTileThrough(grid_, tile, table);
    else
        gridToTile(grid_, tile);
    tile.channelMap[0] = static_cast<int16_t>(plane);
    const ResultCode written = rasterSuite->writeTile(output_.art, &rasterBox_, &tile, &tile.bounds);
    tile.channelMap[0] = 0;
    checkHostResult(written);
}

}  // namespace

ArtHandle makeArtDiffusion(const ArtHandle* arts, int32_t count, const SorvelParams& params,
                           uint16_t placement, ArtHandle reference) {
    require(count > 0 && arts != nullptr);
    ArtDiffusion call(arts, count, params);
    return call.run(placement, reference);
}
