// References and viewports: <use>, <symbol> and nested <svg>.
#pragma once

#include "SvgWalk.h"

#include <vector>

namespace sorvel::svg {

// Children drawn into a viewport (nested <svg>, or a <symbol> through
// <use>) at x, y of width × height in the user space of `inner`.
void walkViewport(Walk& walk, const pugi::xml_node& node, const Properties& own, Context inner, double x,
                  double y, double width, double height, std::vector<ArtHandle>& out, Box& box);
// The view box onto a viewport as the element's preserveAspectRatio says
// (xMidYMid meet where that is malformed).
Affine viewBoxMapping(Walk& walk, const pugi::xml_node& node, const ViewBox& box, double width,
                      double height);
// What a <use> names, drawn where it says.
void walkUse(Walk& walk, const pugi::xml_node& use, const Properties& own, const Context& inner,
             std::vector<ArtHandle>& out, Box& box);

}  // namespace sorvel::svg
