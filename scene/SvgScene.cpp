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

#include "document/PathGeometry.h"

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
    for (const auto& [kind, text] : warned_) scene_.warnings.push_back(file_ + ": " + text);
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
    const_cast<pugi::xml_node&>(root).traverse(survey);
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
            fail(root, "viewBox", e.what());
        }
    }
    auto side = [&](const char* name, double fromBox, double otherwise) {
        const pugi::xml_attribute a = root.attribute(name);
        const std::string text = a.value();
        if (!a || text.find('%') != std::string::npos) return box ? fromBox : otherwise;
        double v = 0;
        try {
            v = parseLength(text, {}, Axis::x);
        } catch (const SyntaxError& e) {
            fail(root, name, e.what());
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
        try {
            context.ctm = viewBoxTransform(*box, root.attribute("preserveAspectRatio").value(), width,
                                           height)
                              .then(turnUp);
        } catch (const SyntaxError& e) {
            fail(root, "preserveAspectRatio", e.what());
        }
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

Affine SvgReader::localTransform(const pugi::xml_node& node) const {
    const pugi::xml_attribute t = node.attribute("transform");
    if (!t) return {};
    try {
        return parseTransform(t.value());
    } catch (const SyntaxError& e) {
        fail(node, "transform", e.what());
    }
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
    const Properties own = cascade(node, outer.properties);
    Context inner = outer;
    inner.properties = own;
    inner.depth = outer.depth + 1;
    const Affine local = localTransform(node);
    inner.ctm = local.then(outer.ctm);
    if (property(own, "display") == "none") inner.hidden = true;
    if (number(node, own, "opacity") <= 0) inner.hidden = true;
    if (clipsAll(node, own)) inner.hidden = true;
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

void SvgReader::walkViewport(const pugi::xml_node& node, const Properties& own, Context inner, double x,
                             double y, double width, double height, std::vector<ArtHandle>& out,
                             Box& box) {
    if (!(width > 0) || !(height > 0)) return;  // a viewport of no area draws nothing
    const Affine parentCtm = inner.ctm;
    Affine toViewport{1, 0, 0, 1, x, y};
    inner.viewport = {width, height};
    if (const pugi::xml_attribute a = node.attribute("viewBox")) {
        try {
            const ViewBox viewBox = parseViewBox(a.value());
            toViewport = viewBoxTransform(viewBox, node.attribute("preserveAspectRatio").value(), width,
                                          height)
                             .then(toViewport);
            inner.viewport = {viewBox.width, viewBox.height};
        } catch (const SyntaxError& e) {
            fail(node, "viewBox", e.what());
        }
    }
    inner.ctm = toViewport.then(parentCtm);
    std::vector<ArtHandle> arts;
    Box content;
    walkChildren(node, inner, arts, content);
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
    group.clip = rectangleArt(x, y, width, height, parentCtm);
    out.push_back(document_.addGroup(std::move(group)));
}

void SvgReader::walkUse(const pugi::xml_node& use, const Properties& own, const Context& inner,
                        std::vector<ArtHandle>& out, Box& box) {
    const pugi::xml_node target = referenced(use, "href");
    if (!target) {
        warn("references", "a <use> whose reference is missing is skipped");
        return;
    }
    for (pugi::xml_node up = use; up; up = up.parent()) {
        if (up == target || active_.count(up.internal_object())) {
            fail(use, "href", "refers to '#" + std::string(target.attribute("id").value()) +
                                  "', which holds this <use>: a cycle of references");
        }
    }
    active_.insert(use.internal_object());
    const double x = length(use, "x", inner.viewport, Axis::x);
    const double y = length(use, "y", inner.viewport, Axis::y);
    const std::string kind = localName(target);
    Context shifted = inner;
    if (kind == "symbol" || kind == "svg") {
        const Viewport& v = inner.viewport;
        const Properties targetOwn = cascade(target, own);
        Context symbol = inner;
        symbol.properties = targetOwn;
        // The <use>'s width and height, where it has them, size the viewport.
        auto side = [&](const char* name, Axis axis, double otherwise) {
            if (use.attribute(name)) return length(use, name, v, axis);
            return length(target, name, v, axis, otherwise);
        };
        const double ox = kind == "svg" ? length(target, "x", v, Axis::x) : 0;
        const double oy = kind == "svg" ? length(target, "y", v, Axis::y) : 0;
        walkViewport(target, targetOwn, symbol, x + ox, y + oy, side("width", Axis::x, v.width),
                     side("height", Axis::y, v.height), out, box);
    } else {
        const Affine shift{1, 0, 0, 1, x, y};
        shifted.ctm = shift.then(inner.ctm);
        Box content;
        walkElement(target, shifted, out, content);
        box.add(content, shift);
    }
    active_.erase(use.internal_object());
}

// Section - Shapes
// ================

double SvgReader::length(const pugi::xml_node& node, const char* name, const Viewport& viewport,
                         Axis axis, double otherwise) const {
    const pugi::xml_attribute a = node.attribute(name);
    if (!a || std::string(a.value()) == "auto") return otherwise;
    try {
        return parseLength(a.value(), viewport, axis);
    } catch (const SyntaxError& e) {
        fail(node, name, e.what());
    }
}

std::vector<Subpath> SvgReader::geometry(const pugi::xml_node& node, const std::string& kind,
                                         const Viewport& v) {
    std::vector<Subpath> subpaths;
    auto point = [](double x, double y) {
        const PathPoint p{static_cast<float>(x), static_cast<float>(y)};
        return PathSegment{p, p, p, 0};
    };
    try {
        if (kind == "path") {
            subpaths = parsePathData(node.attribute("d").as_string(), kMaxAnchorsPerScene - anchors_);
        } else if (kind == "rect") {
            const double w = length(node, "width", v, Axis::x), h = length(node, "height", v, Axis::y);
            if (!(w > 0) || !(h > 0)) return {};
            const double rx = length(node, "rx", v, Axis::x, -1), ry = length(node, "ry", v, Axis::y, -1);
            subpaths.push_back(rectangle(length(node, "x", v, Axis::x), length(node, "y", v, Axis::y), w, h,
                                         rx < 0 ? std::fmax(ry, 0) : rx, ry < 0 ? std::fmax(rx, 0) : ry));
        } else if (kind == "circle") {
            const double r = length(node, "r", v, Axis::diagonal);
            if (!(r > 0)) return {};
            subpaths.push_back(ellipse(length(node, "cx", v, Axis::x), length(node, "cy", v, Axis::y), r, r));
        } else if (kind == "ellipse") {
            double rx = length(node, "rx", v, Axis::x, -1), ry = length(node, "ry", v, Axis::y, -1);
            if (rx < 0) rx = ry;  // auto: the other radius
            if (ry < 0) ry = rx;
            if (!(rx > 0) || !(ry > 0)) return {};
            subpaths.push_back(ellipse(length(node, "cx", v, Axis::x), length(node, "cy", v, Axis::y), rx, ry));
        } else if (kind == "line") {
            Subpath s;
            s.anchors = {point(length(node, "x1", v, Axis::x), length(node, "y1", v, Axis::y)),
                         point(length(node, "x2", v, Axis::x), length(node, "y2", v, Axis::y))};
            subpaths.push_back(s);
        } else {
            const std::vector<double> n = parseNumberList(node.attribute("points").as_string());
            if (n.size() % 2 != 0) fail(node, "points", "expected pairs of numbers");
            if (n.size() / 2 > kMaxAnchorsPerPath) {
                fail(node, "points", std::to_string(n.size() / 2) +
                                         " points, more than a path's 16-bit segment count holds (32767)");
            }
            Subpath s;
            s.closed = kind == "polygon";
            for (std::size_t k = 0; k + 1 < n.size(); k += 2) s.anchors.push_back(point(n[k], n[k + 1]));
            subpaths.push_back(s);
        }
    } catch (const SyntaxError& e) {
        fail(node, kind == "path" ? "d" : "points", e.what());
    }
    std::size_t count = 0;
    for (const Subpath& s : subpaths) count += s.anchors.size();
    if (count > kMaxAnchorsPerScene - anchors_) {
        fail(node, "", "more than " + std::to_string(kMaxAnchorsPerScene) +
                           " anchors in the scene, more than the reader takes");
    }
    anchors_ += count;
    return subpaths;
}

bool SvgReader::addShape(const pugi::xml_node& node, const std::string& kind, const Properties& own,
                         const Context& inner, std::vector<ArtHandle>& out, Box& box) {
    std::vector<Subpath> subpaths = geometry(node, kind, inner.viewport);
    for (const Subpath& s : subpaths) {
        GridBounds b{};
        if (harness::tightPathBounds(s.anchors, s.closed, b)) {
            box.add(b.left, b.bottom);
            box.add(b.right, b.top);
        }
    }
    if (subpaths.empty()) return false;
    for (const char* marker : {"marker-start", "marker-mid", "marker-end"}) {
        const std::string m = property(own, marker);
        if (!m.empty() && m != "none") warn("markers", "markers are not drawn");
    }
    harness::ArtStyle style = artStyle(node, own, inner, box);
    const bool fills = style.fill.kind != harness::PaintKind::none;
    const bool strokes = style.stroke.kind != harness::PaintKind::none;
    const bool paints = !inner.hidden && (fills || strokes);
    // A shape of only a fill or only a stroke takes its opacity in that
    // paint; one of both needs a group, or the stroke would show the fill
    // through it.
    bool folded = false;
    const double opacity = number(node, own, "opacity");
    if (opacity < 1 && !(fills && strokes)) {
        style.fill.opacity *= opacity;
        style.stroke.opacity *= opacity;
        folded = true;
    }
    for (Subpath& s : subpaths) transform(s, inner.ctm);
    if (!inner.listed) {
        if (paints) out.push_back(pathArts(std::move(subpaths), style));
        return folded;
    }
    // Every subpath is a path of the scene; those of a painting shape are
    // also filled and stroked together as one compound path.
    std::vector<ArtHandle> parts;
    const bool single = subpaths.size() == 1;
    for (Subpath& s : subpaths) {
        ScenePath path;
        path.origin = where(node);
        path.paints = paints;
        readProfiles(node, path, s.anchors.size());
        path.art = document_.addPath(std::move(s.anchors), s.closed,
                                     single && paints ? style : harness::ArtStyle{});
        parts.push_back(path.art);
        scene_.paths.push_back(std::move(path));
    }
    if (!paints) return folded;
    out.push_back(single ? parts[0] : document_.addCompoundPath(std::move(parts), style));
    return folded;
}

ArtHandle SvgReader::pathArts(std::vector<Subpath> subpaths, const harness::ArtStyle& style) {
    if (subpaths.size() == 1) {
        return document_.addPath(std::move(subpaths[0].anchors), subpaths[0].closed, style);
    }
    std::vector<ArtHandle> parts;
    for (Subpath& s : subpaths) parts.push_back(document_.addPath(std::move(s.anchors), s.closed, harness::ArtStyle{}));
    return document_.addCompoundPath(std::move(parts), style);
}

ArtHandle SvgReader::rectangleArt(double x, double y, double width, double height, const Affine& ctm) {
    Subpath s = rectangle(x, y, width, height, 0, 0);
    transform(s, ctm);
    harness::ArtStyle style = harness::ArtStyle::filled({});
    return document_.addPath(std::move(s.anchors), true, style);
}

void SvgReader::wrap(const pugi::xml_node& node, const Properties& own, const Context& inner,
                     std::vector<ArtHandle>& arts, const Box& ownBox, bool opacityFolded,
                     std::vector<ArtHandle>& out) {
    if (arts.empty()) return;
    harness::GroupArt group;
    group.opacity = number(node, own, "opacity");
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

// Section - Profiles
// ==================

Quantity SvgReader::quantity(const pugi::xml_node& node, const pugi::xml_attribute& a, std::size_t anchors) {
    const std::string text = a.value();
    std::vector<AnchorValues> entries;
    try {
        std::size_t at = 0;
        while (at <= text.size()) {
            std::size_t end = text.find(';', at);
            if (end == std::string::npos) end = text.size();
            const std::vector<double> v = parseNumberList(text.substr(at, end - at));
            if (v.size() == 1) {
                entries.push_back({float(v[0]), float(v[0]), float(v[0])});
            } else if (v.size() == 3) {
                entries.push_back({float(v[0]), float(v[1]), float(v[2])});
            } else {
                throw SyntaxError("expected v or first,second,third in entry " +
                                  std::to_string(entries.size() + 1));
            }
            at = end + 1;
        }
    } catch (const SyntaxError& e) {
        fail(node, a.name(), e.what());
    }
    if (entries.size() == 1 && text.find(';') == std::string::npos) return Quantity{entries[0].second, {}};
    if (anchors == 0 || entries.size() != anchors) {
        fail(node, a.name(), "expected one entry per anchor (" + std::to_string(anchors) + "), got " +
                                 std::to_string(entries.size()));
    }
    return Quantity{0, std::move(entries)};
}

void SvgReader::readProfiles(const pugi::xml_node& node, ScenePath& path, std::size_t n) {
    if (auto a = node.attribute((prefix_ + "falloff-a").c_str())) path.falloffA = quantity(node, a, n);
    if (auto a = node.attribute((prefix_ + "falloff-b").c_str())) path.falloffB = quantity(node, a, n);
    if (auto a = node.attribute((prefix_ + "value").c_str())) path.pathValue = quantity(node, a, n);
}

}  // namespace svg

Scene readSvgScene(const std::string& file, const std::string& text, harness::Document& document) {
    return svg::SvgReader(file, text, document).read();
}

}  // namespace sorvel
