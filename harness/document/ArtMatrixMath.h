// The placement matrix of a raster art, as the harness applies it.
//
// The matrix maps a raster's own space into the document:
//
//     document point = (a·px + c·py + tx, b·px + d·py + ty).
//
// The pixel in column x and row r of a raster stands at the point (x, −r) of
// its own space: rows grow downward while y grows upward. The pixel is the
// unit square whose corner nearest the raster's first row and column is that
// point, so it covers own x from x to x + 1 and own y from −r − 1 to −r.
//
// A new raster art's matrix is the identity. Concatenating a transformation X
// onto m gives the matrix that applies m first and X after it (p ↦ X(m(p))).
// So a new raster's matrix after concatScaling(1, −1) and then
// concatTranslation(L, B) puts its row r at document y = B + r and its column
// x at document x = L + x: row 0 lies at the bottom.
//
// The arithmetic is single precision, as the host's real-math suite's.
#pragma once

#include "host/HostRecords.h"

namespace harness {

constexpr ArtMatrix kIdentityMatrix{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};

// "ZT Real Math Suite" #44 and #45.
void concatTranslation(ArtMatrix& matrix, float x, float y);
void concatScaling(ArtMatrix& matrix, float xScale, float yScale);

// The document point of the pixel-space point at `column`, `row` (a corner of
// pixels when both are whole numbers).
PathPoint pixelPointInDocument(const ArtMatrix& matrix, float column, float row);

}  // namespace harness
