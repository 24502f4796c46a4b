#include "Colour.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace sorvel {

namespace {

// The colour keywords of SVG and CSS, as 0xRRGGBB.
const std::map<std::string, uint32_t>& namedColours() {
    // clang-format off
    static const std::map<std::string, uint32_t> names = {
        {"aliceblue", 0xF0F8FF}, {"antiquewhite", 0xFAEBD7}, {"aqua", 0x00FFFF},
        {"aquamarine", 0x7FFFD4}, {"azure", 0xF0FFFF}, {"beige", 0xF5F5DC}, {"bisque", 0xFFE4C4},
        {"black", 0x000000}, {"blanchedalmond", 0xFFEBCD}, {"blue", 0x0000FF},
        {"blueviolet", 0x8A2BE2}, {"brown", 0xA52A2A}, {"burlywood", 0xDEB887},
        {"cadetblue", 0x5F9EA0}, {"chartreuse", 0x7FFF00}, {"chocolate", 0xD2691E},
        {"coral", 0xFF7F50}, {"cornflowerblue", 0x6495ED}, {"cornsilk", 0xFFF8DC},
        {"crimson", 0xDC143C}, {"cyan", 0x00FFFF}, {"darkblue", 0x00008B}, {"darkcyan", 0x008B8B},
        {"darkgoldenrod", 0xB8860B}, {"darkgray", 0xA9A9A9}, {"darkgreen", 0x006400},
        {"darkgrey", 0xA9A9A9}, {"darkkhaki", 0xBDB76B}, {"darkmagenta", 0x8B008B},
        {"darkolivegreen", 0x556B2F}, {"darkorange", 0xFF8C00}, {"darkorchid", 0x9932CC},
        {"darkred", 0x8B0000}, {"darksalmon", 0xE9967A}, {"darkseagreen", 0x8FBC8F},
        {"darkslateblue", 0x483D8B}, {"darkslategray", 0x2F4F4F}, {"darkslategrey", 0x2F4F4F},
        {"darkturquoise", 0x00CED1}, {"darkviolet", 0x9400D3}, {"deeppink", 0xFF1493},
        {"deepskyblue", 0x00BFFF}, {"dimgray", 0x696969}, {"dimgrey", 0x696969},
        {"dodgerblue", 0x1E90FF}, {"firebrick", 0xB22222}, {"floralwhite", 0xFFFAF0},
        {"forestgreen", 0x228B22}, {"fuchsia", 0xFF00FF}, {"gainsboro", 0xDCDCDC},
        {"ghostwhite", 0xF8F8FF}, {"gold", 0xFFD700}, {"goldenrod", 0xDAA520}, {"gray", 0x808080},
        {"grey", 0x808080}, {"green", 0x008000}, {"greenyellow", 0xADFF2F}, {"honeydew", 0xF0FFF0},
        {"hotpink", 0xFF69B4}, {"indianred", 0xCD5C5C}, {"indigo", 0x4B0082}, {"ivory", 0xFFFFF0},
        {"khaki", 0xF0E68C}, {"lavender", 0xE6E6FA}, {"lavenderblush", 0xFFF0F5},
        {"lawngreen", 0x7CFC00}, {"lemonchiffon", 0xFFFACD}, {"lightblue", 0xADD8E6},
        {"lightcoral", 0xF08080}, {"lightcyan", 0xE0FFFF}, {"lightgoldenrodyellow", 0xFAFAD2},
        {"lightgray", 0xD3D3D3}, {"lightgreen", 0x90EE90}, {"lightgrey", 0xD3D3D3},
        {"lightpink", 0xFFB6C1}, {"lightsalmon", 0xFFA07A}, {"lightseagreen", 0x20B2AA},
        {"lightskyblue", 0x87CEFA}, {"lightslategray", 0x778899}, {"lightslategrey", 0x778899},
        {"lightsteelblue", 0xB0C4DE}, {"lightyellow", 0xFFFFE0}, {"lime", 0x00FF00},
        {"limegreen", 0x32CD32}, {"linen", 0xFAF0E6}, {"magenta", 0xFF00FF}, {"maroon", 0x800000},
        {"mediumaquamarine", 0x66CDAA}, {"mediumblue", 0x0000CD}, {"mediumorchid", 0xBA55D3},
        {"mediumpurple", 0x9370DB}, {"mediumseagreen", 0x3CB371}, {"mediumslateblue", 0x7B68EE},
        {"mediumspringgreen", 0x00FA9A}, {"mediumturquoise", 0x48D1CC},
        {"mediumvioletred", 0xC71585}, {"midnightblue", 0x191970}, {"mintcream", 0xF5FFFA},
        {"mistyrose", 0xFFE4E1}, {"moccasin", 0xFFE4B5}, {"navajowhite", 0xFFDEAD},
        {"navy", 0x000080}, {"oldlace", 0xFDF5E6}, {"olive", 0x808000}, {"olivedrab", 0x6B8E23},
        {"orange", 0xFFA500}, {"orangered", 0xFF4500}, {"orchid", 0xDA70D6},
        {"palegoldenrod", 0xEEE8AA}, {"palegreen", 0x98FB98}, {"paleturquoise", 0xAFEEEE},
        {"palevioletred", 0xDB7093}, {"papayawhip", 0xFFEFD5}, {"peachpuff", 0xFFDAB9},
        {"peru", 0xCD853F}, {"pink", 0xFFC0CB}, {"plum", 0xDDA0DD}, {"powderblue", 0xB0E0E6},
        {"purple", 0x800080}, {"rebeccapurple", 0x663399}, {"red", 0xFF0000},
        {"rosybrown", 0xBC8F8F}, {"royalblue", 0x4169E1}, {"saddlebrown", 0x8B4513},
        {"salmon", 0xFA8072}, {"sandybrown", 0xF4A460}, {"seagreen", 0x2E8B57},
        {"seashell", 0xFFF5EE}, {"sienna", 0xA0522D}, {"silver", 0xC0C0C0}, {"skyblue", 0x87CEEB},
        {"slateblue", 0x6A5ACD}, {"slategray", 0x708090}, {"slategrey", 0x708090},
        {"snow", 0xFFFAFA}, {"springgreen", 0x00FF7F}, {"steelblue", 0x4682B4}, {"tan", 0xD2B48C},
        {"teal", 0x008080}, {"thistle", 0xD8BFD8}, {"tomato", 0xFF6347}, {"turquoise", 0x40E0D0},
        {"violet", 0xEE82EE}, {"wheat", 0xF5DEB3}, {"white", 0xFFFFFF}, {"whitesmoke", 0xF5F5F5},
        {"yellow", 0xFFFF00}, {"yellowgreen", 0x9ACD32},
    };
    // clang-format on
    return names;
}

harness::Rgb fromHex(uint32_t rgb) {
    return {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)};
}

