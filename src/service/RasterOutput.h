// Raster art output: grid values and 8-bit pixel tiles into each other, and a
// new one-plane raster art made from a grid and placed over its rectangle.
// A pixel is its cell's value shifted right by 21 bits; a value is its pixel
// shifted left by 21 bits.
#pragma once

#include "host/HostRecords.h"
#include "solver/ValueGrid.h"

#include <sorvel/HostTypes.h>

constexpr const char* kTileLabel = "air brsh tile";

// Fills the tile's buffer from the grid's values, row by row: each tile row
// takes the first rowBytes cells of a grid row. The grid must hold the tile
// (as for tileToGrid); 'CANT' otherwise, before anything is written.
void gridToTile(const ValueGrid& grid, RasterTile& tile);
// The same, each pixel p written as table[p]: a transfer of the bytes in the
// same pass.
void gridToTileThrough(const ValueGrid& grid, RasterTile& tile, const uint8_t table[256]);

// The same walk the other way: the cells the tile covers take its bytes, the
// grid's extra columns keep their values. 'CANT' without writing unless the
// grid holds the tile.
void tileToGrid(const RasterTile& tile, ValueGrid& grid);

// A one-plane tile of the whole grid in a new "air brsh tile" block. Its box
// holds `bounds` truncated toward zero (a document rectangle, top above
// bottom) until makeRasterArt turns it into the raster's pixel box.
RasterTile tileFromGrid(const PlacedGrid& grid, const GridBounds& bounds);
// The same tile of the grid's values eased (easeValues) on the way, in one
// pass; the grid keeps its values.
RasterTile tileFromEasedGrid(const PlacedGrid& grid, const GridBounds& bounds);

// A new 8-bit raster art holding the tile, its row 0 at the bottom of the
// tile's rectangle in the document. Releases the tile's buffer and clears
// tile.data, on success and on failure; a failure disposes the half-made art
// before it passes on. A box of no pixels raises 'CANT' before any art is made.
ArtHandle makeRasterArt(RasterTile& tile);

// Gives back the tile's buffer if it is still held, raising nothing; for the
// clean-up of a failing call.
void releaseTileQuietly(RasterTile& tile) noexcept;
