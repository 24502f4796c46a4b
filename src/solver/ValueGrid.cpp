#include "solver/ValueGrid.h"

#include "base/Blocks.h"
#include "base/Failure.h"

#include <sorvel/SorvelRasters.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

int64_t roundUpToEvenExceptOne(int64_t n) { return n == 1 ? 1 : (n + 1) & ~int64_t{1}; }

// Both sizes and the cell count must fit 32-bit signed counts.
int32_t checkedCellCount(int64_t columns, int64_t rows) {
    constexpr int64_t limit = std::numeric_limits<int32_t>::max();
    require(columns >= 0 && rows >= 0 && columns <= limit && rows <= limit);
    const int64_t cells = columns * rows;
    require(cells <= limit);
    return static_cast<int32_t>(cells);
}

template <class T>
T* allocatePlane(T* plane, int32_t cellCount, const char* label, bool clear) {
    require(plane == nullptr);
    const uint64_t bytes = static_cast<uint64_t>(cellCount) * sizeof(T);
    T* block = static_cast<T*>(allocBlock(bytes, label));
    if (clear && bytes) std::memset(block, 0, bytes);
    return block;
}

// A plane the host refuses to take back stays held, so the clean-up on the
// way out of the failing call gives it back again instead of losing it.
template <class T>
void releasePlane(T*& plane) {
    if (!plane) return;
    freeBlock(plane);
    plane = nullptr;
}

// A document coordinate as a grid line, or 'CANT' when it cannot be one.
int32_t toGridLine(float coordinate) {
    require(std::isfinite(coordinate) && coordinate >= -2147483648.0f && coordinate < 2147483648.0f);
    return static_cast<int32_t>(coordinate);
}

}  // namespace

void ValueGrid::setSize(int32_t columns, int32_t rowCount) {
    require(columns >= 0 && rowCount >= 0);
    const int64_t w = roundUpToEvenExceptOne(columns);
    const int64_t h = roundUpToEvenExceptOne(rowCount);
    cellCount = checkedCellCount(w, h);
    width = static_cast<int32_t>(w);
    values = nullptr;
    flags = nullptr;
    bias = nullptr;
}

void ValueGrid::allocateValues(bool clear) { values = allocatePlane(values, cellCount, kValuesLabel, clear); }
void ValueGrid::allocateBias(bool clear) { bias = allocatePlane(bias, cellCount, kBiasLabel, clear); }
void ValueGrid::allocateFlags(bool clear) { flags = allocatePlane(flags, cellCount, kFlagsLabel, clear); }

void ValueGrid::freeValues() { releasePlane(values); }
void ValueGrid::freeBias() { releasePlane(bias); }
void ValueGrid::freeFlags() { releasePlane(flags); }

void ValueGrid::freeAll() {
    freeValues();
    freeBias();
    freeFlags();
}

void ValueGrid::markEdges() {
    require(flags != nullptr);
    // A grid of no cells has no ring; its rows would index a plane of no bytes.
    if (width <= 0 || cellCount <= 0) return;
    const int32_t rowCount = rows();
    for (int32_t k = 0; k < width; ++k) flags[k] |= kEdgeFlag;
    for (int32_t k = cellCount - width; k < cellCount; ++k) flags[k] |= kEdgeFlag;
    for (int32_t r = 0; r + 1 < rowCount; ++r) {
        flags[r * width + width - 1] |= kEdgeFlag;
        flags[(r + 1) * width] |= kEdgeFlag;
    }
}

void PlacedGrid::coverBounds(const GridBounds& bounds) {
    require(values == nullptr && flags == nullptr);
    const int32_t left = toGridLine(std::floor(bounds.left));
    const int32_t bottom = toGridLine(std::floor(bounds.bottom));
    // Every line a 32-bit grid line, so that the sides below are exact.
    toGridLine(std::ceil(bounds.right));
    toGridLine(std::ceil(bounds.top));
    const double w = SorvelGridSide(bounds.left, bounds.right);
    const double h = SorvelGridSide(bounds.bottom, bounds.top);
    // An empty rectangle would give a grid of no columns: the solver divides by width.
    require(w > 0 && h > 0);
    const int32_t cells = checkedCellCount(static_cast<int64_t>(w), static_cast<int64_t>(h));
    originX = left;
    originY = bottom;
    width = static_cast<int32_t>(w);
    cellCount = cells;
    allocateValues(true);
    allocateFlags(true);
}

void PlacedGrid::createPlaced(const GridBounds& bounds) {
    *this = PlacedGrid{};
    coverBounds(bounds);
}

void PlacedGrid::releasePlaced() {
    freeValues();
    freeFlags();
}
