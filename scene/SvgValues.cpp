// Which values the style properties take. A declaration whose value a
// property does not take is left out of the cascade, as CSS and SVG say, so
// the element gets what a declaration below it gives, or inherits, or takes
// the initial value.
#include "Colour.h"
#include "Svg.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace sorvel::svg {

namespace {

std::string colourProblem(const std::string& text) {
    if (equalsLower(text, "none") || equalsLower(text, "currentcolor") || parseColourWithAlpha(text)) {
        return "";
    }
    return "expected a colour (a name, #rgb, #rgba, #rrggbb, #rrggbbaa, rgb(), rgba(), hsl(), hsla(), "
           "currentColor, transparent or none), got '" +
           text + "'";
}

// A paint: a colour, or url(…) with a colour after it to fall back on.
std::string paintProblem(const std::string& text) {
    if (text.rfind("url(", 0) == 0) {
        const std::size_t close = text.find(')');
        const std::string fallback = close == std::string::npos ? "" : trimmed(text.substr(close + 1));
        return fallback.empty() ? "" : colourProblem(fallback);
    }
    return colourProblem(text);
}

std::string opacityProblem(const std::string& text) {
    return parseOpacity(text) ? "" : "expected a number or a percentage, got '" + text + "'";
}

std::string lengthProblem(const std::string& text) {
    try {
        parseLength(text, {}, Axis::x);
    } catch (const SyntaxError& e) {
        return e.what();
    }
    return "";
}

std::string widthProblem(const std::string& text) {
    const std::string problem = lengthProblem(text);
    if (!problem.empty()) return problem;
    return parseLength(text, {}, Axis::x) < 0 ? "expected a length of 0 or more, got '" + text + "'" : "";
}

std::string miterLimitProblem(const std::string& text) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || !(v >= 1) || !std::isfinite(v)) {
        return "expected a number of 1 or more, got '" + text + "'";
    }
    return "";
}

// None, or lengths separated by commas and spaces.
std::string dashesProblem(const std::string& text) {
    if (text == "none") return "";
    std::string item;
    for (std::size_t k = 0; k <= text.size(); ++k) {
        const char c = k < text.size() ? text[k] : ',';
        if (c != ',' && !std::isspace(static_cast<unsigned char>(c))) {
            item += c;
            continue;
        }
        if (!item.empty() && !lengthProblem(item).empty()) {
            return "expected none or a list of lengths, got '" + text + "'";
        }
        item.clear();
    }
    return "";
}

// A keyword of a list, "a, b or c".
std::string keywordProblem(const std::string& text, std::initializer_list<const char*> words) {
    std::string list;
    std::size_t k = 0;
    for (const char* w : words) {
        if (text == w) return "";
        list += (k == 0 ? "" : k + 1 == words.size() ? " or " : ", ") + std::string(w);
        ++k;
    }
    return "expected " + list + ", got '" + text + "'";
}

std::string blendModeProblem(const std::string& text) {
    return keywordProblem(text, {"normal", "multiply", "screen", "overlay", "darken", "lighten",
                                 "color-dodge", "color-burn", "hard-light", "soft-light", "difference",
                                 "exclusion", "hue", "saturation", "color", "luminosity"});
}

// normal, or fill, stroke and markers, each at most once.
std::string paintOrderProblem(const std::string& text) {
    if (text == "normal") return "";
    std::string word, seen;
    std::size_t count = 0;
    for (std::size_t k = 0; k <= text.size(); ++k) {
        const char c = k < text.size() ? text[k] : ' ';
        if (!std::isspace(static_cast<unsigned char>(c))) {
            word += c;
            continue;
        }
        if (word.empty()) continue;
        if ((word != "fill" && word != "stroke" && word != "markers") ||
            seen.find(" " + word + " ") != std::string::npos) {
            return "expected normal, or fill, stroke and markers in some order, got '" + text + "'";
        }
        seen += " " + word + " ";
        word.clear();
        ++count;
    }
    return count > 0 ? "" : "expected normal, or fill, stroke and markers in some order, got '" + text + "'";
}

struct Check {
    const char* property;
    std::string (*problem)(const std::string& trimmedValue);
};
const Check kChecks[] = {
    {"fill", paintProblem},
    {"stroke", paintProblem},
    {"color", colourProblem},
    {"stop-color", colourProblem},
    {"opacity", opacityProblem},
    {"fill-opacity", opacityProblem},
    {"stroke-opacity", opacityProblem},
    {"stop-opacity", opacityProblem},
    {"stroke-width", widthProblem},
    {"stroke-dashoffset", lengthProblem},
    {"stroke-dasharray", dashesProblem},
    {"stroke-miterlimit", miterLimitProblem},
    {"fill-rule",
     [](const std::string& t) {
         return keywordProblem(t, {"nonzero", "evenodd"});
     }},
    {"clip-rule",
     [](const std::string& t) {
         return keywordProblem(t, {"nonzero", "evenodd"});
     }},
    {"stroke-linejoin",
     [](const std::string& t) {
         return keywordProblem(t, {"miter", "miter-clip", "round", "bevel", "arcs"});
     }},
    {"stroke-linecap",
     [](const std::string& t) {
         return keywordProblem(t, {"butt", "round", "square"});
     }},
    {"visibility",
     [](const std::string& t) {
         return keywordProblem(t, {"visible", "hidden", "collapse"});
     }},
    {"mix-blend-mode", blendModeProblem},
    {"isolation",
     [](const std::string& t) {
         return keywordProblem(t, {"auto", "isolate"});
     }},
    {"paint-order", paintOrderProblem},
    {"image-rendering",
     [](const std::string& t) {
         return keywordProblem(t, {"auto", "optimizeQuality", "optimizeSpeed", "smooth", "high-quality",
                                   "crisp-edges", "pixelated"});
     }},
    {"color-interpolation-filters",
     [](const std::string& t) {
         return keywordProblem(t, {"auto", "sRGB", "linearRGB"});
     }},
    {"flood-color", colourProblem},
    {"flood-opacity", opacityProblem},
};

}  // namespace

std::optional<double> parseOpacity(const std::string& raw) {
    const std::string text = trimmed(raw);
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || !std::isfinite(v)) return std::nullopt;
    while (*end == ' ') ++end;
    if (*end == '%') v /= 100, ++end;
    while (*end == ' ') ++end;
    if (*end != '\0') return std::nullopt;
    return std::fmin(std::fmax(v, 0.0), 1.0);
}

std::string invalidValue(const std::string& property, const std::string& value) {
    for (const Check& c : kChecks) {
        if (property == c.property) return c.problem(trimmed(value));
    }
    return "";
}

}  // namespace sorvel::svg
