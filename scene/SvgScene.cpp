// SVG files as scenes: the shapes and paths drawn, their fills, transforms
// through groups; what is not drawn is skipped with one warning per kind.
//
// Per-path profiles come from attributes in the namespace urn:sorvel:scene
// (any prefix bound to it on the root, "sorvel" when none is): falloff-a,
// falloff-b and value, each a number or one entry per anchor separated by
// ';' (an entry is v, or first,second,third). On the root, spread and
// field-only (true or false).
#include "Colors.h"
#include "Scene.h"
#include "Svg.h"

#include <pugixml.hpp>

#include <cmath>
#include <cstring>
#include <map>
#include <set>

namespace sorvel {

namespace {

constexpr const char* kNamespace = "urn:sorvel:scene";

// Elements that hold no drawing of their own, read through or ignored quietly.
const std::set<std::string> kQuiet = {"title", "desc", "metadata", "style", "stop", "defs"};

// Elements skipped, and what the warning says about them.
const std::map<std::string, std::string> kSkipped = {
    {"text", "text is not drawn"},          {"tspan", "text is not drawn"},
    {"use", "references are not followed"}, {"image", "images are not drawn"},
    {"filter", "filters are not applied"},  {"mask", "masks are not applied"},
    {"clipPath", "clipping is not applied"}, {"pattern", "patterns are not drawn"},
    {"symbol", "symbols are drawn only through use, which is not followed"},
    {"marker", "markers are not drawn"},    {"foreignObject", "foreign content is not drawn"},
    {"switch", "conditional content is not drawn"},
};

struct Style {
    std::string fill = "black";
    svg::Affine transform;
};

class SvgReader {
public:
    SvgReader(const std::string& file, const std::string& text, harness::Document& document)
        : file_(file), text_(text), document_(document) {}

    Scene read() {
        pugi::xml_document document;
        const pugi::xml_parse_result parsed =
            document.load_buffer(text_.data(), text_.size(), pugi::parse_default | pugi::parse_doctype);
        if (!parsed) {
            throw SceneError(file_ + ": " + lineOf(static_cast<std::size_t>(parsed.offset)) +
                             ": not well-formed XML: " + parsed.description());
        }
        const pugi::xml_node root = document.document_element();
        if (std::strcmp(localName(root), "svg") != 0) {
            throw SceneError(file_ + ": not an SVG file: the root element is <" +
                             std::string(root.name()) + ">, expected <svg>");
        }
        scene_.file = file_;
        findPrefix(root);
        collectGradients(root);
        readRoot(root);
        Style style;
        style.transform = rootTransform(root);
        walk(root, style);
        for (const auto& [kind, text] : skipped_) scene_.warnings.push_back(file_ + ": " + text);
        return std::move(scene_);
    }

private:
    std::string file_;
    const std::string& text_;
    harness::Document& document_;
    Scene scene_;
    std::string prefix_ = "sorvel:";
    std::map<std::string, std::string> gradientStops_;  // id: first stop's colour
    std::map<std::string, std::string> skipped_;        // kind: its one warning

    static const char* localName(const pugi::xml_node& node) {
        const char* colon = std::strchr(node.name(), ':');
        return colon ? colon + 1 : node.name();
    }

    std::string lineOf(std::size_t offset) const {
        std::size_t line = 1;
        for (std::size_t k = 0; k < offset && k < text_.size(); ++k) line += text_[k] == '\n';
        return "line " + std::to_string(line);
    }
    std::string where(const pugi::xml_node& node) const {
        return lineOf(static_cast<std::size_t>(node.offset_debug())) + " <" + node.name() + ">";
    }
    [[noreturn]] void fail(const pugi::xml_node& node, const std::string& attribute,
                           const std::string& what) const {
        throw SceneError(file_ + ": " + where(node) + (attribute.empty() ? "" : " " + attribute) +
                         ": " + what);
    }
    void skip(const std::string& kind, const std::string& text) {
        skipped_.emplace(kind, text);
    }

    // Section - The root, defs and styles
    // ===================================

    void findPrefix(const pugi::xml_node& root) {
        for (const pugi::xml_attribute& a : root.attributes()) {
            const std::string name = a.name();
            if (name.rfind("xmlns:", 0) == 0 && std::string(a.value()) == kNamespace) {
                prefix_ = name.substr(6) + ":";
            }
        }
    }

    void collectGradients(const pugi::xml_node& root) {
        for (const pugi::xpath_node& found :
             root.select_nodes("//*[local-name()='linearGradient' or local-name()='radialGradient']")) {
            const pugi::xml_node gradient = found.node();
            pugi::xml_node stop = gradient.find_child([](const pugi::xml_node& n) {
                return std::strcmp(localName(n), "stop") == 0;
            });
            std::string colour = "black";
            if (stop) {
                colour = stop.attribute("stop-color").as_string("black");
                if (const auto styled = svg::styleProperty(stop.attribute("style").as_string(), "stop-color")) {
                    colour = *styled;
                }
            }
            gradientStops_[gradient.attribute("id").as_string()] = colour;
        }
    }

