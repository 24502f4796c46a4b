// Text: <text>, <tspan> and <textPath> laid out and shaped into glyph
// outlines, which become the document's compound paths like any shape's, so
// that every later stage (fills, strokes, clips, both pipelines) treats text
// as paths.
#pragma once

#include "SvgWalk.h"

#include <string>
#include <vector>

namespace sorvel::svg {

// Arts of a <text> element, drawn with the properties `own` in the user
// space of `inner`; `box` gets its outlines' bounds there.
bool addText(Walk& walk, const pugi::xml_node& node, const Properties& own, const Context& inner,
             std::vector<ArtHandle>& out, Box& box);

// The outlines of a <text> in its user space, for a clip path: every
// visible span's glyphs and decorations.
std::vector<Subpath> textOutlines(Walk& walk, const pugi::xml_node& node, const Properties& own,
                                  const Context& inner);

// The font shorthand ("italic bold 12px/14px Georgia, serif") as the
// declarations of the properties it sets; none for a value it cannot read.
std::vector<Declaration> fontDeclarations(const std::string& value);

}  // namespace sorvel::svg
