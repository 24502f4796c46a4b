// References and viewports: <use> draws what it names where it says, a
// <symbol> or a nested <svg> maps its view box onto its own viewport and
// cuts what lies outside.
#include "SvgUse.h"

#include "SvgCascade.h"
#include "SvgShapes.h"

namespace sorvel::svg {

void walkViewport(Walk& walk, const pugi::xml_node& node, const Properties& own, Context inner, double x,
                  double y, double width, double height, std::vector<ArtHandle>& out, Box& box) {
    if (!(width > 0) || !(height > 0)) return;  // a viewport of no area draws nothing
    const Affine parentCtm = inner.ctm;
    Affine toViewport{1, 0, 0, 1, x, y};
    inner.viewport = {width, height};
    if (const pugi::xml_attribute a = node.attribute("viewBox")) {
        std::optional<ViewBox> viewBox;
        try {
            viewBox = parseViewBox(a.value());
        } catch (const SyntaxError& e) {
            walk.recover(node, "viewBox", e.what(), "ignored");
        }
        if (viewBox && !hasArea(*viewBox)) walk.fail(node, "viewBox", noAreaError(a.value()));
        if (viewBox) {
            toViewport = viewBoxMapping(walk, node, *viewBox, width, height).then(toViewport);
            inner.viewport = {viewBox->width, viewBox->height};
        }
    }
    inner.ctm = toViewport.then(parentCtm);
    std::vector<ArtHandle> arts;
    Box content;
    walkChildren(walk, node, inner, arts, content);
    box.add(content, toViewport);
    if (arts.empty()) return;
    // What lies outside the viewport is cut away, as overflow: hidden says for
    // every viewport but the root's (the canvas cuts that one).
    if (property(own, "overflow") == "visible" || property(own, "overflow") == "auto") {
        out.insert(out.end(), arts.begin(), arts.end());
        return;
    }
    if (inner.hidden) return;
    harness::GroupArt group;
    group.children = std::move(arts);
    group.clip = rectangleArt(walk, x, y, width, height, parentCtm);
    out.push_back(walk.document.addGroup(std::move(group)));
}

Affine viewBoxMapping(Walk& walk, const pugi::xml_node& node, const ViewBox& box, double width,
                      double height) {
    const char* aspect = node.attribute("preserveAspectRatio").value();
    try {
        return viewBoxTransform(box, aspect, width, height);
    } catch (const SyntaxError& e) {
        walk.recover(node, "preserveAspectRatio", e.what(), "ignored");
    }
    return viewBoxTransform(box, "", width, height);
}

void walkUse(Walk& walk, const pugi::xml_node& use, const Properties& own, const Context& inner,
             std::vector<ArtHandle>& out, Box& box) {
    const pugi::xml_node target = walk.referenced(use, "href");
    if (!target) {
        walk.warn("references", "a <use> whose reference is missing is skipped");
        return;
    }
    // A cycle draws what is being drawn again: the target is, or holds, this
    // <use> or an element drawn through a reference now (a <use>, a clip
    // path, a mask). Being inside such an element is no cycle by itself.
    auto holds = [&](pugi::xml_node node) {
        for (; node; node = node.parent()) {
            if (node == target) return true;
        }
        return false;
    };
    const std::string named = "refers to '#" + std::string(target.attribute("id").value()) + "', which ";
    if (holds(use)) walk.fail(use, "href", named + "holds this <use>: a cycle of references");
    for (const void* drawn : walk.drawing) {
        if (holds(pugi::xml_node(static_cast<pugi::xml_node_struct*>(const_cast<void*>(drawn))))) {
            walk.fail(use, "href", named + "holds what is being drawn: a cycle of references");
        }
    }
    const DrawnThrough through(walk, use);
    const double x = length(walk, use, "x", inner.viewport, Axis::x);
    const double y = length(walk, use, "y", inner.viewport, Axis::y);
    const std::string kind = localName(target);
    Context shifted = inner;
    if (kind == "symbol" || kind == "svg") {
        const Viewport& v = inner.viewport;
        const Properties targetOwn = cascade(walk, target, own);
        Context symbol = inner;
        symbol.properties = targetOwn;
        // The <use>'s width and height, where it has them, size the viewport.
        auto side = [&](const char* name, Axis axis, double otherwise) {
            if (use.attribute(name)) return length(walk, use, name, v, axis);
            return length(walk, target, name, v, axis, otherwise);
        };
        const double ox = kind == "svg" ? length(walk, target, "x", v, Axis::x) : 0;
        const double oy = kind == "svg" ? length(walk, target, "y", v, Axis::y) : 0;
        walkViewport(walk, target, targetOwn, symbol, x + ox, y + oy, side("width", Axis::x, v.width),
                     side("height", Axis::y, v.height), out, box);
    } else {
        const Affine shift{1, 0, 0, 1, x, y};
        shifted.ctm = shift.then(inner.ctm);
        Box content;
        walkElement(walk, target, shifted, out, content);
        box.add(content, shift);
    }
}

}  // namespace sorvel::svg
