// SVG drawings as pictures: an <image> whose data: URI or file holds an SVG
// document. The drawing is read by a walk of its own into the same document
// and shown as a picture of its own size (its width and height, or its view
// box's), placed as a raster picture is and cut to its own box and to the
// image's viewport; nothing of the scene's styles reaches it.
//
// Its walk spends the scene's limits, so a drawing shown many times costs no
// more than the scene may. Its own pictures come from data: URIs only, up to
// kMaxDrawingDepth deep: it reads no file, so a drawing that shows itself is
// drawn once. Whatever fails inside it is a warning of the scene, never a
// refused scene.
#pragma once

#include "SvgWalk.h"

#include <pugixml.hpp>

#include <string>
#include <vector>

namespace sorvel::svg {

constexpr int kMaxDrawingDepth = 8;  // pictures inside pictures
constexpr std::size_t kMaxDrawingBytesPerScene = std::size_t{64} << 20;

// Whether picture bytes are an SVG document rather than a raster image.
bool isDrawing(const std::string& bytes);

class DrawingPicture {
public:
    // Parses and surveys `text`; `file` names it in messages. Throws
    // SceneError for a drawing that cannot be read.
    DrawingPicture(Walk& outer, const std::string& file, const std::string& text);

    double width() const { return size_.width; }
    double height() const { return size_.height; }

    // The drawing's arts in paint order, its box (0, 0, width, height) mapped
    // by `placement`, drawn `depth` elements deep. Throws SceneError; what it
    // added to the document is then removed.
    std::vector<ArtHandle> draw(const Affine& placement, int depth);
    // Its warnings, each without the file name that the outer walk adds.
    std::vector<std::string> warnings() const;

private:
    pugi::xml_document xml_;
    Walk walk_;
    pugi::xml_node root_;
    RootViewport size_;
};

}  // namespace sorvel::svg