std::string trimmedLower(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (!std::isspace(static_cast<unsigned char>(c))) {
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return out;
}

// The numbers inside a function's parentheses, separated by commas, or by
// spaces with the alpha after a slash (CSS's newer form); each keeps its '%'.
bool functionArguments(const std::string& text, std::vector<std::string>& out) {
    std::string item;
    bool spaced = text.find(',') == std::string::npos;
    for (char c : text) {
        const bool separator =
            c == ',' || c == '/' || (spaced && std::isspace(static_cast<unsigned char>(c)));
        if (separator) {
            if (!item.empty())
                out.push_back(item);
            else if (!spaced)
                return false;
            item.clear();
        } else if (!std::isspace(static_cast<unsigned char>(c))) {
            item += c;
        }
    }
    if (!item.empty()) out.push_back(item);
    return out.size() == 3 || out.size() == 4;
}

// A number, or a percentage as `percentScale` times its fraction.
bool number(const std::string& text, double percentScale, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || !std::isfinite(v)) return false;
    if (*end == '%') {
        v = v / 100.0 * percentScale;
        ++end;
    }
    if (*end != '\0') return false;
    out = v;
    return true;
}

uint8_t byteOf(double v) { return static_cast<uint8_t>(std::clamp(v + 0.5, 0.0, 255.0)); }

