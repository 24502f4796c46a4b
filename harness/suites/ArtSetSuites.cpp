// "ZT Art Set Suite" (sets of arts gathered for the rasterizer) and "ZT
// Rasterize Suite" (their bounds, and new raster arts rendered from them;
// render/Rasterizer.h says how).
#include "HostCall.h"
#include "suites/Suites.h"

namespace harness {

namespace {

ResultCode createArtSet(ArtSetHandle* set) {
    return hostCall(
        Operation::createArtSet, [&](Host& host) { return host.document().createArtSet(set); }, set);
}

// A refused removal leaves the place holding the set, so it can be given back again.
ResultCode removeArtSet(ArtSetHandle* set) {
    return hostCall(Operation::removeArtSet, [&](Host& host) { return host.document().removeArtSet(set); });
}

ResultCode loadArtSet(ArtSetHandle set, const ArtHandle* arts, int64_t count) {
    return hostCall(Operation::loadArtSet,
                    [&](Host& host) { return host.document().loadArtSet(set, arts, count); });
}

ResultCode readArtSetBounds(ArtSetHandle set, GridBounds* bounds, int32_t options) {
    return hostCall(Operation::readArtSetBounds,
                    [&](Host& host) { return host.document().readArtSetBounds(set, bounds, options); });
}

ResultCode rasterizeArtSet(ArtSetHandle set, const RasterizeSettings* settings, const GridBounds* bounds,
                           int16_t placement, ArtHandle reference, ArtHandle* raster, int32_t options) {
    return hostCall(
        Operation::rasterizeArtSet,
        [&](Host& host) {
            return host.document().rasterizeArtSet(set, settings, bounds, placement, reference, raster,
                                                   options);
        },
        raster);
}

}  // namespace

const ZTArtSetSuite artSetSuiteTable = [] {
    ZTArtSetSuite table{};
    table.createArtSet = &createArtSet;
    table.removeArtSet = &removeArtSet;
    reserve(table.reserved3To4);
    table.loadArtSet = &loadArtSet;
    return table;
}();

const ZTRasterizeSuite rasterizeSuiteTable{&readArtSetBounds, &rasterizeArtSet};

}  // namespace harness
