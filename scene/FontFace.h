// The face both font libraries open: a font file's face through FreeType
// (outlines, metrics) and HarfBuzz (shaping), bold and slant made where the
// library asks for them.
#pragma once

#include "Fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <string>
#include <vector>

namespace sorvel::text {

// `text` in lower case.
std::string lowered(const std::string& text);
// Whether a font-family name is one of CSS's generic families.
bool isGeneric(const std::string& family);
// A generic family as one of serif, sans-serif, monospace, cursive, fantasy
// (the ui- and system- names as those); any other name as it is.
std::string genericFamily(const std::string& family);

// The face at `index` of `file`, named `family`; null when it cannot be
// read. `embolden` grows its outlines by a 24th of the em, `slant` shears
// them by x += slant × y.
std::unique_ptr<Face> openFace(FT_Library library, const std::string& file, int index,
                               const std::string& family, bool embolden, double slant);

// A library of the faces of `files` (every face of a collection), matched
// and ranked as fontconfig does those files on a Debian system, for a build
// without fontconfig.
std::unique_ptr<FontLibrary> openFontFiles(const std::vector<std::string>& files);

}  // namespace sorvel::text
