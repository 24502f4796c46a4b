// SVG files as scenes: the file surveyed once (depth, element count, ids,
// style sheets), then walked from the root, each element drawn into the
// document with its transform, paint, opacity, clip and mask; what is not
// drawn is skipped with one warning per kind.
//
// Per-path profiles come from attributes in the namespace urn:sorvel:scene
// (any prefix bound to it on the root, "sorvel" when none is): falloff-a,
// falloff-b and value, each a number or one entry per anchor separated by
// ';' (an entry is v, or first,second,third). On the root, spread and
// field-only (true or false).
#include "SvgBlending.h"
#include "SvgCascade.h"
#include "SvgClipMask.h"
#include "SvgFilter.h"
#include "SvgImage.h"
#include "SvgShapes.h"
#include "SvgText.h"
#include "SvgTransform.h"
#include "SvgUse.h"
#include "SvgWalk.h"

#include <cstring>
#include <optional>

namespace sorvel {

namespace svg {

namespace {

// Matched by value against the namespace declarations on the root, so the prefix a file chooses
// for it does not matter.
constexpr const char* kNamespace = "urn:sorvel:scene";

// Elements that define what others refer to, or say nothing drawn: read
// through references only, or not at all.
const std::set<std::string> kDefinitions = {
    "defs",           "clipPath",       "mask",
    "linearGradient", "radialGradient", "pattern",
    "marker",         "symbol",         "filter",
    "style",          "title",          "desc",
    "metadata",       "script",         "font",
    "font-face",      "view",           "cursor",
    "color-profile",  "animate",        "animateTransform",
    "animateMotion",  "animateColor",   "set",
    "stop",
};

// Elements skipped, by kind, and the one warning of each kind.
struct Skipped {
    const char* element;
    const char* kind;
    const char* warning;
};
// Both media elements share one kind and one text, since walk.warn is keyed by kind: a file with a
// <video> and an <audio> is meant to give a single line.
constexpr Skipped kSkipped[] = {
    {"foreignObject", "foreign content", "<foreignObject> skipped: foreign content is not drawn"},
    {"video", "media", "<video> and <audio> skipped: media are not drawn"},
    {"audio", "media", "<video> and <audio> skipped: media are not drawn"},
};

// The kinds walkElement hands to addShape. A name added here also needs its branch in geometry,
// whose last branch takes whatever is left as a list of points.
const std::set<std::string> kShapes = {"path", "rect", "circle", "ellipse", "line", "polyline", "polygon"};

// Has to run before elements are walked, because the prefix settled here is also what the profiles
// of each path are looked up with. The prefix loop finishes before the first lookup, as attributes
// may stand ahead of the declaration that binds their prefix.
void readRootSettings(Walk& walk, const pugi::xml_node& root) {
    for (const pugi::xml_attribute& a : root.attributes()) {
        const std::string name = a.name();
        if (name.rfind("xmlns:", 0) == 0 && std::string(a.value()) == kNamespace) {
            // Dropping the six characters of "xmlns:" turns xmlns:s into "s:", so the settings are
            // then read as s:spread and so on. When several prefixes are bound to the namespace,
            // the last one holds.
            walk.prefix = name.substr(6) + ":";
        }
    }
    Scene& scene = walk.scene;
    if (const pugi::xml_attribute a = root.attribute((walk.prefix + "spread").c_str())) {
        scene.spreadPathValue = a.as_bool();
    }
    if (const pugi::xml_attribute a = root.attribute((walk.prefix + "field-only").c_str())) {
        scene.falloffFieldOnly = a.as_bool();
    }
    // Runs parallel to names below: the same index must mean the same quantity in both.
    Quantity* quantities[] = {&scene.falloffA, &scene.falloffB, &scene.pathValue};
    const char* names[] = {"falloff-a", "falloff-b", "value"};
    for (int k = 0; k < 3; ++k) {
        // With an anchor count of 0, quantity refuses a list of entries, so the root can give one
        // value for the whole scene but none per anchor.
        if (const pugi::xml_attribute a = root.attribute((walk.prefix + names[k]).c_str())) {
            *quantities[k] = quantity(walk, root, a, 0);
        }
    }
}

}  // namespace

// Section - The file as a whole
// =============================

pugi::xml_node parseRoot(Walk& walk, const std::string& text, pugi::xml_document& xml) {
    // The returned root is a handle into xml, not a copy, so the caller's document must outlive
    // every node taken from it. The doctype is kept as a node of its own; document_element passes
    // over it.
    const pugi::xml_parse_result parsed =
        xml.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_doctype);
    if (!parsed) {
        // The parser reports how far into the buffer it stopped, which means little to a reader of
        // the message, so it is turned into a line.
        const std::size_t line = walk.lines.lineOf(static_cast<std::size_t>(parsed.offset));
        throw SceneError(walk.file + ": line " + std::to_string(line) +
                         ": not well-formed XML: " + parsed.description());
    }
    const pugi::xml_node root = xml.document_element();
    if (localName(root) != "svg") {
        throw SceneError(walk.file + ": not an SVG file: the root element is <" + std::string(root.name()) +
                         ">, expected <svg>");
    }
    return root;
}

// One pass before anything is drawn, so that a reference may point forward to an id and a style
// sheet may follow the elements it styles. It also puts a bound on depth and element count before
// the recursive walk begins.
void survey(Walk& walk, const pugi::xml_node& root) {
    struct Survey : pugi::xml_tree_walker {
        Walk& walk;
        // Starts at 1 for the root, which traverse does not visit itself.
        std::size_t elements = 1;
        pugi::xml_node tooDeep, tooMany;
        explicit Survey(Walk& w) : walk(w) {}
        bool for_each(pugi::xml_node& node) override {
            if (node.type() != pugi::node_element) return true;
            // The walker's depth is 0 for children of the root, which are the second level. With a
            // limit of 3, a grandchild of the root (depth 1, third level) passes and its child
            // (depth 2) stops the pass.
            if (depth() + 1 >= kMaxDepth) {
                tooDeep = node;
                return false;
            }
            // Counts first and compares after, so a file of exactly kMaxElements elements, root
            // included, is still taken.
            if (++elements > kMaxElements) {
                tooMany = node;
                return false;
            }
            const char* id = node.attribute("id").value();
            if (*id) walk.ids.emplace(id, node);
            if (localName(node) == "style") {
                std::string text;
                // A sheet may be split over several text and CDATA nodes; they are joined first,
                // or a rule cut at the seam would be lost.
                for (const pugi::xml_node& t : node.children()) text += t.value();
                walk.sheet.add(text);
            }
            return true;
        }
    } survey(walk);
    // The root's id is entered by hand for the same reason, and ahead of the others, which keeps
    // the entries in document order.
    if (*root.attribute("id").value()) walk.ids.emplace(root.attribute("id").value(), root);
    // traverse is not a const method, so it is called on a second handle to the same node.
    pugi::xml_node walked = root;
    walked.traverse(survey);
    // Returning false from for_each only ends the traversal; the node it stopped at is kept so the
    // failure can be placed there.
    if (survey.tooDeep) {
        walk.fail(survey.tooDeep, "",
                  "elements nested deeper than " + std::to_string(kMaxDepth) +
                      " levels, more than the reader follows");
    }
    if (survey.tooMany) {
        walk.fail(survey.tooMany, "",
                  "more than " + std::to_string(kMaxElements) + " elements, more than the reader takes");
    }
}

// The size of the canvas and the view box, if a usable one is given. A malformed box is dropped
// with a warning and the file read as if it had none, while a box without area is refused.
RootViewport rootViewport(Walk& walk, const pugi::xml_node& root) {
    RootViewport out;
    if (const pugi::xml_attribute a = root.attribute("viewBox")) {
        try {
            out.viewBox = parseViewBox(a.value());
        } catch (const SyntaxError& e) {
            walk.recover(root, "viewBox", e.what(), "ignored");
        }
        // A box of no area leaves no canvas to map the drawing onto.
        if (out.viewBox && !hasArea(*out.viewBox)) walk.fail(root, "viewBox", noAreaError(a.value()));
    }
    const std::optional<ViewBox>& box = out.viewBox;
    // A malformed width or height is as if not given; one of no size is
    // refused, as a view box of no area is.
    auto side = [&](const char* name, double fromBox, double otherwise) {
        const pugi::xml_attribute a = root.attribute(name);
        const std::string text = a.value();
        // A percentage has no outer viewport to refer to and counts as not given. With viewBox="0
        // 0 200 100", width="50%" gives 200; without a view box it gives 300.
        if (!a || text.find('%') != std::string::npos) return box ? fromBox : otherwise;
        double v = 0;
        try {
            // The viewport is left empty because percentages have already been dealt with above.
            v = parseLength(text, {}, Axis::x);
        } catch (const SyntaxError& e) {
            walk.recover(root, name, e.what(), "ignored");
            return box ? fromBox : otherwise;
        }
        // Written as a negation so that a value that is not a number is refused along with 0 and
        // negative ones.
        if (!(v > 0)) walk.fail(root, name, "expected a length above 0, got '" + text + "'");
        return v;
    };
    // 300 by 150 is the usual CSS size of a replaced element that has none of its own.
    out.width = side("width", box ? box->width : 0, 300);
    out.height = side("height", box ? box->height : 0, 150);
    return out;
}

// The state that the children of the root start from. The root does not go through walkElement, so
// its cascade is made here, from no inherited properties.
Context rootContext(Walk& walk, const pugi::xml_node& root, const RootViewport& size,
                    const Affine& toDocument) {
    Context context;
    context.ctm = toDocument;
    context.viewport = {size.width, size.height};
    if (size.viewBox) {
        // The view box is mapped onto the canvas first and turned into document units after;
        // swapping the two would place the drawing wrongly.
        context.ctm = viewBoxMapping(walk, root, *size.viewBox, size.width, size.height).then(toDocument);
        // Lengths inside refer to the view box, not the canvas: with viewBox="0 0 100 50" and
        // width="400", a child's width of 50% is 50 user units.
        context.viewport = {size.viewBox->width, size.viewBox->height};
    }
    context.properties = cascade(walk, root, {});
    return context;
}

void warnRulesLeftOut(Walk& walk) {
    if (walk.sheet.rulesLeftOut() > 0) {
        walk.warn("selectors",
                  "style rules with selectors other than element, .class and #id are not "
                  "applied (" +
                      std::to_string(walk.sheet.rulesLeftOut()) + " left out)");
    }
}

// Section - Elements
// ==================

void walkChildren(Walk& walk, const pugi::xml_node& parent, const Context& inner, std::vector<ArtHandle>& out,
                  Box& box) {
    // Text between elements is passed over here; an element that draws text reads its own content.
    // Arts are appended in document order, which is the painting order.
    for (const pugi::xml_node& node : parent.children()) {
        if (node.type() == pugi::node_element) walkElement(walk, node, inner, out, box);
    }
}

// A missing or malformed transform leaves the element where its parent's space puts it, rather
// than dropping the element.
Affine localTransform(Walk& walk, const pugi::xml_node& node) {
    const pugi::xml_attribute t = node.attribute("transform");
    if (!t) return {};
    try {
        return parseTransform(t.value());
    } catch (const SyntaxError& e) {
        walk.recover(node, "transform", e.what(), "ignored");
    }
    return {};
}

// Draws one element and what is under it. Its arts are gathered in a list of its own, in painting
// order, so that wrap can treat them as one thing; its box is gathered in its own user space and
// handed to the parent through the local transform.
void walkElement(Walk& walk, const pugi::xml_node& node, const Context& outer, std::vector<ArtHandle>& out,
                 Box& box) {
    const std::string kind = localName(node);
    // Elements of other vocabularies (an editor's own records) say nothing drawn.
    if (std::strchr(node.name(), ':') && std::strncmp(node.name(), "svg:", 4) != 0) return;
    if (kDefinitions.count(kind)) return;
    // A <tspan> or <textPath> outside a <text> draws nothing.
    if (kind == "tspan" || kind == "textPath") return;
    for (const Skipped& s : kSkipped) {
        if (kind == s.element) {
            walk.warn(s.kind, s.warning);
            return;
        }
    }
    // Reached only by elements that may draw: definitions and skipped kinds have returned by now,
    // though survey counted them.
    walk.countElement(node, outer.depth + 1);
    const Affine local = localTransform(walk, node);
    // The element's own transform applies before the outer one: translate(10,0) inside scale(2)
    // takes x = 1 to 11, then to 22.
    Context inner{cascade(walk, node, outer.properties),
                  local.then(outer.ctm),
                  outer.viewport,
                  outer.depth + 1,
                  outer.hidden,
                  outer.listed};
    const Properties& own = inner.properties;
    // hidden is only ever switched on from here down, so nothing below can undo it. Hidden
    // elements are still walked, because their boxes count and their listed paths belong to the
    // scene even when unpainted.
    if (property(own, "display") == "none") inner.hidden = true;
    if (number(own, "opacity") <= 0) inner.hidden = true;
    if (clipsAll(walk, own)) inner.hidden = true;

    std::vector<ArtHandle> arts;
    Box ownBox;
    bool folded = false;
    if (kind == "g" || kind == "a") {
        walkChildren(walk, node, inner, arts, ownBox);
    } else if (kind == "svg") {
        // Position and size of a nested <svg> are lengths in the viewport around it; a missing
        // width or height takes the whole of that viewport.
        const Viewport& v = outer.viewport;
        const double x = length(walk, node, "x", v, Axis::x);
        const double y = length(walk, node, "y", v, Axis::y);
        walkViewport(walk, node, own, inner, x, y, length(walk, node, "width", v, Axis::x, v.width),
                     length(walk, node, "height", v, Axis::y, v.height), arts, ownBox);
    } else if (kind == "use") {
        walkUse(walk, node, own, inner, arts, ownBox);
    } else if (kind == "switch") {
        // The first child a renderer without conditions or extensions would pick.
        for (const pugi::xml_node& child : node.children()) {
            // The mere presence of either condition rules a child out, whatever its value.
            if (child.type() != pugi::node_element || localName(child) == "foreignObject" ||
                child.attribute("requiredExtensions") || child.attribute("systemLanguage")) {
                continue;
            }
            walkElement(walk, child, inner, arts, ownBox);
            // Only one child is chosen, even if it turns out to draw nothing.
            break;
        }
    } else if (kind == "image") {
        addImage(walk, node, own, inner, arts, ownBox);
    } else if (kShapes.count(kind)) {
        // The result tells wrap that opacity is already in the paint and must not be applied a
        // second time.
        folded = addShape(walk, node, kind, own, inner, arts, ownBox);
    } else if (kind == "text") {
        folded = addText(walk, node, own, inner, arts, ownBox);
    } else {
        walk.warn("<" + kind + ">", "<" + kind + "> skipped: not an element the reader draws");
        return;
    }
    // Added even when hidden, and without regard to the clip or mask.
    box.add(ownBox, local);
    if (!inner.hidden) wrap(walk, node, own, inner, arts, ownBox, folded, out);
}

// Hands an element's arts on to its parent's list, as they are or as one group. With no arts it
// returns before any clip, mask or filter is built.
void wrap(Walk& walk, const pugi::xml_node& node, const Properties& own, const Context& inner,
          std::vector<ArtHandle>& arts, const Box& ownBox, bool opacityFolded, std::vector<ArtHandle>& out) {
    if (arts.empty()) return;
    harness::GroupArt group;
    group.opacity = number(own, "opacity");
    if (opacityFolded) group.opacity = 1;
    group.clip = clipArt(walk, node, own, inner, ownBox);
    group.mask = maskArt(walk, node, own, inner, ownBox);
    group.blend = blendMode(trimmed(property(own, "mix-blend-mode")));
    group.isolated = trimmed(property(own, "isolation")) == "isolate";
    // The filter is given the arts, so this must come before they are moved into the group.
    group.filter = filterOf(walk, node, own, inner, ownBox, arts);
    // A group that would change nothing is left out, and the arts join the parent's list directly.
    if (group.opacity >= 1 && !group.clip && !group.mask && group.blend == harness::BlendMode::normal &&
        !group.isolated && !group.filter) {
        out.insert(out.end(), arts.begin(), arts.end());
        return;
    }
    group.children = std::move(arts);
    out.push_back(walk.document.addGroup(std::move(group)));
}

}  // namespace svg