    // viewBox (or 0 0 width height) to the document: y turned up, the box's
    // bottom at 0, one user unit to a point. The box is the scene's canvas.
    svg::Affine rootTransform(const pugi::xml_node& root) {
        double minX = 0, minY = 0, width = root.attribute("width").as_double(0),
               height = root.attribute("height").as_double(0);
        if (const pugi::xml_attribute box = root.attribute("viewBox")) {
            std::vector<double> v;
            try {
                v = svg::parseNumberList(box.value());
            } catch (const svg::SyntaxError& e) {
                fail(root, "viewBox", e.what());
            }
            if (v.size() != 4) fail(root, "viewBox", "expected four numbers: min-x min-y width height");
            minX = v[0], minY = v[1], width = v[2], height = v[3];
        }
        if (width > 0 && height > 0) {
            scene_.canvas = GridBounds{0, static_cast<float>(height), static_cast<float>(width), 0};
        }
        return {1, 0, 0, -1, -minX, minY + height};
    }

    void readRoot(const pugi::xml_node& root) {
        if (const pugi::xml_attribute a = root.attribute((prefix_ + "spread").c_str())) {
            scene_.spreadPathValue = a.as_bool();
        }
        if (const pugi::xml_attribute a = root.attribute((prefix_ + "field-only").c_str())) {
            scene_.falloffFieldOnly = a.as_bool();
        }
        for (const char* name : {"falloff-a", "falloff-b", "value"}) {
            if (const pugi::xml_attribute a = root.attribute((prefix_ + name).c_str())) {
                Quantity& q = std::strcmp(name, "falloff-a") == 0   ? scene_.falloffA
                              : std::strcmp(name, "falloff-b") == 0 ? scene_.falloffB
                                                                     : scene_.pathValue;
                q = quantity(root, a, 0);
            }
        }
    }

    // A presentation attribute, overridden by the same property in style.
    static std::optional<std::string> property(const pugi::xml_node& node, const char* name) {
        if (const auto styled = svg::styleProperty(node.attribute("style").as_string(), name)) {
            return styled;
        }
        if (const pugi::xml_attribute a = node.attribute(name)) return std::string(a.value());
        return std::nullopt;
    }

    Style styleOf(const pugi::xml_node& node, const Style& outer) {
        Style style = outer;
        if (const auto fill = property(node, "fill")) {
            if (*fill != "inherit") style.fill = *fill;
        }
        if (const pugi::xml_attribute t = node.attribute("transform")) {
            try {
                style.transform = svg::parseTransform(t.value()).then(outer.transform);
            } catch (const svg::SyntaxError& e) {
                fail(node, "transform", e.what());
            }
        }
        const auto stroke = property(node, "stroke");
        if (stroke && *stroke != "none") skip("stroke", "strokes are not drawn, only fills");
        if (property(node, "filter")) skip("filter", "filters are not applied");
        if (property(node, "mask")) skip("mask", "masks are not applied");
        return style;
    }

    // Section - Elements
    // ==================

    void walk(const pugi::xml_node& parent, const Style& outer) {
        for (const pugi::xml_node& node : parent.children()) {
            if (node.type() != pugi::node_element) continue;
            const std::string kind = localName(node);
            if (kind == "linearGradient" || kind == "radialGradient") {
                skip("gradient", "gradients are not drawn; a fill that uses one takes its first "
                                 "stop's colour");
                continue;
            }
            if (kQuiet.count(kind)) continue;
            const auto skipped = kSkipped.find(kind);
            if (skipped != kSkipped.end()) {
                skip(kind, "<" + kind + "> skipped: " + skipped->second);
                continue;
            }
            const Style style = styleOf(node, outer);
            if (kind == "g" || kind == "svg" || kind == "a") {
                walk(node, style);
            } else if (!addShape(node, kind, style)) {
                skip(kind, "<" + kind + "> skipped: not an element the tool draws");
            }
        }
    }

    double length(const pugi::xml_node& node, const char* name, double otherwise = 0) const {
        const pugi::xml_attribute a = node.attribute(name);
        if (!a) return otherwise;
        char* end = nullptr;
        const double v = std::strtod(a.value(), &end);
        const std::string unit = end;
        if (end == a.value() || (!unit.empty() && unit != "px" && unit != "pt")) {
            fail(node, name, "expected a length in user units (a number, px or pt)");
        }
        return v;
    }

