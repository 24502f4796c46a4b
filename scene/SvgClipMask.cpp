// Clip paths and masks: a <clipPath>'s shapes become the clip of a group,
// each under its clip-rule; a <mask>'s content, cut to the mask's region,
// becomes the luminance mask of a group. Both in document units, placed by
// the user space of the element they apply to (or its bounding box, as
// their units say).
#include "SvgClipMask.h"

#include "SvgCascade.h"
#include "SvgShapes.h"
#include "SvgText.h"
#include "SvgTransform.h"

#include <cstring>

namespace sorvel::svg {

namespace {

bool drawable(const std::string& kind) {
    static const std::set<std::string> kinds = {"path",     "rect",    "circle", "ellipse", "line",
                                                "polyline", "polygon", "use",    "g",       "svg",
                                                "switch",   "a",       "text"};
    return kinds.count(kind) > 0;
}

}  // namespace

bool clipsAll(const Walk& walk, const Properties& own) {
    for (const char* name : {"clip-path", "mask"}) {
        const pugi::xml_node target = walk.target(property(own, name));
        if (!target) continue;
        const std::string kind = localName(target);
        if (kind != (std::strcmp(name, "mask") == 0 ? "mask" : "clipPath")) continue;
        bool any = false;
        for (const pugi::xml_node& child : target.children()) {
            any = any || (child.type() == pugi::node_element && drawable(localName(child)));
        }
        if (!any) return true;
    }
    return false;
}

ArtHandle clipArt(Walk& walk, const pugi::xml_node& node, const Properties& own, const Context& inner,
                  const Box& ownBox) {
    const std::string text = property(own, "clip-path");
    if (text.empty() || text == "none") return nullptr;
    const pugi::xml_node clip = walk.target(text);
    if (!clip || localName(clip) != "clipPath") {
        walk.warn("clip references", "a clip-path that refers to no <clipPath> is not applied");
        return nullptr;
    }
    if (walk.drawing.count(clip.internal_object())) {
        walk.fail(node, "clip-path",
                  "refers to '#" + std::string(clip.attribute("id").value()) +
                      "', which is being drawn: a cycle of references");
    }
    const DrawnThrough through(walk, clip);
    Affine space = localTransform(walk, clip);
    if (std::string(clip.attribute("clipPathUnits").value()) == "objectBoundingBox") {
        space = Affine{ownBox.width(), 0, 0, ownBox.height(), ownBox.left, ownBox.top}.then(space);
    }
    space = space.then(inner.ctm);
    const Properties clipOwn = cascade(walk, clip, {});
    std::vector<ArtHandle> arts;
    for (const pugi::xml_node& child : clip.children()) {
        if (child.type() != pugi::node_element) continue;
        pugi::xml_node shape = child;
        Affine childSpace = localTransform(walk, child).then(space);
        Properties childOwn = cascade(walk, child, clipOwn);
        if (localName(child) == "use") {
            // A <use> in a clip path may point at a shape only.
            shape = walk.referenced(child, "href");
            if (!shape) continue;
            const Affine shift{1,
                               0,
                               0,
                               1,
                               length(walk, child, "x", inner.viewport, Axis::x),
                               length(walk, child, "y", inner.viewport, Axis::y)};
            childSpace = localTransform(walk, shape).then(shift).then(childSpace);
            childOwn = cascade(walk, shape, childOwn);
        }
        const std::string kind = localName(shape);
        if (kind != "text" && kind != "path" && kind != "rect" && kind != "circle" && kind != "ellipse" &&
            kind != "line" && kind != "polyline" && kind != "polygon") {
            continue;
        }
        const std::string visibility = property(childOwn, "visibility");
        if (property(childOwn, "display") == "none" || visibility == "hidden" || visibility == "collapse") {
            continue;
        }
        std::vector<Subpath> subpaths;
        if (kind == "text") {
            Context textContext = inner;
            textContext.properties = childOwn;
            subpaths = textOutlines(walk, shape, childOwn, textContext);
        } else {
            subpaths = geometry(walk, shape, kind, inner.viewport);
        }
        if (subpaths.empty()) continue;
        for (Subpath& s : subpaths) transform(s, childSpace);
        harness::ArtStyle style = harness::ArtStyle::filled({});
        style.fillRule = property(childOwn, "clip-rule") == "evenodd" ? harness::FillRule::evenOdd
                                                                      : harness::FillRule::nonZero;
        arts.push_back(pathArts(walk, std::move(subpaths), style));
    }
    // A clip path clipped in turn (by its own clip-path, in the same user
    // space) is the group of its shapes under that clip.
    const ArtHandle nested = arts.empty() ? nullptr : clipArt(walk, clip, clipOwn, inner, ownBox);
    // A clip of nothing leaves nothing: an empty rectangle.
    if (arts.empty()) return rectangleArt(walk, 0, 0, 0, 0, inner.ctm);
    if (arts.size() == 1 && !nested) return arts[0];
    harness::GroupArt group;
    group.children = std::move(arts);
    group.clip = nested;
    return walk.document.addGroup(std::move(group));
}

ArtHandle maskArt(Walk& walk, const pugi::xml_node& node, const Properties& own, const Context& inner,
                  const Box& ownBox) {
    const std::string text = property(own, "mask");
    if (text.empty() || text == "none") return nullptr;
    const pugi::xml_node mask = walk.target(text);
    if (!mask || localName(mask) != "mask") {
        walk.warn("mask references", "a mask that refers to no <mask> is not applied");
        return nullptr;
    }
    if (walk.drawing.count(mask.internal_object())) {
        walk.fail(node, "mask",
                  "refers to '#" + std::string(mask.attribute("id").value()) +
                      "', which is being drawn: a cycle of references");
    }
    // The region: by default the bounding box grown by a tenth on every side.
    const bool regionInBox = std::string(mask.attribute("maskUnits").value()) != "userSpaceOnUse";
    double region[4];
    const char* names[] = {"x", "y", "width", "height"};
    const char* defaults[] = {"-10%", "-10%", "120%", "120%"};
    const Axis axes[] = {Axis::x, Axis::y, Axis::x, Axis::y};
    for (int k = 0; k < 4; ++k) {
        const pugi::xml_attribute a = mask.attribute(names[k]);
        auto place = [&](const std::string& value) {
            if (regionInBox) {
                bool fraction = false;
                const double v = parseLengthOrFraction(value, fraction);
                const double size = k % 2 == 0 ? ownBox.width() : ownBox.height();
                return (k < 2 ? (k == 0 ? ownBox.left : ownBox.top) : 0) + v * size;
            }
            return parseLength(value, inner.viewport, axes[k]);
        };
        try {
            region[k] = place(a ? a.value() : defaults[k]);
        } catch (const SyntaxError& e) {
            walk.recover(mask, names[k], e.what(), "ignored");
            region[k] = place(defaults[k]);
        }
    }
    const ArtHandle clip = rectangleArt(walk, region[0], region[1], region[2], region[3], inner.ctm);
    if (regionInBox && ownBox.empty) return clip;  // black: nothing shows
    const DrawnThrough through(walk, mask);
    Context content = inner;
    content.properties = cascade(walk, mask, {});
    content.listed = false;
    content.hidden = false;
    if (std::string(mask.attribute("maskContentUnits").value()) == "objectBoundingBox") {
        content.ctm = Affine{ownBox.width(), 0, 0, ownBox.height(), ownBox.left, ownBox.top}.then(inner.ctm);
    }
    std::vector<ArtHandle> arts;
    Box box;
    walkChildren(walk, mask, content, arts, box);
    if (arts.empty()) return clip;
    harness::GroupArt group;
    group.children = std::move(arts);
    group.clip = clip;
    return walk.document.addGroup(std::move(group));
}

}  // namespace sorvel::svg
