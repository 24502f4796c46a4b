// Colours as SVG writes them: a name, #rgb, #rrggbb, rgb(r, g, b) with
// integers or percentages.
#pragma once

#include "document/Document.h"

#include <optional>
#include <string>

namespace sorvel {

// The colour, or nullopt when the text is none of the forms (or is "none").
std::optional<harness::Rgb> parseColour(const std::string& text);

}  // namespace sorvel
