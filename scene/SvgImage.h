// Images: <image> with a picture in a data: URI or in a file beside the
// scene, placed by x, y, width, height and preserveAspectRatio: a PNG, JPEG
// or GIF as a raster image art, an SVG drawing as its arts (SvgDrawing).
//
// Safety: nothing is fetched from a network, and a file is read only when it
// lies inside the scene file's own folder or below it (after symbolic links
// are resolved); any other reference, and a scene read from no file, is
// skipped with a warning naming it. A picture's pixels count against
// kMaxImagePixels each and kMaxImagePixelsPerScene in all.
#pragma once

#include "SvgWalk.h"

#include <vector>

namespace sorvel::svg {

constexpr std::size_t kMaxImagePixels = std::size_t{1} << 24;
constexpr std::size_t kMaxImagePixelsPerScene = std::size_t{1} << 26;
constexpr std::size_t kMaxImageFileBytes = std::size_t{64} << 20;

// The image's art (grouped with a clip where its picture overflows its
// viewport); nothing for a reference that cannot or may not be read.
void addImage(Walk& walk, const pugi::xml_node& node, const Properties& own, const Context& inner,
              std::vector<ArtHandle>& out, Box& box);

}  // namespace sorvel::svg
