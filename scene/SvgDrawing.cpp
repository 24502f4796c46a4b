/*
 * Reads an SVG document used as a picture through a walk of its own that adds to the outer walk's
 * document. Construction parses the text, surveys it and finds its size; draw then walks the
 * children and wraps them for the caller's placement. Warnings gather in the inner walk, so they
 * are complete only after drawing.
 */
#include "SvgDrawing.h"

#include <cctype>

namespace sorvel::svg {

bool isDrawing(const std::string& bytes) {
    // A UTF-8 byte order mark may come before the white space and the first tag.
    std::size_t k = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (k < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[k]))) ++k;
    // No raster format the reader decodes starts with '<'.
    return k < bytes.size() && bytes[k] == '<';
}

DrawingPicture::DrawingPicture(Walk& outer, const std::string& file, const std::string& text)
    : walk_(file, text, outer.document, &outer) {
    root_ = parseRoot(walk_, text, xml_);
    survey(walk_, root_);
    size_ = rootViewport(walk_, root_);
}

std::vector<ArtHandle> DrawingPicture::draw(const Affine& placement, int depth) {
    Context inner = rootContext(walk_, root_, size_, placement);
    inner.depth = depth;
    inner.listed = false;  // a picture's paths are not the scene's
    std::vector<ArtHandle> arts, out;
    Box box;
    try {
        walkChildren(walk_, root_, inner, arts, box);
        wrap(walk_, root_, inner.properties, inner, arts, box, false, out);
    } catch (...) {
        // Arts finished before the failure are already in the shared document and would otherwise
        // stay there.
        for (ArtHandle art : arts) walk_.document.removeArt(art);
        throw;
    }
    warnRulesLeftOut(walk_);
    return out;
}

std::vector<std::string> DrawingPicture::warnings() const {
    std::vector<std::string> out = walk_.warnings();
    const std::string named = walk_.file + ": ";
    for (std::string& w : out) {
        if (w.compare(0, named.size(), named) == 0) w.erase(0, named.size());
    }
    return out;
}

}  // namespace sorvel::svg
