// Markers: the <marker> that marker-start, marker-mid and marker-end (or
// marker, for all three) name, drawn at the vertices of a path, line,
// polyline or polygon: turned as orient says (auto, auto-start-reverse or an
// angle), sized by markerUnits, viewBox, markerWidth and markerHeight, its
// refX, refY on the vertex, cut to its viewport unless its overflow shows.
#pragma once

#include "SvgWalk.h"

#include <vector>

namespace sorvel::svg {

// Whether an element of `kind` with properties `own` names markers.
bool hasMarkers(const std::string& kind, const Properties& own);

// The markers of a shape whose outline in its user space is `subpaths`,
// their arts in `out` in drawing order: every start marker, mid marker, end marker.
void addMarkers(Walk& walk, const std::string& kind, const Properties& own, const Context& inner,
                const std::vector<Subpath>& subpaths, std::vector<ArtHandle>& out);

}  // namespace sorvel::svg
