// The document: the art objects the artwork suites serve, and the art sets
// that gather them for the rasterizer, each in a table of typed handles
// (HandleTable.h).
//
// Every operation on a handle answers a harness code instead of touching
// anything when the handle is unknown (kUnknownArt, kUnknownArtSet), removed
// (kRemovedArt, kRemovedArtSet) or of the wrong kind (kWrongArtKind).
#pragma once

#include "HarnessCodes.h"
#include "document/Artwork.h"
#include "document/Filter.h"
#include "document/HandleTable.h"
#include "document/RasterPixels.h"
#include "host/HostRecords.h"
#include "host/ResultCodes.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace harness {

struct PathArt {
    std::vector<PathSegment> segments;  // anchors, each with its in and out handle
    bool closed = false;
    ArtStyle style;  // a path inside a compound path is painted by the compound's
};

// Several paths filled and stroked together as one shape under one fill
// rule: the counter of an "O", the hole of a ring.
struct CompoundPathArt {
    std::vector<ArtHandle> paths;  // live path arts, each in no other compound path or group
    ArtStyle style;                // also the paint of a member path rendered on its own
};

// Arts drawn together: composited as one layer at `opacity`, inside `clip`
// and under `mask` when they are set, its colours mixed with what lies under
// it by `blend`.
struct GroupArt {
    std::vector<ArtHandle> children;  // paint order; paths, compound paths, groups, images
    double opacity = 1;               // 0 … 1
    BlendMode blend = BlendMode::normal;
    // An isolated group's arts blend with one another only, never with what
    // lies under the group. A group with opacity below 1, a clip, a mask or
    // a blend mode is isolated whatever this says.
    bool isolated = false;
    // A filter turns what the group's arts draw into the picture that is
    // then clipped, masked and laid down at its opacity.
    std::optional<Filter> filter;
    // A path, compound path or group of them whose area, each under its own
    // fill rule, is all that shows of the group; its paint is not drawn.
    ArtHandle clip = nullptr;
    // An art whose rendering's luminance times its alpha scales the group's
    // alpha, pixel by pixel; it is not drawn itself.
    ArtHandle mask = nullptr;
};

// A picture placed in the document: straight (not premultiplied) red, green,
// blue and alpha bytes, row 0 first, each pixel's four together. `placement`
// takes the picture's own space (x from 0 to width to the right, y from 0 to
// height down, pixel (c, r) the unit square at (c, r)) into the document.
struct ImageArt {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;
    Affine placement;
    // Smooth: each pixel's colour interpolated between the four picture
    // pixels around its centre; otherwise the picture pixel under it.
    bool smooth = true;
};

// The arts an art set holds, in the order loaded.
struct ArtSet {
    std::vector<ArtHandle> arts;
};

// The kind createArt makes: a raster art.
constexpr int16_t kRasterArtKind = 9;

// Compound paths and groups nest at most this deep (a path is depth 0, a
// compound path 1, a group one more than the deepest art it holds), so that
// the recursive walks of rendering, bounds and removal stay shallow.
constexpr int kDeepestNesting = 256;

class Document {
public:
    // A path filled with a solid colour under the non-zero rule, no stroke.
    ArtHandle addPath(std::vector<PathSegment> segments, bool closed, Rgb fill = {});
    ArtHandle addPath(std::vector<PathSegment> segments, bool closed, const ArtStyle& style);
    // `paths` (live path arts, in no other container, each once) become one
    // compound path; throws std::invalid_argument otherwise.
    ArtHandle addCompoundPath(std::vector<ArtHandle> paths, const ArtStyle& style);
    // `group.children`, `clip` and `mask` must be live paths, compound paths
    // or groups, each in no other container and named once, nested no deeper
    // than kDeepestNesting; throws std::invalid_argument otherwise.
    ArtHandle addGroup(GroupArt group);
    // A raster art of `width` × `height` pixels (pixel box from 0, 0) with one
    // or three planes of width × height bytes, row 0 first, placed by
    // `matrix`; throws std::invalid_argument for planes that do not fit.
    ArtHandle addRaster(int32_t width, int32_t height, std::vector<std::vector<uint8_t>> planes,
                        const ArtMatrix& matrix);
    // A picture of at least one pixel with width × height × 4 bytes, placed
    // by a transform of finite numbers that can be inverted; throws
    // std::invalid_argument otherwise. Groups hold it like a path.
    ArtHandle addImage(ImageArt image);
    // Removing a group or a compound path removes everything it holds;
    // removing an art a container holds takes it out of that container (a
    // group whose clip or mask is removed is no longer clipped or masked).
    ResultCode removeArt(ArtHandle art);
    // The compound path or group that holds `art`, or null.
    ArtHandle containerOf(ArtHandle art) const;
    // Rasters whose planes would take more than `bytes` in all are refused
    // with `code`, whether rasterized or sized by writeRasterInfo, and so is a
    // rendering whose planes and layers would: the host's memory, which
    // bounds what a caller's sizes and art can make it allocate.
    void setRasterByteLimit(std::size_t bytes, ResultCode code) {
        rasterByteLimit_ = bytes;
        rasterLimitCode_ = code;
    }
    void clearRasterByteLimit() { rasterByteLimit_ = SIZE_MAX; }
    std::size_t artCount() const { return arts_.size(); }
    // Live arts, oldest first.
    std::vector<ArtHandle> arts() const { return arts_.handles(); }
    std::size_t artSetCount() const { return sets_.size(); }
    // For tests: null when there is no such live set.
    const ArtSet* artSet(ArtSetHandle set) const;

