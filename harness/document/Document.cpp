#include "document/Document.h"

#include "HarnessCodes.h"
#include "document/PathGeometry.h"

#include <limits>
#include <stdexcept>
#include <utility>

namespace harness {

namespace {

ResultCode findTyped(const Document& document, ArtHandle handle, const PathArt*& path) {
    return document.findPath(handle, path);
}
ResultCode findTyped(const Document& document, ArtHandle handle, const RasterArt*& raster) {
    return document.findRaster(handle, raster);
}
ResultCode findTyped(Document& document, ArtHandle handle, RasterArt*& raster) {
    return document.findRaster(handle, raster);
}

// Serves one operation on an art of the kind `use` takes: the handle is
// checked first, then the caller's place, and only then does `use` run.
template <class Art, class Doc, class Place, class Use>
ResultCode serve(Doc& document, ArtHandle handle, Place* place, Use use) {
    Art* art = nullptr;
    if (ResultCode missing = findTyped(document, handle, art)) return missing;
    return place ? use(*art, *place) : kBadArgument;
}

}  // namespace

// The table -------------------------------------------------------------------

ArtHandle Document::addPath(std::vector<PathSegment> segments, bool closed, Rgb fill) {
    return addPath(std::move(segments), closed, ArtStyle::filled(fill));
}

ArtHandle Document::addPath(std::vector<PathSegment> segments, bool closed, const ArtStyle& style) {
    return arts_.add(PathArt{std::move(segments), closed, style});
}

ArtHandle Document::addRaster(int32_t width, int32_t height,
                              std::vector<std::vector<uint8_t>> planes, const ArtMatrix& matrix) {
    RasterInfo info{};
    info.right = width;
    info.bottom = height;
    info.bytesPerRow = width;
    info.imageKind = planes.size() == 3 ? 1 : 0;
    info.bitsPerPixel = 8;
    RasterArt raster;
    if ((planes.size() != 1 && planes.size() != 3) || takeRasterInfo(raster, info) != 0) {
        throw std::invalid_argument("a raster art has one or three planes of a sensible size");
    }
    for (const auto& plane : planes) {
        if (plane.size() != raster.planes[0].size())
            throw std::invalid_argument("a plane of the wrong size");
    }
    raster.planes = std::move(planes);
    raster.matrix = matrix;
    return arts_.add(std::move(raster));
}

ResultCode Document::removeArt(ArtHandle art) { return arts_.remove(art); }

ResultCode Document::sizeRaster(RasterArt& raster, const RasterInfo& info) const {
    return takeRasterInfo(raster, info, rasterByteLimit_, rasterLimitCode_);
}

ResultCode Document::findPath(ArtHandle art, const PathArt*& path) const {
    const Art* found = nullptr;
    if (ResultCode missing = find(art, found)) return missing;
    path = std::get_if<PathArt>(found);
    return path ? 0 : kWrongArtKind;
}

ResultCode Document::findRaster(ArtHandle art, const RasterArt*& raster) const {
    const Art* found = nullptr;
    if (ResultCode missing = find(art, found)) return missing;
    raster = std::get_if<RasterArt>(found);
    return raster ? 0 : kWrongArtKind;
}

ResultCode Document::findRaster(ArtHandle art, RasterArt*& raster) {
    const RasterArt* found = nullptr;
    const ResultCode result = static_cast<const Document&>(*this).findRaster(art, found);
    raster = const_cast<RasterArt*>(found);
    return result;
}

const PathArt* Document::pathArt(ArtHandle art) const {
    const PathArt* path = nullptr;
    return findPath(art, path) == 0 ? path : nullptr;
}

const RasterArt* Document::rasterArt(ArtHandle art) const {
    const RasterArt* raster = nullptr;
    return findRaster(art, raster) == 0 ? raster : nullptr;
}

// Art suite -------------------------------------------------------------------

ResultCode Document::createArt(int16_t kind, int16_t placement, ArtHandle reference,
                               ArtHandle* art) {
    if (!art || kind != kRasterArtKind) return kBadArgument;
    if (ResultCode missing = checkReference(reference)) return missing;
    RasterArt raster;
    raster.placement = placement;
    raster.reference = reference;
    *art = arts_.add(std::move(raster));
    return 0;
}

// A placement's reference is null or a live art.
ResultCode Document::checkReference(ArtHandle reference) const {
    const Art* referenced = nullptr;
    return reference ? find(reference, referenced) : 0;
}

ResultCode Document::readArtBounds(ArtHandle art, GridBounds* bounds) const {
    const Art* found = nullptr;
    if (ResultCode missing = find(art, found)) return missing;
    if (!bounds) return kBadArgument;
    if (const auto* raster = std::get_if<RasterArt>(found)) {
        *bounds = rasterBoundsInDocument(*raster);
        return 0;
    }
    const auto& path = std::get<PathArt>(*found);
    return tightPathBounds(path.segments, path.closed, *bounds) ? 0 : kEmptyPath;
}

// Path suite ------------------------------------------------------------------

ResultCode Document::readSegmentCount(ArtHandle art, int16_t* count) const {
    return serve<const PathArt>(*this, art, count, [](const PathArt& path, int16_t& out) {
        if (path.segments.size() > static_cast<std::size_t>(std::numeric_limits<int16_t>::max())) {
            return kOutOfRange;
        }
        out = static_cast<int16_t>(path.segments.size());
        return ResultCode{0};
    });
}

ResultCode Document::readSegments(ArtHandle art, int16_t first, int16_t count,
                                  PathSegment* segments) const {
    const PathArt* path = nullptr;
    if (ResultCode missing = findPath(art, path)) return missing;
    if (first < 0 || count < 0 || static_cast<std::size_t>(first) + count > path->segments.size()) {
        return kOutOfRange;
    }
    if (!segments && count > 0) return kBadArgument;
    for (int16_t k = 0; k < count; ++k)
        segments[k] = path->segments[static_cast<std::size_t>(first + k)];
    return 0;
}

ResultCode Document::readClosed(ArtHandle art, int32_t* closed) const {
    return serve<const PathArt>(*this, art, closed, [](const PathArt& path, int32_t& out) {
        out = path.closed ? 1 : 0;
        return ResultCode{0};
    });
}

// Raster suite ----------------------------------------------------------------

ResultCode Document::readRasterInfo(ArtHandle art, RasterInfo* info) const {
    return serve<const RasterArt>(*this, art, info, [](const RasterArt& raster, RasterInfo& out) {
        out = raster.info;
        return ResultCode{0};
    });
}

ResultCode Document::writeRasterInfo(ArtHandle art, const RasterInfo* info) {
    return serve<RasterArt>(*this, art, info, [this](RasterArt& raster, const RasterInfo& wanted) {
        return sizeRaster(raster, wanted);
    });
}

ResultCode Document::readRasterMatrix(ArtHandle art, ArtMatrix* matrix) const {
    return serve<const RasterArt>(*this, art, matrix, [](const RasterArt& raster, ArtMatrix& out) {
        out = raster.matrix;
        return ResultCode{0};
    });
}

ResultCode Document::writeRasterMatrix(ArtHandle art, const ArtMatrix* matrix) {
    return serve<RasterArt>(*this, art, matrix, [](RasterArt& raster, const ArtMatrix& given) {
        raster.matrix = given;
        return ResultCode{0};
    });
}

ResultCode Document::writeRasterBounds(ArtHandle art, const GridBounds* bounds) {
    return serve<RasterArt>(*this, art, bounds, [](RasterArt& raster, const GridBounds& given) {
        raster.bounds = given;
        return ResultCode{0};
    });
}

ResultCode Document::readTile(ArtHandle art, const RasterSlice* box, RasterTile* tile,
                              const RasterSlice* tileBox) const {
    const RasterArt* raster = nullptr;
    if (ResultCode missing = findRaster(art, raster)) return missing;
    if (!box || !tile || !tileBox) return kBadArgument;
    return readRasterTile(*raster, *box, *tile, *tileBox);
}

ResultCode Document::writeTile(ArtHandle art, const RasterSlice* box, const RasterTile* tile,
                               const RasterSlice* tileBox) {
    RasterArt* raster = nullptr;
    if (ResultCode missing = findRaster(art, raster)) return missing;
    if (!box || !tile || !tileBox) return kBadArgument;
    return writeRasterTile(*raster, *box, *tile, *tileBox);
}

}  // namespace harness
