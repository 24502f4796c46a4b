#include "document/Document.h"

#include "HarnessCodes.h"
#include "document/ArtBounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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

ArtHandle Document::addRaster(int32_t width, int32_t height, std::vector<std::vector<uint8_t>> planes,
                              const ArtMatrix& matrix) {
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
        if (plane.size() != raster.planes[0].size()) throw std::invalid_argument("a plane of the wrong size");
    }
    raster.planes = std::move(planes);
    raster.matrix = matrix;
    return arts_.add(std::move(raster));
}

ArtHandle Document::addImage(ImageArt image) {
    const Affine& m = image.placement;
    const double det = m.a * m.d - m.b * m.c;
    for (double v : {m.a, m.b, m.c, m.d, m.e, m.f, det}) {
        if (!std::isfinite(v)) throw std::invalid_argument("an image placed by numbers that are not finite");
    }
    if (det == 0) throw std::invalid_argument("an image placed by a transform that cannot be inverted");
    if (image.width < 1 || image.height < 1 ||
        static_cast<std::uint64_t>(image.width) * static_cast<std::uint64_t>(image.height) >
            static_cast<std::uint64_t>(kLargestPlaneBytes) ||
        image.rgba.size() !=
            static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
        throw std::invalid_argument("an image of no pixels, too many, or pixels of the wrong size");
    }
    return arts_.add(std::move(image));
}

void Document::checkMembers(const std::vector<ArtHandle>& members, bool pathsOnly) const {
    for (std::size_t k = 0; k < members.size(); ++k) {
        const Art* art = nullptr;
        if (find(members[k], art) != 0) throw std::invalid_argument("a member that is no live art");
        if (std::holds_alternative<RasterArt>(*art))
            throw std::invalid_argument("a raster art cannot be held by a container");
        if (pathsOnly && !std::holds_alternative<PathArt>(*art))
            throw std::invalid_argument("a compound path holds paths only");
        if (containers_.count(members[k]) != 0)
            throw std::invalid_argument("an art already held by a container");
        if (std::find(members.begin(), members.begin() + static_cast<std::ptrdiff_t>(k), members[k]) !=
            members.begin() + static_cast<std::ptrdiff_t>(k)) {
            throw std::invalid_argument("an art named twice");
        }
        if (nestingDepth(members[k]) >= kDeepestNesting)
            throw std::invalid_argument("containers nested too deep");
    }
}

ArtHandle Document::addContainer(Art container, const std::vector<ArtHandle>& members) {
    const ArtHandle made = arts_.add(std::move(container));
    for (ArtHandle member : members) containers_[member] = made;
    return made;
}

ArtHandle Document::addCompoundPath(std::vector<ArtHandle> paths, const ArtStyle& style) {
    checkMembers(paths, true);
    const std::vector<ArtHandle> members = paths;
    return addContainer(CompoundPathArt{std::move(paths), style}, members);
}

ArtHandle Document::addGroup(GroupArt group) {
    std::vector<ArtHandle> members = group.children;
    if (group.clip) members.push_back(group.clip);
    if (group.mask) members.push_back(group.mask);
    checkMembers(members, false);
    return addContainer(std::move(group), members);
}

int Document::nestingDepth(ArtHandle handle) const {
    const Art* art = nullptr;
    if (find(handle, art) != 0) return 0;
    if (std::holds_alternative<CompoundPathArt>(*art)) return 1;
    const auto* group = std::get_if<GroupArt>(art);
    if (!group) return 0;
    int deepest = 0;
    for (ArtHandle child : group->children) deepest = std::max(deepest, nestingDepth(child));
    if (group->clip) deepest = std::max(deepest, nestingDepth(group->clip));
    if (group->mask) deepest = std::max(deepest, nestingDepth(group->mask));
    return deepest + 1;
}

ArtHandle Document::containerOf(ArtHandle art) const {
    auto found = containers_.find(art);
    return found == containers_.end() ? nullptr : found->second;
}

ResultCode Document::removeArt(ArtHandle art) {
    const Art* found = nullptr;
    if (ResultCode missing = find(art, found)) return missing;
    if (const ArtHandle holder = containerOf(art)) {
        Art* container = nullptr;
        arts_.find(holder, container);
        auto takeOut = [art](std::vector<ArtHandle>& members) {
            members.erase(std::remove(members.begin(), members.end(), art), members.end());
        };
        if (auto* compound = std::get_if<CompoundPathArt>(container)) takeOut(compound->paths);
        if (auto* group = std::get_if<GroupArt>(container)) {
            takeOut(group->children);
            if (group->clip == art) group->clip = nullptr;
            if (group->mask == art) group->mask = nullptr;
        }
        containers_.erase(art);
    }
    removeWithContents(art);
    return 0;
}

void Document::removeWithContents(ArtHandle art) {
    const Art* found = nullptr;
    if (find(art, found) != 0) return;
    std::vector<ArtHandle> members;
    if (const auto* compound = std::get_if<CompoundPathArt>(found)) members = compound->paths;
    if (const auto* group = std::get_if<GroupArt>(found)) {
        members = group->children;
        if (group->clip) members.push_back(group->clip);
        if (group->mask) members.push_back(group->mask);
    }
    arts_.remove(art);
    for (ArtHandle member : members) {
        containers_.erase(member);
        removeWithContents(member);
    }
}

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

const CompoundPathArt* Document::compoundPathArt(ArtHandle art) const {
    const Art* found = nullptr;
    return find(art, found) == 0 ? std::get_if<CompoundPathArt>(found) : nullptr;
}

const GroupArt* Document::groupArt(ArtHandle art) const {
    const Art* found = nullptr;
    return find(art, found) == 0 ? std::get_if<GroupArt>(found) : nullptr;
}

const ImageArt* Document::imageArt(ArtHandle art) const {
    const Art* found = nullptr;
    return find(art, found) == 0 ? std::get_if<ImageArt>(found) : nullptr;
}

const RasterArt* Document::rasterArt(ArtHandle art) const {
    const RasterArt* raster = nullptr;
    return findRaster(art, raster) == 0 ? raster : nullptr;
}

// Art suite -------------------------------------------------------------------

ResultCode Document::createArt(int16_t kind, int16_t placement, ArtHandle reference, ArtHandle* art) {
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
    PathBox box{};
    if (!artBox(*this, art, BoxReach::visible, box)) return kEmptyPath;
    *bounds = gridBoundsOf(box);
    return 0;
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

ResultCode Document::readSegments(ArtHandle art, int16_t first, int16_t count, PathSegment* segments) const {
    const PathArt* path = nullptr;
    if (ResultCode missing = findPath(art, path)) return missing;
    if (first < 0 || count < 0 || static_cast<std::size_t>(first) + count > path->segments.size()) {
        return kOutOfRange;
    }
    if (!segments && count > 0) return kBadArgument;
    for (int16_t k = 0; k < count; ++k) segments[k] = path->segments[static_cast<std::size_t>(first + k)];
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
