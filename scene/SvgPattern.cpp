#include "SvgPattern.h"

#include "SvgCascade.h"
#include "SvgTransform.h"
#include "SvgUse.h"

#include <map>
#include <optional>
#include <set>

namespace sorvel::svg {

namespace {

constexpr const char* kInherited[] = {
    "patternUnits", "patternContentUnits", "patternTransform", "x", "y", "width", "height",
    "viewBox",      "preserveAspectRatio"};

// SVG's y-down pattern space to the document's pattern space, y up, and back.
const Affine kFlip{1, 0, 0, -1, 0, 0};

}  // namespace

harness::Paint patternPaint(Walk& walk, const pugi::xml_node& pattern, const Context& inner,
                            const Box& ownBox) {
    // The attributes the chain of hrefs gives, the nearest first, and the
    // first pattern of it with content.
    std::map<std::string, std::string> attributes;
    pugi::xml_node content;
    std::set<const void*> seen;
    for (pugi::xml_node n = pattern;
         n && localName(n) == "pattern" && seen.insert(n.internal_object()).second;
         n = walk.referenced(n, "href")) {
        for (const char* name : kInherited) {
            if (!attributes.count(name) && n.attribute(name)) attributes[name] = n.attribute(name).value();
        }
        if (!content) {
            for (const pugi::xml_node& child : n.children()) {
                if (child.type() == pugi::node_element) {
                    content = n;
                    break;
                }
            }
        }
    }
    if (!content) return {};
    if (walk.drawing.count(content.internal_object())) return {};  // inside its own tile
    auto attribute = [&](const char* name) {
        const auto found = attributes.find(name);
        return found == attributes.end() ? std::string() : trimmed(found->second);
    };
    const bool boxUnits = attribute("patternUnits") != "userSpaceOnUse";
    const bool boxContent = attribute("patternContentUnits") == "objectBoundingBox";
    if ((boxUnits || boxContent) && (ownBox.empty || !(ownBox.width() > 0) || !(ownBox.height() > 0)))
        return {};

    // The tile in the shape's user space under patternTransform: lengths,
    // or fractions of the bounding box.
    auto value = [&](const char* name, Axis axis) {
        const std::string text = attribute(name);
        if (text.empty()) return 0.0;
        try {
            bool fraction = false;
            return boxUnits ? parseLengthOrFraction(text, fraction) : parseLength(text, inner.viewport, axis);
        } catch (const SyntaxError& e) {
            walk.recover(pattern, name, e.what(), "taken as 0");
        }
        return 0.0;
    };
    double x = value("x", Axis::x), y = value("y", Axis::y);
    double width = value("width", Axis::x), height = value("height", Axis::y);
    if (boxUnits) {
        x = ownBox.left + x * ownBox.width(), y = ownBox.top + y * ownBox.height();
        width *= ownBox.width(), height *= ownBox.height();
    }
    if (!(width > 0) || !(height > 0)) return {};
    Affine patternTransform;
    try {
        patternTransform = parseTransform(attribute("patternTransform"));
    } catch (const SyntaxError& e) {
        walk.recover(pattern, "patternTransform", e.what(), "ignored");
    }

    // The content's user space: the tile's viewBox, or the bounding box's
    // units, or the shape's user units, from the tile's corner.
    Context tile;
    tile.viewport = inner.viewport;
    Affine contentToTile;
    std::optional<ViewBox> viewBox;
    if (!attribute("viewBox").empty()) {
        try {
            viewBox = parseViewBox(attribute("viewBox"));
        } catch (const SyntaxError& e) {
            walk.recover(pattern, "viewBox", e.what(), "ignored");
        }
        if (viewBox && !hasArea(*viewBox)) return {};
    }
    if (viewBox) {
        contentToTile = viewBoxMapping(walk, content.attribute("preserveAspectRatio") ? content : pattern,
                                       *viewBox, width, height);
        tile.viewport = {viewBox->width, viewBox->height};
    } else if (boxContent) {
        contentToTile = Affine{ownBox.width(), 0, 0, ownBox.height(), 0, 0};
    }
    tile.ctm = contentToTile.then(Affine{1, 0, 0, 1, x, y}).then(kFlip);
    tile.depth = inner.depth;
    tile.listed = false;
    tile.properties = cascade(walk, content, {});

    std::vector<ArtHandle> arts;
    Box drawn;
    {
        const DrawnThrough through(walk, content);
        walkChildren(walk, content, tile, arts, drawn);
    }
    if (arts.empty()) return {};
    harness::GroupArt group;
    group.children = std::move(arts);
    harness::Paint paint;
    paint.kind = harness::PaintKind::pattern;
    paint.pattern.tile = walk.document.addGroup(std::move(group));
    paint.pattern.left = x;
    paint.pattern.bottom = -(y + height);
    paint.pattern.width = width;
    paint.pattern.height = height;
    paint.pattern.transform = kFlip.then(patternTransform).then(inner.ctm);
    return paint;
}

}  // namespace sorvel::svg
