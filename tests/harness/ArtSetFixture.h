// A host with filled shapes in its document, gathered into art sets and
// rendered through "ZT Art Set Suite" and "ZT Rasterize Suite" the way the
// art pipeline calls them.
#pragma once

#include "HarnessCodes.h"
#include "Host.h"
#include "client/PathBuilders.h"
#include "suites/Suites.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

constexpr int32_t kThreePlanes = 0;
constexpr int32_t kOnePlane = 2;
constexpr int32_t kOverWhite = 0;
constexpr int32_t kOverBlack = 2;

class ArtSetTest : public ::testing::Test {
protected:
    harness::Host host;
    harness::Document& document = host.document();
    const ZTArtSetSuite& sets = harness::artSetSuiteTable;
    const ZTRasterizeSuite& rasterize = harness::rasterizeSuiteTable;

    // A rectangle from (left, bottom) to (right, top), filled with `fill`.
    ArtHandle addBox(float left, float bottom, float right, float top, harness::Rgb fill) {
        return harness::addPolyline(document, {{left, bottom}, {right, bottom}, {right, top}, {left, top}},
                                    true, fill);
    }

    ArtSetHandle setOf(const harness::ArtList& arts) {
        ArtSetHandle set = nullptr;
        EXPECT_EQ(sets.createArtSet(&set), 0);
        static const ArtHandle none = nullptr;  // an empty list still has an array
        EXPECT_EQ(sets.loadArtSet(set, arts.empty() ? &none : arts.data(), static_cast<int64_t>(arts.size())),
                  0);
        return set;
    }

    static RasterizeSettings settings(int32_t kind, float dotsPerInch, int32_t options) {
        RasterizeSettings made{};
        made.rasterKind = kind;
        made.dotsPerInch = dotsPerInch;
        made.options = options;
        return made;
    }

    // The raster rendered from `arts` inside `bounds`; null when refused.
    const harness::RasterArt* render(const harness::ArtList& arts, const GridBounds& bounds, int32_t kind,
                                     float dotsPerInch, int32_t options) {
        ArtSetHandle set = setOf(arts);
        const RasterizeSettings given = settings(kind, dotsPerInch, options);
        ArtHandle raster = nullptr;
        EXPECT_EQ(rasterize.rasterizeArtSet(set, &given, &bounds, 5, nullptr, &raster, 0), 0);
        EXPECT_EQ(sets.removeArtSet(&set), 0);
        lastRaster = raster;
        return document.rasterArt(raster);
    }

    ArtHandle lastRaster = nullptr;
};

// The byte of `plane` in column x, row r (row 0 at the top).
inline int pixelAt(const harness::RasterArt& raster, int plane, int32_t x, int32_t r) {
    return raster.planes.at(static_cast<std::size_t>(plane))
        .at(static_cast<std::size_t>(r) * static_cast<std::size_t>(raster.width()) +
            static_cast<std::size_t>(x));
}
