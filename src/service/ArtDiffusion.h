// Art diffusion: artwork rendered by the host's rasterizer into a new raster
// art, a second rendering with the other options word deciding which pixels
// keep their values, and every plane of the raster filled from those pixels
// by the solver, then passed through a transfer curve or inverted, and
// written back in place.
#pragma once

#include "host/HostRecords.h"
#include "solver/ValueGrid.h"

#include <sorvel/SorvelSuite.h>

#include <cstdint>

constexpr const char* kPaintTileLabel = "paintTile data";
constexpr const char* kSecondTileLabel = "secondTile data";

// The byte a pixel byte becomes after the solve.
class XferFun {
public:
    virtual ~XferFun() = default;
    // index 0 ... 255; the result's low 8 bits are the output byte.
    virtual int32_t transfer(uint32_t index) const = 0;
};

// The feather curve: a quadratic ease from 0 up to lowEnd, a straight line
// through the middle, a quadratic ease into 1 from highStart, meeting with
// equal value and slope; inverted when asked. All in single precision.
class FeatherFuncs : public XferFun {
public:
    explicit FeatherFuncs(const SorvelParams& params);
    int32_t transfer(uint32_t index) const override;

    int32_t invert = 0;
    float lowEnd = 0;
    float highStart = 1;
    float lowGain = 0;
    float highGain = 0;
    float slope = 1;
};

// The transfer of every byte, as the pipeline applies it: the feather table
// when a band is asked for, else 255 - b for invertOutput, else b itself.
void buildTransferTable(const SorvelParams& params, uint8_t table[256]);

// The rasterizer's settings for the output rendering.
RasterizeSettings rasterizeSettingsFor(const SorvelParams& params);

// The comparison rendering of the art set with `settings` (carrying the other
// options word), and from it the grid's flags: a cell is fixed where the
// options-0 rendering's byte minus the options-2 rendering's is 254 or more
// (below 254 with invertMask). `swapped` says the output rendering is the
// options-0 one. The comparison raster is removed again; nothing is left held.
void maskPass(bool swapped, ArtSetHandle artSet, const RasterizeSettings& settings, const GridBounds& bounds,
              const RasterTile& tile, const RasterSlice& rasterBox, ValueGrid& grid,
              const SorvelParams& params, ArtHandle outputRaster);

// The whole pipeline; raises on failure with nothing left held and nothing
// left in the document. Requires count > 0 and arts.
ArtHandle makeArtDiffusion(const ArtHandle* arts, int32_t count, const SorvelParams& params,
                           uint16_t placement, ArtHandle reference);
