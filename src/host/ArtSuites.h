// The host's artwork, path, raster and geometry suites, as far as this module
// uses them. Each operation sits at its place (#n); the places between are reserved.
#pragma once

#include "host/HostRecords.h"
#include <sorvel/HostTypes.h>
#include "host/SuiteTable.h"

#include <cstddef>

struct ZTArtSuite {
    static constexpr const char* name = "ZT Art Suite";
    static constexpr int32_t version = 16;
    // #1: a new art of `kind` placed by `placement` relative to `reference`.
    ResultCode (*createArt)(int16_t kind, int16_t placement, ArtHandle reference, ArtHandle* art);
    ResultCode (*removeArt)(ArtHandle art);  // #2
    ReservedEntry reserved3To13[11];
    ResultCode (*readArtBounds)(ArtHandle art, GridBounds* bounds);  // #14
};

struct ZTArtSetSuite {
    static constexpr const char* name = "ZT Art Set Suite";
    static constexpr int32_t version = 7;
    ResultCode (*createArtSet)(ArtSetHandle* set);  // #1
    ResultCode (*removeArtSet)(ArtSetHandle* set);  // #2
    ReservedEntry reserved3To4[2];
    ResultCode (*loadArtSet)(ArtSetHandle set, const ArtHandle* arts, int64_t count);  // #5
};

struct ZTArtStyleSuite {  // held only
    static constexpr const char* name = "ZT Art Style Suite";
    static constexpr int32_t version = 6;
    ReservedEntry reserved1;
};

struct ZTPathSuite {
    static constexpr const char* name = "ZT Path Suite";
    static constexpr int32_t version = 10;
    ResultCode (*readSegmentCount)(ArtHandle path, int16_t* count);  // #1
    ReservedEntry reserved2;
    ResultCode (*readSegments)(ArtHandle path, int16_t first, int16_t count,
                               PathSegment* segments);  // #3
    ReservedEntry reserved4To6[3];
    ResultCode (*readClosed)(ArtHandle path, int32_t* closed);  // #7
};

struct ZTPathStyleSuite {  // held only
    static constexpr const char* name = "ZT Path Style Suite";
    static constexpr int32_t version = 12;
    ReservedEntry reserved1;
};

struct ZTRasterizeSuite {
    static constexpr const char* name = "ZT Rasterize Suite";
    static constexpr int32_t version = 8;
    ResultCode (*readArtSetBounds)(ArtSetHandle set, GridBounds* bounds, int32_t options);  // #1
    // #2: renders the set inside `bounds` into a new raster art placed by
    // `placement` relative to `reference`.
    ResultCode (*rasterizeArtSet)(ArtSetHandle set, const RasterizeSettings* settings,
                                  const GridBounds* bounds, int16_t placement, ArtHandle reference,
                                  ArtHandle* raster, int32_t options);
};

struct ZTRasterSuite {
    static constexpr const char* name = "ZT Raster Suite";
    static constexpr int32_t version = 9;
    ResultCode (*readRasterInfo)(ArtHandle raster, RasterInfo* info);         // #1
    ResultCode (*writeRasterInfo)(ArtHandle raster, const RasterInfo* info);  // #2
    ReservedEntry reserved3To4[2];
    ResultCode (*readRasterMatrix)(ArtHandle raster, ArtMatrix* matrix);         // #5
    ResultCode (*writeRasterMatrix)(ArtHandle raster, const ArtMatrix* matrix);  // #6
    ReservedEntry reserved7;
    ResultCode (*writeRasterBounds)(ArtHandle raster, const GridBounds* bounds);  // #8
    // #9: the raster's pixels of `box` land in the tile's buffer at `tileBox`.
    ResultCode (*readTile)(ArtHandle raster, const RasterSlice* box, RasterTile* tile,
                           const RasterSlice* tileBox);
    // #10: the tile's pixels at `tileBox` land in the raster's `box`.
    ResultCode (*writeTile)(ArtHandle raster, const RasterSlice* box, RasterTile* tile,
                            const RasterSlice* tileBox);
};

struct ZTRealMathSuite {
    static constexpr const char* name = "ZT Real Math Suite";
    static constexpr int32_t version = 2;
    ReservedEntry reserved1To43[43];
    void (*concatTranslation)(ArtMatrix* matrix, float x, float y);        // #44
    void (*concatScaling)(ArtMatrix* matrix, float xScale, float yScale);  // #45
};

static_assert(offsetof(ZTArtSuite, createArt) == suitePlace(1));
static_assert(offsetof(ZTArtSuite, removeArt) == suitePlace(2));
static_assert(offsetof(ZTArtSuite, readArtBounds) == suitePlace(14));
static_assert(offsetof(ZTArtSetSuite, createArtSet) == suitePlace(1));
static_assert(offsetof(ZTArtSetSuite, removeArtSet) == suitePlace(2));
static_assert(offsetof(ZTArtSetSuite, loadArtSet) == suitePlace(5));
static_assert(offsetof(ZTPathSuite, readSegmentCount) == suitePlace(1));
static_assert(offsetof(ZTPathSuite, readSegments) == suitePlace(3));
static_assert(offsetof(ZTPathSuite, readClosed) == suitePlace(7));
static_assert(offsetof(ZTRasterizeSuite, readArtSetBounds) == suitePlace(1));
static_assert(offsetof(ZTRasterizeSuite, rasterizeArtSet) == suitePlace(2));
static_assert(offsetof(ZTRasterSuite, readRasterInfo) == suitePlace(1));
static_assert(offsetof(ZTRasterSuite, writeRasterInfo) == suitePlace(2));
static_assert(offsetof(ZTRasterSuite, readRasterMatrix) == suitePlace(5));
static_assert(offsetof(ZTRasterSuite, writeRasterMatrix) == suitePlace(6));
static_assert(offsetof(ZTRasterSuite, writeRasterBounds) == suitePlace(8));
static_assert(offsetof(ZTRasterSuite, readTile) == suitePlace(9));
static_assert(offsetof(ZTRasterSuite, writeTile) == suitePlace(10));
static_assert(offsetof(ZTRealMathSuite, concatTranslation) == suitePlace(44));
static_assert(offsetof(ZTRealMathSuite, concatScaling) == suitePlace(45));
