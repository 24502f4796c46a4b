// Scenes for the pipelines end to end, sized so that their raster is about
// side x side pixels: curves for path diffusion, filled shapes for art
// diffusion at a resolution of 1.
#pragma once

#include "document/Document.h"

#include <sorvel/SorvelSuite.h>

#include <vector>

// Curves crossing the square, for falloffs of 8 and 24 units on their two
// sides: the grid covers the square, the margin of 1.2 x 24 included.
std::vector<ArtHandle> crossingCurves(harness::Document& document, float side);
// Those falloffs, a path value of 1, spread.
PathProfiles crossingCurvesProfiles();

// A filled ellipse and a star inside the square, padded by 2 units as the
// feather set pads them.
std::vector<ArtHandle> filledShapes(harness::Document& document, float side);
