// Tables the module obtains that the harness does not serve yet: "ZT Art Set
// Suite" and "ZT Rasterize Suite" answer kNotServed at every operation (and
// leave their out places empty); the held-only "ZT Art Style Suite" and "ZT
// Path Style Suite" have only reserved places.
#include "HostCall.h"
#include "suites/Suites.h"

namespace harness {

namespace {

ResultCode notServed(Host&) { return kNotServed; }

ResultCode createArtSet(ArtSetHandle* set) {
    return hostCall(Operation::createArtSet, &notServed, set);
}

ResultCode removeArtSet(ArtSetHandle*) { return hostCall(Operation::removeArtSet, &notServed); }

ResultCode loadArtSet(ArtSetHandle, const ArtHandle*, int64_t) {
    return hostCall(Operation::loadArtSet, &notServed);
}

ResultCode readArtSetBounds(ArtSetHandle, GridBounds*, int32_t) {
    return hostCall(Operation::readArtSetBounds, &notServed);
}

ResultCode rasterizeArtSet(ArtSetHandle, const RasterizeSettings*, const GridBounds*, int16_t,
                           ArtHandle, ArtHandle* raster, int32_t) {
    return hostCall(Operation::rasterizeArtSet, &notServed, raster);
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

const ZTArtStyleSuite artStyleSuiteTable{&reservedPlace};

const ZTPathStyleSuite pathStyleSuiteTable{&reservedPlace};

}  // namespace harness
