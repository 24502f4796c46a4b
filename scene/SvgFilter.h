// Filters: the <filter> an element's filter property names, read into the
// document's filter of the element's group: its region (filterUnits, x, y,
// width, height), its primitives (feGaussianBlur, feOffset, feFlood,
// feComposite, feMerge, feBlend, feColorMatrix, feComponentTransfer,
// feDropShadow, feMorphology, feTurbulence) with their subregions and
// primitiveUnits, in, in2 and result, and color-interpolation-filters. A
// filter with any other primitive is not applied (the element is drawn
// without it), warned once per kind of primitive.
#pragma once

#include "SvgWalk.h"

#include <array>
#include <optional>
#include <vector>

namespace sorvel::svg {

// The filter of an element of properties `own`, its user space that of
// `inner`, its geometry's bounds `ownBox`, drawn as `arts`; none when it
// names none, or one that cannot be applied. Filter functions are read by
// SvgFilterFunctions.
std::optional<harness::Filter> filterOf(Walk& walk, const pugi::xml_node& node, const Properties& own,
                                        const Context& inner, const Box& ownBox,
                                        const std::vector<ArtHandle>& arts);

// feColorMatrix's matrices of type saturate and hueRotate.
std::array<double, 20> saturateMatrix(double s);
std::array<double, 20> hueRotateMatrix(double degrees);

}  // namespace sorvel::svg
