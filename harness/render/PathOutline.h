// Paths as AGG vertex sources: anchors and handles cut into chords in pixel
// coordinates, and the outline of their stroke (dashed, then widened with
// AGG's math_stroke joins and caps). Shared by the rasterizer and the
// document's visible bounds, so that both see the same geometry; used inside
// the harness only (it includes AGG's headers).
#pragma once

#include "document/Artwork.h"
#include "document/Document.h"

#include <agg_path_storage.h>

#include <cmath>
#include <vector>

namespace harness {

// Document to pixels: x' = (x − left) × scale, y' = (top − y) × scale. With
// `held`, coordinates are kept within kCoordinateLimit pixels of the origin
// (for AGG's integer cells); without it they are left as they come.
struct PixelMapping {
    double left = 0;
    double top = 0;
    double scale = 1;
    bool held = true;
    // Curves are cut into chords as if at this many pixels a unit (0: at
    // `scale`): strokes are cut alike at every resolution, so that their
    // joins, which follow the chords' directions (a miter's tip moves far
    // with them), lie where the visible bounds found them.
    double chordScale = 0;
};

// Strokes are cut as finely as at 64 × 72 dpi at every resolution: their
// chords stay within a thousandth of a unit of the curve, a fraction of a
// pixel up to some 500 pixels a unit.
constexpr double kStrokeChordScale = 64.0;

constexpr double kCoordinateLimit = double{1 << 21};

struct OutlinePoint {
    double x;
    double y;
};

struct Polyline {
    std::vector<OutlinePoint> points;
    bool closed = false;
};

// One polyline per path: its anchors joined by cubics, each cut into
// ceil(3 √L) chords (1 … 256, L the length in pixels of its control polygon
// at the mapping's chord scale, one chord for a segment whose handles lie on
// its anchors). A closed path's
// polyline ends on its first anchor and is marked closed; an open one is
// left open (a fill closes it with a straight line, a stroke gives it caps).
void appendPath(std::vector<Polyline>& polylines, const PathArt& path, const PixelMapping& mapping);

// The polylines as AGG subpaths, for a fill.
void addPolylines(agg::path_storage& storage, const std::vector<Polyline>& polylines);

// The dash pattern of `style` in pixels, or empty for a solid stroke: a list
// with a negative or non-finite length, of no period, or of more than 32
// lengths is drawn solid; an odd list is repeated once to make it even.
std::vector<double> dashPattern(const StrokeStyle& style, double scale);

// The polygons of the stroke's outline of `centre` (in pixels at `scale`
// pixels per unit), to be filled non-zero: each subpath dashed (the pattern
// restarting at each, its offset taken modulo the period; on a closed
// subpath a dash running through its start is one piece, joined there; drawn
// solid when the pattern would make more than 2^18 dashes), then each piece
// widened by AGG's math_stroke: the width, miter joins falling back to bevels
// past the miter limit, round and bevel joins, butt, round and square caps. A
// closed piece gives two rings, an open one a single polygon round it with
// its caps; a piece of no length of two or more points (a dash of length 0)
// gives its round or square caps alone, facing along x, and nothing for butt
// caps; a path of one anchor gives nothing.
void strokeOutline(const std::vector<Polyline>& centre, const StrokeStyle& style, double scale,
                   agg::path_storage& outline);

// Whether `style` draws a stroke at all: a paint and a finite positive width.
inline bool strokes(const ArtStyle& style) {
    return style.stroke.kind != PaintKind::none && std::isfinite(style.strokeStyle.width) &&
           style.strokeStyle.width > 0;
}

}  // namespace harness
