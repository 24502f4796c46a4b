// The host's records for artwork, paths and rasters, at the offsets the host expects.
#pragma once

#include <cstddef>
#include <cstdint>

// A document rectangle; y grows upward, so top >= bottom.
struct GridBounds {
    float left;
    float top;
    float right;
    float bottom;
};

struct PathPoint {
    float x;
    float y;
};

// One anchor of a path as the host's path suite delivers it.
struct PathSegment {
    PathPoint anchor;
    PathPoint inHandle;   // control point before the anchor
    PathPoint outHandle;  // control point after the anchor
    int32_t hostFlags;    // not read
};

// Settings of the host's rasterizer.
struct RasterizeSettings {
    int32_t rasterKind;  // 0: three planes; 2: one plane
    float dotsPerInch;
    int16_t reserved8;
    uint8_t padding10[2];
    int32_t options;  // the options word: decides the background of the rendering
    uint8_t reserved16[8];
};

// A box of pixels and planes; in a raster's pixel space rows grow downward.
struct RasterSlice {
    int32_t top;
    int32_t left;
    int32_t bottom;  // row after the last
    int32_t right;   // column after the last
    int32_t firstPlane;
    int32_t endPlane;  // plane after the last
};

// A pixel buffer of the module's and the box it stands for.
struct RasterTile {
    void* data;
    RasterSlice bounds;
    int32_t rowBytes;
    int32_t columnBytes;
    int32_t bufferBytes;
    int16_t channelMap[32];
    uint8_t padding108[4];
};

struct RasterInfo {
    uint16_t flags;
    uint8_t padding2[2];
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
    int32_t bytesPerRow;
    uint16_t imageKind;
    uint16_t bitsPerPixel;
};

// Placement of a raster art: document point = (a x + c y + tx, b x + d y + ty)
// for pixel (x, y).
struct ArtMatrix {
    float a;
    float b;
    float c;
    float d;
    float tx;
    float ty;
};

static_assert(sizeof(GridBounds) == 16);
static_assert(offsetof(GridBounds, top) == 4 && offsetof(GridBounds, right) == 8 &&
              offsetof(GridBounds, bottom) == 12);
static_assert(sizeof(PathSegment) == 28);
static_assert(offsetof(PathSegment, inHandle) == 8 && offsetof(PathSegment, outHandle) == 16 &&
              offsetof(PathSegment, hostFlags) == 24);
static_assert(sizeof(RasterizeSettings) == 24);
static_assert(offsetof(RasterizeSettings, dotsPerInch) == 4 && offsetof(RasterizeSettings, reserved8) == 8 &&
              offsetof(RasterizeSettings, options) == 12 && offsetof(RasterizeSettings, reserved16) == 16);
static_assert(sizeof(RasterSlice) == 24);
static_assert(offsetof(RasterSlice, left) == 4 && offsetof(RasterSlice, bottom) == 8 &&
              offsetof(RasterSlice, right) == 12 && offsetof(RasterSlice, firstPlane) == 16 &&
              offsetof(RasterSlice, endPlane) == 20);
// A tile holds a pointer: the offsets are the host's, with 64-bit pointers.
// A program of 32-bit pointers (the WebAssembly build) links the module and
// the host together, so both sides share its one layout.
static_assert(sizeof(void*) != 8 || sizeof(RasterTile) == 112);
static_assert(sizeof(void*) != 8 ||
              (offsetof(RasterTile, bounds) == 8 && offsetof(RasterTile, rowBytes) == 32 &&
               offsetof(RasterTile, columnBytes) == 36 && offsetof(RasterTile, bufferBytes) == 40 &&
               offsetof(RasterTile, channelMap) == 44));
static_assert(sizeof(RasterInfo) == 28);
static_assert(offsetof(RasterInfo, left) == 4 && offsetof(RasterInfo, top) == 8 &&
              offsetof(RasterInfo, right) == 12 && offsetof(RasterInfo, bottom) == 16 &&
              offsetof(RasterInfo, bytesPerRow) == 20 && offsetof(RasterInfo, imageKind) == 24 &&
              offsetof(RasterInfo, bitsPerPixel) == 26);
static_assert(sizeof(ArtMatrix) == 24);
