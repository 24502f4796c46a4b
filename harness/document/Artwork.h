// What a drawing application's artwork holds beyond a path's anchors: the
// paint of a fill or a stroke, the stroke's geometry, the fill rule, and the
// compound paths and groups (opacity, clip, mask) that gather arts.
//
// Everything here is in document units (points, y up). A reader settles every
// nicety of its file format (styles, references, units, transforms) into
// these records; the rasterizer draws them and knows no file format.
#pragma once

#include "host/HostRecords.h"
#include <sorvel/HostTypes.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace harness {

struct Rgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

// x' = a x + c y + e, y' = b x + d y + f, in double precision.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    // This transform first, then `outer`.
    Affine then(const Affine& outer) const;
    // The transform that undoes this one; only for a determinant a d - b c
    // that is finite and not 0.
    Affine inverted() const;
    PathPoint apply(PathPoint p) const;
};

enum class FillRule : uint8_t { nonZero, evenOdd };

// Paints ------------------------------------------------------------------------

struct GradientStop {
    double offset = 0;  // 0 … 1, not decreasing along the list
    Rgb colour;
    double opacity = 1;  // 0 … 1
};

enum class GradientKind : uint8_t { linear, radial };
enum class GradientSpread : uint8_t { pad, reflect, repeat };
// userSpace: the geometry is in document units; boundingBox: in the unit
// square of the painted art's tight bounds (0, 0 at its left, bottom).
enum class GradientUnits : uint8_t { userSpace, boundingBox };

struct Gradient {
    GradientKind kind = GradientKind::linear;
    GradientUnits units = GradientUnits::boundingBox;
    GradientSpread spread = GradientSpread::pad;
    // Linear: from (x1, y1), offset 0, to (x2, y2), offset 1.
    double x1 = 0, y1 = 0, x2 = 1, y2 = 0;
    // Radial: offset 0 at the focal point (fx, fy), offset 1 on the circle
    // of radius r around (cx, cy).
    double cx = 0.5, cy = 0.5, r = 0.5, fx = 0.5, fy = 0.5;
    // The gradient's own space into the space its units name: a point p of
    // the geometry above lies in the document at units(transform(p)), units
    // being the bounding box's mapping of the unit square (or nothing, in
    // user space), as a gradient transform is applied in SVG.
    Affine transform;
    std::vector<GradientStop> stops;  // no stop paints nothing; one, a flat colour
};

// A tile of artwork repeated over the plane without gaps. The tile's arts
// lie in the pattern's own space (y up, like the document), where the tile
// is the rectangle from (left, bottom) of width × height; `transform` takes
// that space into the document.
struct Pattern {
    ArtHandle tile = nullptr;  // a group of the document held by no container
    double left = 0, bottom = 0, width = 0, height = 0;
    Affine transform;
};

enum class PaintKind : uint8_t { none, solid, gradient, pattern };

struct Paint {
    PaintKind kind = PaintKind::none;
    Rgb colour;          // solid
    Gradient gradient;   // gradient
    Pattern pattern;     // pattern
    double opacity = 1;  // 0 … 1, times the colour's or every stop's own

    static Paint solidColour(Rgb colour, double opacity = 1) {
        Paint paint;
        paint.kind = PaintKind::solid;
        paint.colour = colour;
        paint.opacity = opacity;
        return paint;
    }
};

// Blending -----------------------------------------------------------------------

// How a group's colours mix with what lies under it before they are laid
// over it: the separable modes channel by channel, the last four (hue,
// saturation, color, luminosity) on the colour as a whole, each as the
// compositing of the web defines it.
enum class BlendMode : uint8_t {
    normal,
    multiply,
    screen,
    overlay,
    darken,
    lighten,
    colorDodge,
    colorBurn,
    hardLight,
    softLight,
    difference,
    exclusion,
    hue,
    saturation,
    color,
    luminosity,
};

// Strokes -------------------------------------------------------------------------

enum class LineJoin : uint8_t { miter, round, bevel };
enum class LineCap : uint8_t { butt, round, square };

struct StrokeStyle {
    double width = 1;
    LineJoin join = LineJoin::miter;
    double miterLimit = 4;
    LineCap cap = LineCap::butt;
    std::vector<double> dashes;  // on, off, on, … in document units; empty: solid
    double dashOffset = 0;
    // Where a transform stretches a stroke unevenly, the pen it was drawn
    // with: the linear map {a, b, c, d} (x' = a x + c y, y' = b x + d y, in
    // document units) from the space the stroke is round in. The width,
    // dashes and offset are then lengths of that space, and the outline is
    // cut there and mapped into the document, so that a stroke scaled more
    // one way than the other is thicker across that way. Absent: a round pen
    // in document units.
    std::optional<std::array<double, 4>> pen;
};

// Which of a shape's two paints goes down first.
enum class PaintOrder : uint8_t { fillFirst, strokeFirst };

// The paint of a path or a compound path: its fill, then its stroke over it
// (or the stroke first, then the fill over it).
struct ArtStyle {
    Paint fill;
    FillRule fillRule = FillRule::nonZero;
    Paint stroke;
    StrokeStyle strokeStyle;
    PaintOrder order = PaintOrder::fillFirst;
    // Edges not smoothed: a pixel is covered wholly where the shape holds
    // its centre, else not at all.
    bool crispEdges = false;

    static ArtStyle filled(Rgb colour) {
        ArtStyle style;
        style.fill = Paint::solidColour(colour);
        return style;
    }
};

}  // namespace harness
