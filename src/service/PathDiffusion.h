// Path diffusion: a soft 8-bit raster art from paths that carry falloff
// distances on both sides and a value laid along them. Three grids in the
// document's coordinates (one cell per unit): the falloff field interpolates
// the distances over the area; the value field holds the path value, spread
// with a fade that the local distance sets, then eased; with a per-anchor
// path value, the profile field interpolates it and multiplies in.
#pragma once

#include "host/HostRecords.h"
#include "solver/ValueGrid.h"

#include <sorvel/SorvelSuite.h>

#include <cstdint>

constexpr const char* kSegmentCopyLabel = "segement copy";

// The union of the paths' bounds, as the host gives them.
GridBounds boundsOfPaths(const ArtHandle* paths, int32_t count);

// Smallest and largest falloff value over both sides; the path value takes no part.
struct FalloffRange {
    float min;
    float max;
};
FalloffRange falloffRange(const PathProfiles& profiles);

// Multiplies the three members of entries 0 ... n - 1 by factor; n <= 0 scales nothing.
void scaleAnchorValues(AnchorValues* values, int16_t n, float factor);

// One path's segments, copied from the host into a labelled block that the
// copy gives back when it goes (quietly, on the way out of a failing call).
class SegmentCopy {
public:
    explicit SegmentCopy(ArtHandle path);
    SegmentCopy(const SegmentCopy&) = delete;
    SegmentCopy& operator=(const SegmentCopy&) = delete;

    // Gives the block back now; raises when the host refuses.
    void release();

    const PathSegment* segments() const { return static_cast<const PathSegment*>(block_.block); }
    int16_t count() const { return count_; }
    int32_t closed() const { return closed_; }

private:
    // A member, so that it is given back when the constructor fails after
    // the allocation, too.
    struct HeldBlock {
        ~HeldBlock();
        void* block = nullptr;
    };
    HeldBlock block_;
    int16_t count_ = 0;
    int32_t closed_ = 0;
};

// Fixes the falloff distances of both sides along every path (two-sided).
void writeFalloffBoundaries(const ArtHandle* paths, int32_t count, const PathProfiles& profiles,
                            PlacedGrid& grid);
// Fixes the path value along every path (one-sided).
void writeValueBoundaries(const ArtHandle* paths, int32_t count, const PathProfiles& profiles,
                          PlacedGrid& grid);

// The whole pipeline; raises on failure with nothing left held and the
// caller's profiles restored. Requires count > 0.
ArtHandle makePathDiffusion(const ArtHandle* paths, int32_t count, const SorvelParams& params,
                            PathProfiles& profiles);
