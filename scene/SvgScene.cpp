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
#include "SvgReader.h"


#include <cmath>
#include <cstring>

namespace sorvel {

namespace svg {

namespace {

constexpr const char* kNamespace = "urn:sorvel:scene";

// Elements that define what others refer to, or say nothing drawn: read
// through references only, or not at all.
const std::set<std::string> kDefinitions = {
    "defs",  "clipPath", "mask",   "linearGradient", "radialGradient", "pattern",  "marker",
    "symbol", "filter",  "style",  "title",          "desc",           "metadata", "script",
    "font",  "font-face", "view", "cursor", "color-profile", "animate", "animateTransform",
    "animateMotion", "animateColor", "set", "stop",
};

// Elements skipped, by kind, and the one warning of each kind.
struct Skipped {
    const char* element;
    const char* kind;
    const char* warning;
};
constexpr Skipped kSkipped[] = {
    {"text", "text", "<text> skipped: text is not drawn"},
    {"image", "images", "<image> skipped: images are not drawn"},
    {"foreignObject", "foreign content", "<foreignObject> skipped: foreign content is not drawn"},
    {"video", "media", "<video> and <audio> skipped: media are not drawn"},
    {"audio", "media", "<video> and <audio> skipped: media are not drawn"},
};

const std::set<std::string> kShapes = {"path", "rect", "circle", "ellipse", "line", "polyline",
                                       "polygon"};

}  // namespace

void Box::add(double x, double y) {
    if (empty) {
        left = right = x, top = bottom = y, empty = false;
        return;
    }
    left = std::fmin(left, x), right = std::fmax(right, x);
    top = std::fmin(top, y), bottom = std::fmax(bottom, y);
}

void Box::add(const Box& other, const Affine& through) {
    if (other.empty) return;
    for (double x : {other.left, other.right}) {
        for (double y : {other.top, other.bottom}) {
            add(through.a * x + through.c * y + through.e, through.b * x + through.d * y + through.f);
        }
    }
}

SvgReader::SvgReader(const std::string& file, const std::string& text, harness::Document& document)
    : file_(file), text_(text), document_(document), lines_(text) {}

// Section - Messages
// ==================

std::string SvgReader::localName(const pugi::xml_node& node) {
    const char* colon = std::strchr(node.name(), ':');
    return colon ? colon + 1 : node.name();
}

std::string SvgReader::where(const pugi::xml_node& node) const {
    return "line " + std::to_string(lines_.lineOf(static_cast<std::size_t>(node.offset_debug()))) +
           " <" + node.name() + ">";
}

void SvgReader::fail(const pugi::xml_node& node, const std::string& attribute,
                     const std::string& what) const {
    throw SceneError(file_ + ": " + where(node) + (attribute.empty() ? "" : " " + attribute) + ": " +
                     what);
}

void SvgReader::recover(const pugi::xml_node& node, const std::string& attribute, const std::string& what,
                        const std::string& outcome) {
    Warning& w = warned_["malformed " + attribute];
    if (w.text.empty()) w.text = where(node) + " " + attribute + ": " + what + "; " + outcome;
    // An element drawn again through <use> is the same place.
    const std::ptrdiff_t place = node.offset_debug();
    if (w.places.size() < kPlacesCounted) {
        w.places.insert(place);
    } else if (!w.places.count(place)) {
        w.pastCount = true;
    }
}

// Section - The file as a whole
// =============================

Scene SvgReader::read() {
    if (text_.size() > kMaxSceneBytes) {
        throw SceneError(file_ + ": " + std::to_string(text_.size()) + " bytes, more than a scene may hold (" +
                         std::to_string(kMaxSceneBytes) + ")");
    }
    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        document.load_buffer(text_.data(), text_.size(), pugi::parse_default | pugi::parse_doctype);
    if (!parsed) {
        throw SceneError(file_ + ": line " +
                         std::to_string(lines_.lineOf(static_cast<std::size_t>(parsed.offset))) +
                         ": not well-formed XML: " + parsed.description());
    }
    const pugi::xml_node root = document.document_element();
    if (localName(root) != "svg") {
        throw SceneError(file_ + ": not an SVG file: the root element is <" + std::string(root.name()) +
                         ">, expected <svg>");
    }
    scene_.file = file_;
    survey(root);
    readRootSettings(root);
    const Context inner = rootContext(root);
    std::vector<ArtHandle> arts;
    Box box;
    walkChildren(root, inner, arts, box);
    wrap(root, inner.properties, inner, arts, box, false, scene_.artwork);
    if (sheet_.rulesLeftOut() > 0) {
        warn("selectors", "style rules with selectors other than element, .class and #id are not "
                          "applied (" + std::to_string(sheet_.rulesLeftOut()) + " left out)");
    }
    for (const auto& [kind, w] : warned_) {
        const std::string more = w.places.size() > 1 ? " (and " + std::string(w.pastCount ? "more than " : "") +
                                                           std::to_string(w.places.size() - 1) + " more)"
                                                     : "";
        scene_.warnings.push_back(file_ + ": " + w.text + more);
    }
    return std::move(scene_);
}

// One pass over every element, without recursion: the depth and the count
// refused past their limits before anything is drawn, the ids found, the
// style sheets read.
void SvgReader::survey(const pugi::xml_node& root) {
    struct Survey : pugi::xml_tree_walker {
        SvgReader& reader;
        std::size_t elements = 1;
        pugi::xml_node tooDeep, tooMany;
        explicit Survey(SvgReader& r) : reader(r) {}
        bool for_each(pugi::xml_node& node) override {
            if (node.type() != pugi::node_element) return true;
            if (depth() + 1 >= kMaxDepth) {
                tooDeep = node;
                return false;
            }
            if (++elements > kMaxElements) {
                tooMany = node;
                return false;
            }
            const char* id = node.attribute("id").value();
            if (*id) reader.ids_.emplace(id, node);
            if (localName(node) == "style") {
                std::string text;
                for (const pugi::xml_node& t : node.children()) text += t.value();
                reader.sheet_.add(text);
            }
            return true;
        }
    } survey(*this);
    if (*root.attribute("id").value()) ids_.emplace(root.attribute("id").value(), root);
    pugi::xml_node walked = root;
    walked.traverse(survey);
    if (survey.tooDeep) {
        fail(survey.tooDeep, "", "elements nested deeper than " + std::to_string(kMaxDepth) +
                                     " levels, more than the reader follows");
    }
    if (survey.tooMany) {
        fail(survey.tooMany, "", "more than " + std::to_string(kMaxElements) +
                                     " elements, more than the reader takes");
    }
}

void SvgReader::readRootSettings(const pugi::xml_node& root) {
    for (const pugi::xml_attribute& a : root.attributes()) {
        const std::string name = a.name();
        if (name.rfind("xmlns:", 0) == 0 && std::string(a.value()) == kNamespace) {
            prefix_ = name.substr(6) + ":";
        }
    }
    if (const pugi::xml_attribute a = root.attribute((prefix_ + "spread").c_str())) {
        scene_.spreadPathValue = a.as_bool();
    }
    if (const pugi::xml_attribute a = root.attribute((prefix_ + "field-only").c_str())) {
        scene_.falloffFieldOnly = a.as_bool();
    }
    Quantity* quantities[] = {&scene_.falloffA, &scene_.falloffB, &scene_.pathValue};
    const char* names[] = {"falloff-a", "falloff-b", "value"};
    for (int k = 0; k < 3; ++k) {
        if (const pugi::xml_attribute a = root.attribute((prefix_ + names[k]).c_str())) {
            *quantities[k] = quantity(root, a, 0);
        }
    }
}

// The canvas: the root's width and height (the view box's size where they
// are missing or percentages; 300 × 150, the size CSS gives an object of no
// size, where there is no view box either), from (0, 0) to (width, height)
// in document units. The view box is mapped onto it as preserveAspectRatio
// says, then y is turned up.
Context SvgReader::rootContext(const pugi::xml_node& root) {
    std::optional<ViewBox> box;
    if (const pugi::xml_attribute a = root.attribute("viewBox")) {
        try {
            box = parseViewBox(a.value());
        } catch (const SyntaxError& e) {
            recover(root, "viewBox", e.what(), "ignored");
        }
        // A box of no area leaves no canvas to map the drawing onto.
        if (box && !hasArea(*box)) fail(root, "viewBox", noAreaError(a.value()));
    }
    // A malformed width or height is as if not given; one of no size is
    // refused, as a view box of no area is.
    auto side = [&](const char* name, double fromBox, double otherwise) {
        const pugi::xml_attribute a = root.attribute(name);
        const std::string text = a.value();
        if (!a || text.find('%') != std::string::npos) return box ? fromBox : otherwise;
        double v = 0;
        try {
            v = parseLength(text, {}, Axis::x);
        } catch (const SyntaxError& e) {
            recover(root, name, e.what(), "ignored");
            return box ? fromBox : otherwise;
        }
        if (!(v > 0)) fail(root, name, "expected a length above 0, got '" + text + "'");
        return v;
    };
    const double width = side("width", box ? box->width : 0, 300);
    const double height = side("height", box ? box->height : 0, 150);
    scene_.canvas = GridBounds{0, static_cast<float>(height), static_cast<float>(width), 0};
    Context context;
    const Affine turnUp{1, 0, 0, -1, 0, height};
    context.ctm = turnUp;
    context.viewport = {width, height};
    if (box) {
        context.ctm = viewBoxMapping(root, *box, width, height).then(turnUp);
        context.viewport = {box->width, box->height};
    }
    context.properties = cascade(root, {});
    return context;
}

// Section - Elements
// ==================

void SvgReader::walkChildren(const pugi::xml_node& parent, const Context& inner,
                             std::vector<ArtHandle>& out, Box& box) {
    for (const pugi::xml_node& node : parent.children()) {
        if (node.type() == pugi::node_element) walkElement(node, inner, out, box);
    }
}

Affine SvgReader::localTransform(const pugi::xml_node& node) {
    const pugi::xml_attribute t = node.attribute("transform");
    if (!t) return {};
    try {
        return parseTransform(t.value());
    } catch (const SyntaxError& e) {
        recover(node, "transform", e.what(), "ignored");
    }
    return {};
}

void SvgReader::walkElement(const pugi::xml_node& node, const Context& outer,
                            std::vector<ArtHandle>& out, Box& box) {
    const std::string kind = localName(node);
    // Elements of other vocabularies (an editor's own records) say nothing drawn.
    if (std::strchr(node.name(), ':') && std::strncmp(node.name(), "svg:", 4) != 0) return;
    if (kDefinitions.count(kind)) return;
    for (const Skipped& s : kSkipped) {
        if (kind == s.element || (kind == "tspan" && std::strcmp(s.element, "text") == 0)) {
            warn(s.kind, s.warning);
            return;
        }
    }
    if (outer.depth + 1 >= kMaxDepth) {
        fail(node, "", "elements nested deeper than " + std::to_string(kMaxDepth) +
                           " levels through <use>, more than the reader follows");
    }
    if (++elementsDrawn_ > kMaxElements) {
        fail(node, "", "more than " + std::to_string(kMaxElements) +
                           " elements drawn through <use>, more than the reader takes");
    }
    const Affine local = localTransform(node);
    Context inner{cascade(node, outer.properties), local.then(outer.ctm), outer.viewport,
                  outer.depth + 1, outer.hidden, outer.listed};
    const Properties& own = inner.properties;
    if (property(own, "display") == "none") inner.hidden = true;
    if (number(own, "opacity") <= 0) inner.hidden = true;
    if (clipsAll(own)) inner.hidden = true;
    const std::string filter = property(own, "filter");
    if (!filter.empty() && filter != "none") warn("filters", "filters are not applied");

    std::vector<ArtHandle> arts;
    Box ownBox;
    bool folded = false;
    if (kind == "g" || kind == "a") {
        walkChildren(node, inner, arts, ownBox);
    } else if (kind == "svg") {
        const double x = length(node, "x", outer.viewport, Axis::x);
        const double y = length(node, "y", outer.viewport, Axis::y);
        const Viewport& v = outer.viewport;
        walkViewport(node, own, inner, x, y, length(node, "width", v, Axis::x, v.width),
                     length(node, "height", v, Axis::y, v.height), arts, ownBox);
    } else if (kind == "use") {
        walkUse(node, own, inner, arts, ownBox);
    } else if (kind == "switch") {
        // The first child a renderer without conditions or extensions would pick.
        for (const pugi::xml_node& child : node.children()) {
            if (child.type() != pugi::node_element || localName(child) == "foreignObject" ||
                child.attribute("requiredExtensions") || child.attribute("systemLanguage")) {
                continue;
            }
            walkElement(child, inner, arts, ownBox);
            break;
        }
    } else if (kShapes.count(kind)) {
        folded = addShape(node, kind, own, inner, arts, ownBox);
    } else {
        warn("<" + kind + ">", "<" + kind + "> skipped: not an element the reader draws");
        return;
    }
    box.add(ownBox, local);
    if (!inner.hidden) wrap(node, own, inner, arts, ownBox, folded, out);
}

void SvgReader::wrap(const pugi::xml_node& node, const Properties& own, const Context& inner,
                     std::vector<ArtHandle>& arts, const Box& ownBox, bool opacityFolded,
                     std::vector<ArtHandle>& out) {
    if (arts.empty()) return;
    harness::GroupArt group;
    group.opacity = number(own, "opacity");
    if (opacityFolded) group.opacity = 1;
    group.clip = clipArt(node, own, inner, ownBox);
    group.mask = maskArt(node, own, inner, ownBox);
    if (group.opacity >= 1 && !group.clip && !group.mask) {
        out.insert(out.end(), arts.begin(), arts.end());
        return;
    }
    group.children = std::move(arts);
    out.push_back(document_.addGroup(std::move(group)));
}

}  // namespace svg

Scene readSvgScene(const std::string& file, const std::string& text, harness::Document& document) {
    return svg::SvgReader(file, text, document).read();
}

}  // namespace sorvel
