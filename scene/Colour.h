// Colours as SVG and CSS write them: a name, transparent, #rgb, #rgba,
// #rrggbb, #rrggbbaa, rgb()/rgba() with numbers or percentages, hsl()/hsla().
#pragma once

#include "document/Document.h"

#include <optional>
#include <string>

namespace sorvel {

struct Colour {
    harness::Rgb rgb;
    double alpha = 1;  // 0 … 1
};

// The colour, or nullopt when the text is none of the forms (or is "none").
std::optional<Colour> parseColourWithAlpha(const std::string& text);
// The same without its alpha.
std::optional<harness::Rgb> parseColour(const std::string& text);

}  // namespace sorvel