    // 0 and the art, or the code that says why there is none.
    ResultCode findPath(ArtHandle art, const PathArt*& path) const;
    ResultCode findRaster(ArtHandle art, const RasterArt*& raster) const;
    ResultCode findRaster(ArtHandle art, RasterArt*& raster);
    // The same for tests: null when there is none.
    const PathArt* pathArt(ArtHandle art) const;
    const CompoundPathArt* compoundPathArt(ArtHandle art) const;
    const GroupArt* groupArt(ArtHandle art) const;
    const RasterArt* rasterArt(ArtHandle art) const;
    const ImageArt* imageArt(ArtHandle art) const;

    // "ZT Art Suite" ---------------------------------------------------------
    // Only kRasterArtKind is made: a new raster art with no pixels yet, its
    // matrix the identity, placement and reference (null, or a live art) recorded.
    ResultCode createArt(int16_t kind, int16_t placement, ArtHandle reference, ArtHandle* art);
    // An art's visible bounds (document/ArtBounds.h): a path's tight bounds
    // (PathGeometry.h) with its stroke's outline, a compound path's paths, a
    // group's arts cut to its clip and mask; a raster's bounds through its
    // matrix (RasterPixels.h). An art that shows nothing anywhere (a path with
    // no anchors, a group clipped away) has none (kEmptyPath).
    ResultCode readArtBounds(ArtHandle art, GridBounds* bounds) const;

    // "ZT Path Suite" --------------------------------------------------------
    ResultCode readSegmentCount(ArtHandle path, int16_t* count) const;
    // Segments first ... first + count − 1; a range outside the path is kOutOfRange.
    ResultCode readSegments(ArtHandle path, int16_t first, int16_t count, PathSegment* segments) const;
    ResultCode readClosed(ArtHandle path, int32_t* closed) const;

    // "ZT Raster Suite" ------------------------------------------------------
    ResultCode readRasterInfo(ArtHandle raster, RasterInfo* info) const;
    ResultCode writeRasterInfo(ArtHandle raster, const RasterInfo* info);
    ResultCode readRasterMatrix(ArtHandle raster, ArtMatrix* matrix) const;
    ResultCode writeRasterMatrix(ArtHandle raster, const ArtMatrix* matrix);
    ResultCode writeRasterBounds(ArtHandle raster, const GridBounds* bounds);
    ResultCode readTile(ArtHandle raster, const RasterSlice* box, RasterTile* tile,
                        const RasterSlice* tileBox) const;
    ResultCode writeTile(ArtHandle raster, const RasterSlice* box, const RasterTile* tile,
                         const RasterSlice* tileBox);

    // "ZT Art Set Suite" (ArtSets.cpp) ----------------------------------------
    ResultCode createArtSet(ArtSetHandle* set);
    // The set then holds exactly `arts`, in order. Every art must be live (of
    // any kind); a null array or a negative count is kBadArgument. A
    // refused load leaves the set as it was.
    ResultCode loadArtSet(ArtSetHandle set, const ArtHandle* arts, int64_t count);
    // The set in *place is removed and *place becomes null; a refused call
    // leaves *place as it was, so the caller can still give the set back.
    ResultCode removeArtSet(ArtSetHandle* place);

    // "ZT Rasterize Suite" (ArtSets.cpp) --------------------------------------
    // The union of the bounds of the set's arts (as readArtBounds gives them;
    // arts with none, like paths with no anchors, add nothing). A set with nothing that has bounds
    // answers kEmptyPath, an art removed since loading kRemovedArt. `options`
    // other than 0 is kBadArgument.
    ResultCode readArtSetBounds(ArtSetHandle set, GridBounds* bounds, int32_t options) const;
    // A new raster art holding the set rendered inside `bounds`, as
    // render/Rasterizer.h describes, placed by `placement` and `reference`
    // (recorded as createArt does). Every art of the set must be a live path,
    // compound path, group or image (a raster art answers kWrongArtKind: the
    // rasterizer draws the document's artwork, not the rasters it makes). `options` other than 0 is
    // kBadArgument. The raster's planes and every layer the rendering needs
    // count against the raster byte limit: past it the call answers the
    // limit's code. A refused call makes nothing.
    ResultCode rasterizeArtSet(ArtSetHandle set, const RasterizeSettings* settings, const GridBounds* bounds,
                               int16_t placement, ArtHandle reference, ArtHandle* raster, int32_t options);

private:
    using Art = std::variant<PathArt, RasterArt, CompoundPathArt, GroupArt, ImageArt>;

    ResultCode find(ArtHandle handle, const Art*& art) const { return arts_.find(handle, art); }
    ResultCode checkReference(ArtHandle reference) const;
    // The set's arts, each checked to be live.
    ResultCode liveArtsOf(ArtSetHandle set, std::vector<const Art*>& arts) const;
    // takeRasterInfo within the raster byte limit.
    ResultCode sizeRaster(RasterArt& raster, const RasterInfo& info) const;
    // Checks what a new container would hold; throws std::invalid_argument.
    void checkMembers(const std::vector<ArtHandle>& members, bool pathsOnly) const;
    ArtHandle addContainer(Art container, const std::vector<ArtHandle>& members);
    int nestingDepth(ArtHandle art) const;
    // Removes `art` and, for a container, everything it holds.
    void removeWithContents(ArtHandle art);

    // Art handles are multiples of 16 and set handles lie 8 past them, so
    // neither table ever takes the other's handles.
    HandleTable<ArtHandle, Art> arts_{0xA47000, kUnknownArt, kRemovedArt};
    HandleTable<ArtSetHandle, ArtSet> sets_{0x5E7008, kUnknownArtSet, kRemovedArtSet};
    // Each art a compound path or group holds, and its container.
    std::map<ArtHandle, ArtHandle> containers_;
    std::size_t rasterByteLimit_ = SIZE_MAX;
    ResultCode rasterLimitCode_ = 0;
};

}  // namespace harness
