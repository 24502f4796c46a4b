// SVG transforms: the transform attribute's list as the document's affine
// map, and what such a map does to the reader's geometry and strokes.
#pragma once

#include "Svg.h"

#include <string>

namespace sorvel::svg {

// A transform attribute: matrix, translate, scale, rotate, skewX, skewY in a
// list. Throws SyntaxError.
Affine parseTransform(const std::string& text);
// Every anchor and handle of `subpath` through `affine`.
void transform(Subpath& subpath, const Affine& affine);
// √|det|: how much `affine` scales lengths on average, the factor applied to
// stroke widths and dashes.
double meanScale(const Affine& affine);

}  // namespace sorvel::svg