// Hue in degrees, saturation and lightness 0 … 1, as CSS converts them.
harness::Rgb fromHsl(double hue, double s, double l) {
    hue = std::fmod(std::fmod(hue, 360.0) + 360.0, 360.0) / 30.0;
    s = std::clamp(s, 0.0, 1.0), l = std::clamp(l, 0.0, 1.0);
    const double a = s * std::min(l, 1 - l);
    auto f = [&](double n) {
        const double k = std::fmod(n + hue, 12.0);
        return 255 * (l - a * std::max(-1.0, std::min({k - 3, 9 - k, 1.0})));
    };
    return {byteOf(f(0)), byteOf(f(8)), byteOf(f(4))};
}

std::optional<Colour> fromHexDigits(const std::string& digits) {
    if (digits.find_first_not_of("0123456789abcdef") != std::string::npos) return std::nullopt;
    auto nibble = [&](std::size_t k) {
        return static_cast<uint32_t>(std::stoul(digits.substr(k, 1), nullptr, 16));
    };
    Colour colour;
    if (digits.size() == 3 || digits.size() == 4) {
        colour.rgb = {static_cast<uint8_t>(nibble(0) * 17), static_cast<uint8_t>(nibble(1) * 17),
                      static_cast<uint8_t>(nibble(2) * 17)};
        if (digits.size() == 4) colour.alpha = nibble(3) * 17 / 255.0;
        return colour;
    }
    if (digits.size() == 6 || digits.size() == 8) {
        const uint32_t v = static_cast<uint32_t>(std::stoul(digits.substr(0, 6), nullptr, 16));
        colour.rgb = fromHex(v);
        if (digits.size() == 8) colour.alpha = std::stoul(digits.substr(6), nullptr, 16) / 255.0;
        return colour;
    }
    return std::nullopt;
}

}  // namespace

std::optional<Colour> parseColourWithAlpha(const std::string& text) {
    const std::string c = trimmedLower(text);
    if (c.size() > 1 && c[0] == '#') return fromHexDigits(c.substr(1));
    const std::size_t open = c.find('(');
    if (open != std::string::npos && c.back() == ')') {
        const std::string name = c.substr(0, open);
        std::vector<std::string> args;
        if (!functionArguments(text.substr(text.find('(') + 1, text.rfind(')') - text.find('(') - 1), args)) {
            return std::nullopt;
        }
        Colour colour;
        if (args.size() == 4 && !number(args[3], 1, colour.alpha)) return std::nullopt;
        colour.alpha = std::clamp(colour.alpha, 0.0, 1.0);
        double v[3];
        if (name == "rgb" || name == "rgba") {
            for (int k = 0; k < 3; ++k) {
                if (!number(args[k], 255, v[k])) return std::nullopt;
            }
            colour.rgb = {byteOf(v[0]), byteOf(v[1]), byteOf(v[2])};
            return colour;
        }
        if (name == "hsl" || name == "hsla") {
            std::string hue = args[0];
            if (hue.size() > 3 && hue.compare(hue.size() - 3, 3, "deg") == 0) hue.resize(hue.size() - 3);
            if (!number(hue, 1, v[0]) || !number(args[1], 1, v[1]) || !number(args[2], 1, v[2]) ||
                args[1].back() != '%' || args[2].back() != '%') {
                return std::nullopt;
            }
            colour.rgb = fromHsl(v[0], v[1], v[2]);
            return colour;
        }
        return std::nullopt;
    }
    if (c == "transparent") return Colour{{0, 0, 0}, 0};
    const auto named = namedColours().find(c);
    if (named != namedColours().end()) return Colour{fromHex(named->second), 1};
    return std::nullopt;
}

std::optional<harness::Rgb> parseColour(const std::string& text) {
    if (const auto colour = parseColourWithAlpha(text)) return colour->rgb;
    return std::nullopt;
}

}  // namespace sorvel
