// A ValueGrid whose planes come from the harness's blocks and are given back
// when the test ends, built from small tables of values and fixed cells.
#pragma once

#include "base/Failure.h"
#include "solver/ValueGrid.h"

#include <cstdint>
#include <vector>

struct OwnedGrid : ValueGrid {
    OwnedGrid(int32_t columns, int32_t rowCount, bool withBias = false) {
        setSize(columns, rowCount);
        allocateValues(true);
        allocateFlags(true);
        if (withBias) allocateBias(true);
    }
    OwnedGrid(const OwnedGrid&) = delete;
    OwnedGrid& operator=(const OwnedGrid&) = delete;
    ~OwnedGrid() {
        try {
            freeAll();
        } catch (FzyException) {
        }
    }

    int32_t& at(int32_t column, int32_t row) { return values[row * width + column]; }
    uint8_t& flagAt(int32_t column, int32_t row) { return flags[row * width + column]; }
    void fix(int32_t column, int32_t row, int32_t value) {
        at(column, row) = value;
        flagAt(column, row) |= kFixedFlag;
    }
    // Row-major tables of cellCount entries.
    void setValues(const std::vector<int32_t>& table) {
        for (int32_t k = 0; k < cellCount; ++k) values[k] = table.at(k);
    }
    void setFlags(const std::vector<uint8_t>& table) {
        for (int32_t k = 0; k < cellCount; ++k) flags[k] = table.at(k);
    }
    std::vector<int32_t> valueTable() const { return {values, values + cellCount}; }
    std::vector<uint8_t> flagTable() const { return {flags, flags + cellCount}; }
    std::vector<int32_t> biasTable() const { return {bias, bias + cellCount}; }
};

// A 4 x 4 grid fixed at 0 but for two unfixed interior cells, (1, 1) and
// (2, 1), between fixed ends of 400 and 800: small enough to follow each
// update of a sweep by hand.
struct TwoCellRow : OwnedGrid {
    TwoCellRow() : OwnedGrid(4, 4) {
        for (int32_t k = 0; k < cellCount; ++k) flags[k] = kFixedFlag;
        fix(0, 1, 400);
        fix(3, 1, 800);
        flagAt(1, 1) = 0;
        flagAt(2, 1) = 0;
    }
};

// Runs `action` and returns the code it raised, or 0 when it raised nothing.
template <class Action>
ResultCode raisedCode(Action&& action) {
    try {
        action();
    } catch (FzyException e) {
        return e.code;
    }
    return 0;
}
