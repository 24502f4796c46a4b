// The cascade of SVG styles: what an element inherits, its presentation
// attributes, the style sheet's rules by specificity and order, and its
// style attribute, with !important above all of them; a declaration of a
// value its property does not take is left out, with a warning.
#include "SvgCascade.h"

#include "SvgText.h"

#include <cstring>
#include <functional>

namespace sorvel::svg {

namespace {

// The properties the reader uses, whether each is inherited, and its
// initial value ("" where none applies).
struct PropertyInfo {
    const char* name;
    bool inherited;
    const char* initial;
};
constexpr PropertyInfo kProperties[] = {
    {"fill", true, "black"},
    {"fill-opacity", true, "1"},
    {"fill-rule", true, "nonzero"},
    {"stroke", true, "none"},
    {"stroke-width", true, "1"},
    {"stroke-opacity", true, "1"},
    {"stroke-linejoin", true, "miter"},
    {"stroke-linecap", true, "butt"},
    {"stroke-miterlimit", true, "4"},
    {"stroke-dasharray", true, "none"},
    {"stroke-dashoffset", true, "0"},
    {"color", true, "black"},
    {"visibility", true, "visible"},
    {"clip-rule", true, "nonzero"},
    {"marker-start", true, "none"},
    {"marker-mid", true, "none"},
    {"marker-end", true, "none"},
    {"display", false, "inline"},
    {"opacity", false, "1"},
    {"clip-path", false, "none"},
    {"mask", false, "none"},
    {"filter", false, "none"},
    {"stop-color", false, "black"},
    {"stop-opacity", false, "1"},
    {"overflow", false, ""},
    // Text
    // A serif face as other SVG renderers start with: the metric-compatible
    // one fontconfig has for their default, else its serif family.
    {"font-family", true, "Times New Roman, serif"},
    {"font-size", true, "medium"},
    {"font-weight", true, "normal"},
    {"font-style", true, "normal"},
    {"font-stretch", true, "normal"},
    {"text-anchor", true, "start"},
    {"letter-spacing", true, "normal"},
    {"word-spacing", true, "normal"},
    {"dominant-baseline", true, "auto"},
    {"baseline-shift", false, "baseline"},
    {"text-decoration", false, "none"},
    {"mix-blend-mode", false, "normal"},
    {"isolation", false, "auto"},
    {"paint-order", true, "normal"},
    {"image-rendering", true, "auto"},
    {"shape-rendering", true, "auto"},
    {"color-interpolation-filters", true, "linearRGB"},
    {"flood-color", false, "black"},
    {"flood-opacity", false, "1"},
};

// Properties of CSS that SVG has no presentation attribute for: set by
// style sheets and style attributes only.
bool styleOnly(const std::string& name) { return name == "mix-blend-mode" || name == "isolation"; }

const PropertyInfo* infoOf(const std::string& name) {
    for (const PropertyInfo& p : kProperties) {
        if (name == p.name) return &p;
    }
    return nullptr;
}

}  // namespace

Properties cascade(Walk& walk, const pugi::xml_node& node, const Properties& parent) {
    Properties out;
    for (const auto& [name, value] : parent) {
        const PropertyInfo* info = infoOf(name);
        if (info && info->inherited) out.emplace(name, value);
    }
    std::function<void(const Declaration&)> apply = [&](const Declaration& d) {
        // font sets the font's properties at once.
        if (d.property == "font") {
            for (const Declaration& part : fontDeclarations(d.value))
                apply({part.property, part.value, d.important});
            return;
        }
        // marker sets all three.
        const std::vector<std::string> names =
            d.property == "marker" ? std::vector<std::string>{"marker-start", "marker-mid", "marker-end"}
                                   : std::vector<std::string>{d.property};
        for (const std::string& name : names) {
            if (!infoOf(name)) continue;
            if (d.value == "inherit") {
                const auto up = parent.find(name);
                if (up != parent.end()) {
                    out[name] = up->second;
                } else {
                    out.erase(name);
                }
            } else if (const std::string problem = invalidValue(name, d.value); !problem.empty()) {
                walk.recover(node, name, problem, "ignored");
            } else {
                out[name] = d.value;
            }
        }
    };
    std::vector<Declaration> important;
    for (const pugi::xml_attribute& a : node.attributes()) {
        if ((infoOf(a.name()) && !styleOnly(a.name())) || std::strcmp(a.name(), "font") == 0)
            apply({a.name(), a.value(), false});
    }
    if (!walk.sheet.empty()) {
        for (const Declaration& d : walk.sheet.matching(localName(node), node.attribute("id").value(),
                                                        node.attribute("class").value())) {
            if (d.important)
                important.push_back(d);
            else
                apply(d);
        }
    }
    for (const Declaration& d : parseDeclarations(node.attribute("style").value())) {
        if (d.important)
            important.push_back(d);
        else
            apply(d);
    }
    for (const Declaration& d : important) apply(d);
    return out;
}

std::string property(const Properties& properties, const std::string& name) {
    const auto found = properties.find(name);
    if (found != properties.end()) return found->second;
    const PropertyInfo* info = infoOf(name);
    return info ? info->initial : "";
}

double number(const Properties& properties, const std::string& name) {
    return parseOpacity(property(properties, name)).value_or(1);
}

}  // namespace sorvel::svg
