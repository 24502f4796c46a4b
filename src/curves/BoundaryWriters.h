// Boundary writers: paths drawn into a PlacedGrid as fixed cells before a solve.
// Every cubic segment is stepped into chords (CubicStepper.h); along a chord a
// one-sided boundary fixes one cell on every grid line crossed, a two-sided one
// the two cells that straddle the chord, side A on the left of travel (toward
// the normal (-dy, dx)) and side B on the right.
//
// Path coordinates are grid coordinates: the centre of the cell in column c,
// row r lies at the integer point (c, r). A value v is stored as v * ValueOne,
// truncated toward zero, and the cell's fixed bit set; a cell written twice
// keeps the later value. None of these returns a result: a failure raises
// 'CANT', and the cells written before it stay written.
//
// A cell outside the grid's columns or rows raises 'CANT'. So does a
// coordinate or value that is not finite: at the start of a chord, and for a
// segment before it writes anything. Every value is stored clamped to
// [0, ValueOne]: a chord extended past an end extrapolates its value, and the
// steps after a solve read cells as unsigned fractions, where a value a
// little below 0 would turn into a bright pixel and one above 1.0 wrap.
#pragma once

#include "curves/CubicStepper.h"
#include "host/HostRecords.h"
#include <sorvel/SorvelSuite.h>
#include "solver/ValueGrid.h"

#include <cstdint>

// Chords, from (x0, y0) to (x1, y1). The value runs from value0 at the start to
// value1 at the end, extended along the chord's line where a line visited lies
// beyond an end.
void writeChordOneSided(PlacedGrid& grid, float x0, float x1, float y0, float y1, float value0, float value1);
void writeChordTwoSided(PlacedGrid& grid, float x0, float x1, float y0, float y1, float a0, float a1,
                        float b0, float b1);

// Segments: x and y cubics and the value cubics, or constants, stepped together
// at the segment's level. A value cubic that alone would need a level past 12
// (controls millions of times outside [0, 1]) raises 'CANT' before anything is
// written.
void writeSegmentOneSided(PlacedGrid& grid, const CubicControls& x, const CubicControls& y,
                          const CubicControls& v);
void writeSegmentOneSidedConstant(PlacedGrid& grid, const CubicControls& x, const CubicControls& y,
                                  float value);
void writeSegmentTwoSided(PlacedGrid& grid, const CubicControls& x, const CubicControls& y,
                          const CubicControls& a, const CubicControls& b);
void writeSegmentTwoSidedConstants(PlacedGrid& grid, const CubicControls& x, const CubicControls& y,
                                   float valueA, float valueB);

// Paths of `count` anchors: the segments from anchor i-1 to i in order, then,
// when `closed` is non-zero, the closing segment from the last anchor to
// anchor 0. A count below 1 raises 'CANT' before anything is written.
//
// Profiles hold one entry per anchor. Along a path the value at an anchor is
// its `second` and the control value before it its `first`; the control value
// after it is its `second` again. Only the path's very first point takes the
// `third` of anchor 0.
void writePathOneSidedConstant(PlacedGrid& grid, const PathSegment* segments, float value, int32_t count,
                               int32_t closed);
void writePathOneSidedProfile(PlacedGrid& grid, const PathSegment* segments, const AnchorValues* profile,
                              int32_t count, int32_t closed);
// Either profile may be null: that side then takes its constant at every anchor.
void writePathTwoSidedProfiles(PlacedGrid& grid, const PathSegment* segments, const AnchorValues* profileA,
                               float valueA, const AnchorValues* profileB, float valueB, int32_t count,
                               int32_t closed);
void writePathTwoSidedConstants(PlacedGrid& grid, const PathSegment* segments, float valueA, float valueB,
                                int32_t count, int32_t closed);
