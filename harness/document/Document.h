// The document: the art objects the artwork suites serve, in a table of typed
// handles.
//
// Every art gets a handle never handed out before (identifiers are not
// reused), so a handle of a removed art is told apart from one the document
// never made, and neither ever reaches another art. Every operation on a
// handle answers a harness code instead of touching anything when the handle
// is unknown (kUnknownArt), removed (kRemovedArt) or of the wrong kind
// (kWrongArtKind).
#pragma once

#include "document/RasterPixels.h"
#include "host/HostRecords.h"
#include "host/ResultCodes.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <variant>
#include <vector>

namespace harness {

struct Rgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

struct PathArt {
    std::vector<PathSegment> segments;  // anchors, each with its in and out handle
    bool closed = false;
    Rgb fill;  // the colour a rasterizer fills it with
};

// The kind createArt makes: a raster art.
constexpr int16_t kRasterArtKind = 9;

class Document {
public:
    ArtHandle addPath(std::vector<PathSegment> segments, bool closed, Rgb fill = {});
    // A raster art of `width` × `height` pixels (pixel box from 0, 0) with one
    // or three planes of width × height bytes, row 0 first, placed by
    // `matrix`; throws std::invalid_argument for planes that do not fit.
    ArtHandle addRaster(int32_t width, int32_t height, std::vector<std::vector<uint8_t>> planes,
                        const ArtMatrix& matrix);
    ResultCode removeArt(ArtHandle art);
    std::size_t artCount() const { return arts_.size(); }
    // Live arts, oldest first.
    std::vector<ArtHandle> arts() const;

    // 0 and the art, or the code that says why there is none.
    ResultCode findPath(ArtHandle art, const PathArt*& path) const;
    ResultCode findRaster(ArtHandle art, const RasterArt*& raster) const;
    ResultCode findRaster(ArtHandle art, RasterArt*& raster);
    // The same for tests: null when there is none.
    const PathArt* pathArt(ArtHandle art) const;
    const RasterArt* rasterArt(ArtHandle art) const;

    // "ZT Art Suite" ---------------------------------------------------------
    // Only kRasterArtKind is made: a new raster art with no pixels yet, its
    // matrix the identity, placement and reference (null, or a live art) recorded.
    ResultCode createArt(int16_t kind, int16_t placement, ArtHandle reference, ArtHandle* art);
    // A path's tight bounds (PathGeometry.h), a raster's bounds through its
    // matrix (RasterPixels.h); a path with no anchors has none (kEmptyPath).
    ResultCode readArtBounds(ArtHandle art, GridBounds* bounds) const;

    // "ZT Path Suite" --------------------------------------------------------
    ResultCode readSegmentCount(ArtHandle path, int16_t* count) const;
    // Segments first ... first + count − 1; a range outside the path is kOutOfRange.
    ResultCode readSegments(ArtHandle path, int16_t first, int16_t count,
                            PathSegment* segments) const;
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

private:
    using Art = std::variant<PathArt, RasterArt>;

    ArtHandle add(Art art);
    ResultCode find(ArtHandle handle, const Art*& art) const;

    std::map<uint64_t, Art> arts_;
    uint64_t nextId_ = 1;
};

}  // namespace harness
