// The fixed-point grid every diffusion runs on: a values plane, a flag byte
// per cell and an optional bias plane, all row-major with no padding.
#pragma once

#include "host/HostRecords.h"

#include <cstdint>

// 1.0 in the grids' fixed point (2^29 - 1); the solver keeps values in [0, ValueOne].
constexpr int32_t ValueOne = 536870911;

// A computed value as a stored one: truncated toward zero. Cells can hold
// values from outside [0, 1] (a chord extended past its end writes them), and
// the steps that read cells as unsigned numbers can then compute results
// beyond 32 bits; those saturate, and a value that is not a number stores 0,
// where a plain conversion would be undefined.
constexpr int32_t truncateToValue(double value) {
    if (!(value == value)) return 0;
    if (value >= 2147483647.0) return 2147483647;
    if (value <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int32_t>(value);
}

// Bits of a cell's flag byte.
constexpr uint8_t kFixedFlag = 1;  // the value is given; the solver never changes it
constexpr uint8_t kEdgeFlag = 2;   // the cell lies on the outer ring

constexpr const char* kValuesLabel = "32 bit raster";
constexpr const char* kBiasLabel = "bias raster";
constexpr const char* kFlagsLabel = "mask raster";

struct ValueGrid {
    int32_t width = 0;      // cells per row
    int32_t cellCount = 0;  // width x rows; rows are always cellCount / width
    int32_t* values = nullptr;
    uint8_t* flags = nullptr;
    int32_t* bias = nullptr;  // source term added to every update of an unfixed cell

    int32_t rows() const { return width ? cellCount / width : 0; }

    // Columns and rows are each rounded up to even, except that 1 stays 1.
    // The planes are set absent; nothing is released. A size whose cell count
    // does not fit 32 bits raises 'CANT'.
    void setSize(int32_t columns, int32_t rowCount);

    // Each requires its plane absent ('CANT' otherwise) and allocates it,
    // zero-filled when `clear` is set.
    void allocateValues(bool clear);
    void allocateBias(bool clear);
    void allocateFlags(bool clear);

    // Each releases its plane if present and leaves it absent.
    void freeValues();
    void freeBias();
    void freeFlags();
    void freeAll();  // values, then bias, then flags

    // ORs the edge bit into every cell of the outer ring.
    void markEdges();
};

// A ValueGrid anchored at integer document position (originX, originY): the
// pixel (x, y) is cell (x - originX, y - originY). Rows follow increasing y.
struct PlacedGrid : ValueGrid {
    int32_t originX = 0;
    int32_t originY = 0;

    // Places the grid over `bounds`, rounding each size up to even (1 becomes
    // 2), and allocates cleared values and flags. Requires both planes absent.
    // A rectangle that is empty, not finite, or too large for 32-bit cell
    // counts raises 'CANT' before anything is allocated. Leaves `bias` alone.
    void coverBounds(const GridBounds& bounds);
    // Clears every field, then coverBounds.
    void createPlaced(const GridBounds& bounds);
    // Releases values, then flags; never the bias plane, which may be borrowed.
    void releasePlaced();
};
