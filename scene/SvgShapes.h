// Shapes: their geometry, their path arts and the scene's paths, and the
// per-path profiles of the scene's own attributes.
#pragma once

#include "SvgWalk.h"

#include <string>
#include <vector>

namespace sorvel::svg {

// A length attribute, `otherwise` where it is missing, auto or malformed.
double length(Walk& walk, const pugi::xml_node& node, const char* name, const Viewport& viewport, Axis axis,
              double otherwise = 0);
// The outline of a shape element of `kind` in its user space, its anchors
// counted against the scene's limit.
std::vector<Subpath> geometry(Walk& walk, const pugi::xml_node& node, const std::string& kind,
                              const Viewport& viewport);
// Arts of one shape; true when its opacity went into its paint.
bool addShape(Walk& walk, const pugi::xml_node& node, const std::string& kind, const Properties& own,
              const Context& inner, std::vector<ArtHandle>& out, Box& box);
// Arts of an outline of `node` (its `subpaths` in its user space) painted by
// its properties, with the arts of its `markers` over it (or under it, as
// paint-order says), and its subpaths as paths of the scene; true when its
// opacity went into its paint.
bool addOutline(Walk& walk, const pugi::xml_node& node, std::vector<Subpath> subpaths, const Properties& own,
                const Context& inner, std::vector<ArtHandle>& out, Box& box,
                const std::vector<ArtHandle>& markers = {});
// Path arts of `subpaths` (in document units) under `style`: one path, or a
// compound path of several.
ArtHandle pathArts(Walk& walk, std::vector<Subpath> subpaths, const harness::ArtStyle& style);
// A rectangle of the user space of `ctm` as a path art of the document.
ArtHandle rectangleArt(Walk& walk, double x, double y, double width, double height, const Affine& ctm);
// A profile attribute: one number, or one entry per anchor of `anchors`.
Quantity quantity(Walk& walk, const pugi::xml_node& node, const pugi::xml_attribute& a, std::size_t anchors);

}  // namespace sorvel::svg
