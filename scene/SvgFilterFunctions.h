// CSS filter functions in the filter property (attribute or style): blur(),
// drop-shadow(), brightness(), contrast(), grayscale(), hue-rotate(),
// invert(), opacity(), saturate(), sepia(), and lists of them applied in
// order, each made of the primitives a <filter> holds (blur, drop shadow,
// colour matrix, component transfer), on linear light whatever
// color-interpolation-filters says, as the reference renderer computes them.
//
// The filter region is every pixel the element's arts cover, widened by what
// the blurs (three deviations) and shadows (their offset too) spread.
#pragma once

#include "SvgWalk.h"

#include <optional>
#include <string>
#include <vector>

namespace sorvel::svg {

// Whether `text` is a list of filter functions rather than a reference.
bool isFilterFunctionList(const std::string& text);

// The filter `text` says for the element's `arts`; none for a malformed
// list (warned as a malformed value) or arts that cover nothing.
std::optional<harness::Filter> filterOfFunctions(Walk& walk, const pugi::xml_node& node,
                                                 const std::string& text, const Properties& own,
                                                 const Context& inner, const std::vector<ArtHandle>& arts);

}  // namespace sorvel::svg