    bool addShape(const pugi::xml_node& node, const std::string& kind, const Style& style) {
        std::vector<svg::Subpath> subpaths;
        try {
            if (kind == "path") {
                subpaths = svg::parsePathData(node.attribute("d").as_string());
            } else if (kind == "rect") {
                const double rx = length(node, "rx", -1), ry = length(node, "ry", -1);
                subpaths.push_back(svg::rectangle(length(node, "x"), length(node, "y"),
                                                  length(node, "width"), length(node, "height"),
                                                  rx < 0 ? std::fmax(ry, 0) : rx,
                                                  ry < 0 ? std::fmax(rx, 0) : ry));
            } else if (kind == "circle") {
                const double r = length(node, "r");
                subpaths.push_back(svg::ellipse(length(node, "cx"), length(node, "cy"), r, r));
            } else if (kind == "ellipse") {
                subpaths.push_back(svg::ellipse(length(node, "cx"), length(node, "cy"),
                                                length(node, "rx"), length(node, "ry")));
            } else if (kind == "line") {
                svg::Subpath s;
                for (PathPoint p : {PathPoint{float(length(node, "x1")), float(length(node, "y1"))},
                                    PathPoint{float(length(node, "x2")), float(length(node, "y2"))}}) {
                    s.anchors.push_back({p, p, p, 0});
                }
                subpaths.push_back(s);
            } else if (kind == "polygon" || kind == "polyline") {
                const std::vector<double> v = svg::parseNumberList(node.attribute("points").as_string());
                if (v.size() % 2 != 0) fail(node, "points", "expected pairs of numbers");
                svg::Subpath s;
                s.closed = kind == "polygon";
                for (std::size_t k = 0; k + 1 < v.size(); k += 2) {
                    const PathPoint p{float(v[k]), float(v[k + 1])};
                    s.anchors.push_back({p, p, p, 0});
                }
                subpaths.push_back(s);
            } else {
                return false;
            }
        } catch (const svg::SyntaxError& e) {
            fail(node, kind == "path" ? "d" : "points", e.what());
        }
        const std::optional<harness::Rgb> fill = fillColour(node, style.fill);
        harness::ArtStyle paint;
        if (fill) paint = harness::ArtStyle::filled(*fill);
        for (svg::Subpath& s : subpaths) {
            if (s.anchors.empty()) continue;
            svg::transform(s, style.transform);
            ScenePath path;
            path.origin = where(node);
            path.paints = fill.has_value();
            readProfiles(node, path, s.anchors.size());
            path.art = document_.addPath(std::move(s.anchors), s.closed, paint);
            if (path.paints) scene_.artwork.push_back(path.art);
            scene_.paths.push_back(std::move(path));
        }
        return true;
    }

    std::optional<harness::Rgb> fillColour(const pugi::xml_node& node, const std::string& fill) {
        if (fill == "none" || fill == "transparent") return std::nullopt;
        std::string colour = fill;
        if (fill.rfind("url(", 0) == 0) {
            const std::size_t hash = fill.find('#'), close = fill.find(')');
            const std::string id = hash == std::string::npos ? "" : fill.substr(hash + 1, close - hash - 1);
            const auto stop = gradientStops_.find(id);
            if (stop == gradientStops_.end()) {
                skip("paint", "a fill that is neither a colour nor a gradient drew in black");
                return harness::Rgb{};
            }
            skip("gradient", "gradients are not drawn; a fill that uses one takes its first "
                             "stop's colour");
            colour = stop->second;
        }
        if (const auto rgb = parseColour(colour)) return rgb;
        fail(node, "fill", "expected a colour (a name, #rgb, #rrggbb or rgb()), got '" + colour + "'");
    }

    // Section - Profiles
    // ==================

    Quantity quantity(const pugi::xml_node& node, const pugi::xml_attribute& a, std::size_t anchors) {
        const std::string text = a.value();
        std::vector<AnchorValues> entries;
        try {
            std::size_t at = 0;
            while (at <= text.size()) {
                std::size_t end = text.find(';', at);
                if (end == std::string::npos) end = text.size();
                const std::vector<double> v = svg::parseNumberList(text.substr(at, end - at));
                if (v.size() == 1) {
                    entries.push_back({float(v[0]), float(v[0]), float(v[0])});
                } else if (v.size() == 3) {
                    entries.push_back({float(v[0]), float(v[1]), float(v[2])});
                } else {
                    throw svg::SyntaxError("expected v or first,second,third in entry " +
                                           std::to_string(entries.size() + 1));
                }
                at = end + 1;
            }
        } catch (const svg::SyntaxError& e) {
            fail(node, a.name(), e.what());
        }
        if (entries.size() == 1 && text.find(';') == std::string::npos) {
            return Quantity{entries[0].second, {}};
        }
        if (anchors == 0 || entries.size() != anchors) {
            fail(node, a.name(), "expected one entry per anchor (" + std::to_string(anchors) +
                                     "), got " + std::to_string(entries.size()));
        }
        return Quantity{0, std::move(entries)};
    }

    void readProfiles(const pugi::xml_node& node, ScenePath& path, std::size_t n) {
        if (auto a = node.attribute((prefix_ + "falloff-a").c_str())) path.falloffA = quantity(node, a, n);
        if (auto a = node.attribute((prefix_ + "falloff-b").c_str())) path.falloffB = quantity(node, a, n);
        if (auto a = node.attribute((prefix_ + "value").c_str())) path.pathValue = quantity(node, a, n);
    }
};

}  // namespace

Scene readSvgScene(const std::string& file, const std::string& text, harness::Document& document) {
    return SvgReader(file, text, document).read();
}

}  // namespace sorvel
