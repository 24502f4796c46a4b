// The document's art sets and what the rasterize suite makes of them.
#include "document/Document.h"

#include "HarnessCodes.h"
#include "document/ArtBounds.h"
#include "render/Rasterizer.h"

#include <algorithm>
#include <utility>

namespace harness {

namespace {

// RasterizeSettings::rasterKind: 0 gives three planes (red, green, blue), 2 one (gray).
int planesOfRasterKind(int32_t kind) {
    switch (kind) {
    case 0: return 3;
    case 2: return 1;
    default: return 0;
    }
}

// RasterizeSettings::options: the background the art is composited over.
bool backgroundOfOptions(int32_t options, uint8_t& background) {
    switch (options) {
    case 0: background = 255; return true;
    case 2: background = 0; return true;
    default: return false;
    }
}

void takeBounds(const GridBounds& more, bool& any, GridBounds& bounds) {
    if (!any) {
        bounds = more;
        any = true;
        return;
    }
    bounds.left = std::min(bounds.left, more.left);
    bounds.top = std::max(bounds.top, more.top);
    bounds.right = std::max(bounds.right, more.right);
    bounds.bottom = std::min(bounds.bottom, more.bottom);
}

}  // namespace

// Art set suite -----------------------------------------------------------------

const ArtSet* Document::artSet(ArtSetHandle set) const {
    const ArtSet* found = nullptr;
    return sets_.find(set, found) == 0 ? found : nullptr;
}

ResultCode Document::createArtSet(ArtSetHandle* set) {
    if (!set) return kBadArgument;
    *set = sets_.add(ArtSet{});
    return 0;
}

ResultCode Document::loadArtSet(ArtSetHandle set, const ArtHandle* arts, int64_t count) {
    ArtSet* target = nullptr;
    if (ResultCode missing = sets_.find(set, target)) return missing;
    if (!arts || count < 0) return kBadArgument;
    for (int64_t k = 0; k < count; ++k) {
        const Art* art = nullptr;
        if (ResultCode missing = find(arts[k], art)) return missing;
    }
    target->arts.assign(arts, arts + count);
    return 0;
}

ResultCode Document::removeArtSet(ArtSetHandle* place) {
    if (!place) return kBadArgument;
    if (ResultCode missing = sets_.remove(*place)) return missing;
    *place = nullptr;
    return 0;
}

ResultCode Document::liveArtsOf(ArtSetHandle set, std::vector<const Art*>& arts) const {
    const ArtSet* found = nullptr;
    if (ResultCode missing = sets_.find(set, found)) return missing;
    for (ArtHandle handle : found->arts) {
        const Art* art = nullptr;
        if (ResultCode missing = find(handle, art)) return missing;
        arts.push_back(art);
    }
    return 0;
}

// Rasterize suite ---------------------------------------------------------------

ResultCode Document::readArtSetBounds(ArtSetHandle set, GridBounds* bounds, int32_t options) const {
    std::vector<const Art*> arts;
    if (ResultCode missing = liveArtsOf(set, arts)) return missing;
    if (!bounds || options != 0) return kBadArgument;
    bool any = false;
    GridBounds united{};
    const ArtSet* held = artSet(set);
    for (std::size_t k = 0; k < arts.size(); ++k) {
        PathBox one{};
        if (const auto* raster = std::get_if<RasterArt>(arts[k])) {
            takeBounds(rasterBoundsInDocument(*raster), any, united);
        } else if (artBox(*this, held->arts[k], BoxReach::visible, one)) {
            takeBounds(gridBoundsOf(one), any, united);
        }
    }
    if (!any) return kEmptyPath;
    *bounds = united;
    return 0;
}

ResultCode Document::rasterizeArtSet(ArtSetHandle set, const RasterizeSettings* settings,
                                     const GridBounds* bounds, int16_t placement, ArtHandle reference,
                                     ArtHandle* raster, int32_t options) {
    std::vector<const Art*> arts;
    if (ResultCode missing = liveArtsOf(set, arts)) return missing;
    if (!settings || !bounds || !raster || options != 0) return kBadArgument;
    const int planes = planesOfRasterKind(settings->rasterKind);
    uint8_t background = 0;
    if (planes == 0 || !backgroundOfOptions(settings->options, background)) return kBadArgument;
    if (ResultCode missing = checkReference(reference)) return missing;
    for (const Art* art : arts) {
        if (std::holds_alternative<RasterArt>(*art)) return kWrongArtKind;
    }
    PixelFrame frame;
    if (ResultCode refused = pixelFrameOf(*bounds, settings->dotsPerInch, frame)) return refused;

    RasterArt made;
    RasterInfo info{};
    info.right = frame.width;
    info.bottom = frame.height;
    info.bytesPerRow = frame.width;
    info.imageKind = planes == 3 ? 1 : 0;
    info.bitsPerPixel = 8;
    if (ResultCode refused = sizeRaster(made, info)) return refused;
    // The planes are counted already; the layers get what the limit leaves.
    const std::size_t planeBytes = made.planes.size() * made.planes[0].size();
    const RenderBudget budget{rasterByteLimit_ - std::min(rasterByteLimit_, planeBytes), rasterLimitCode_};
    if (ResultCode refused =
            renderArts(*this, artSet(set)->arts, frame, planes, background, budget, made.planes)) {
        return refused;
    }
    made.matrix = frame.matrix();
    made.placement = placement;
    made.reference = reference;
    *raster = arts_.add(std::move(made));
    return 0;
}

}  // namespace harness
