// A filter effect on a group: primitives that turn the group's rendering
// (and its alpha alone) into another picture, each reading what the group
// drew or what earlier primitives made. Lengths are in document units; the
// reader settles units, regions and references into these records.
#pragma once

#include "document/Artwork.h"

#include <array>
#include <cstdint>
#include <vector>

namespace harness {

enum class FilterKind : uint8_t {
    gaussianBlur,
    offset,
    flood,
    composite,
    merge,
    blend,
    colorMatrix,
    componentTransfer,
    dropShadow,
    morphology,
    turbulence,
};

// What a primitive reads: the group's rendering, its alpha alone (black at
// the group's alpha), or the result of an earlier primitive by its index.
constexpr int32_t kSourceGraphic = -1;
constexpr int32_t kSourceAlpha = -2;

enum class CompositeOperator : uint8_t { over, in, out, atop, xorOp, arithmetic };

enum class TransferKind : uint8_t { identity, table, discrete, linear, gamma };
struct TransferFunction {
    TransferKind kind = TransferKind::identity;
    std::vector<double> table;                       // table, discrete
    double slope = 1, intercept = 0;                 // linear
    double amplitude = 1, exponent = 1, offset = 0;  // gamma
};

// The octaves turbulence sums at most: beyond, an octave adds less than
// the smallest step of a colour.
constexpr int32_t kMaxTurbulenceOctaves = 24;

// turbulence: noise of the filter effects module, computed at each pixel's
// place in the element's user space.
struct Turbulence {
    bool fractalNoise = false;  // else turbulence
    double baseFrequencyX = 0, baseFrequencyY = 0;
    int32_t octaves = 1;
    double seed = 0;
    // Stitched, the noise tiles seamlessly over this box of the user space.
    bool stitch = false;
    double tileX = 0, tileY = 0, tileWidth = 0, tileHeight = 0;
    Affine userFromDocument;  // the element's user space from the document
};

// A box in the document, y up.
struct DocumentBox {
    double left = 0, bottom = 0, right = 0, top = 0;
};

struct FilterPrimitive {
    FilterKind kind = FilterKind::flood;
    // in, then in2 (composite, blend), or every input of a merge, in order.
    std::vector<int32_t> inputs;
    DocumentBox region;     // what the primitive may write; transparent outside it
    bool linearRgb = true;  // computed on linear light rather than sRGB values
    // gaussianBlur, dropShadow: standard deviations along the document's x and y.
    double deviationX = 0, deviationY = 0;
    // offset, dropShadow: the shift in the document, y up.
    double dx = 0, dy = 0;
    // flood, dropShadow: the colour laid down (sRGB) and its opacity.
    Rgb colour;
    double opacity = 1;
    CompositeOperator compositeOperator = CompositeOperator::over;
    double k1 = 0, k2 = 0, k3 = 0, k4 = 0;  // arithmetic
    BlendMode blend = BlendMode::normal;
    // colorMatrix, as its 4 × 5 matrix on straight r, g, b, a (0 … 1), row by row.
    std::array<double, 20> matrix{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
    std::array<TransferFunction, 4> transfer;  // componentTransfer: r, g, b, a
    bool dilate = false;                       // morphology: dilate, else erode
    double radiusX = 0, radiusY = 0;           // morphology, in the document
    Turbulence turbulence;
};

struct Filter {
    DocumentBox region;                       // the filter region: nothing outside it is drawn
    std::vector<FilterPrimitive> primitives;  // the last one's result is what shows
};

}  // namespace harness