// The order of steps matters: the survey supplies ids and sheets, the root settings the prefix,
// and both must be there before the first element is walked.
Scene readSvgScene(const std::string& file, const std::string& text, harness::Document& document) {
    using namespace svg;
    // Checked before parsing, so an oversized file costs no tree.
    if (text.size() > kMaxSceneBytes) {
        throw SceneError(file + ": " + std::to_string(text.size()) + " bytes, more than a scene may hold (" +
                         std::to_string(kMaxSceneBytes) + ")");
    }
    Walk walk(file, text, document);
    pugi::xml_document xml;
    const pugi::xml_node root = parseRoot(walk, text, xml);
    walk.scene.file = file;
    survey(walk, root);
    readRootSettings(walk, root);
    // The canvas: from (0, 0) to (width, height) in document units, the
    // view box mapped onto it, then y turned up.
    const RootViewport size = rootViewport(walk, root);
    walk.scene.canvas = GridBounds{0, static_cast<float>(size.height), static_cast<float>(size.width), 0};
    // Maps y to height - y: on a canvas 100 high, SVG's y = 30 becomes 70, and its top edge, y =
    // 0, becomes 100.
    const Context inner = rootContext(walk, root, size, Affine{1, 0, 0, -1, 0, size.height});
    std::vector<ArtHandle> arts;
    Box box;
    walkChildren(walk, root, inner, arts, box);
    // The root's own opacity, clip, mask and filter go on here, around everything drawn. Nothing
    // has been folded into a paint at this level.
    wrap(walk, root, inner.properties, inner, arts, box, false, walk.scene.artwork);
    warnRulesLeftOut(walk);
    // Taken last, or the warning about selectors just above would be missing from the scene.
    walk.scene.warnings = walk.warnings();
    // The scene is a member of walk, so without the explicit move it would be copied.
    return std::move(walk.scene);
}

}  // namespace sorvel
