// SVG style declarations, and the text helpers the reader shares.
#include "Svg.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace sorvel::svg {

std::vector<Declaration> parseDeclarations(const std::string& text) {
    std::vector<Declaration> out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(';', at);
        if (end == std::string::npos) end = text.size();
        const std::string item = text.substr(at, end - at);
        at = end + 1;
        const std::size_t colon = item.find(':');
        if (colon == std::string::npos) continue;
        Declaration d;
        d.property = trimmed(item.substr(0, colon));
        std::transform(d.property.begin(), d.property.end(), d.property.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        d.value = trimmed(item.substr(colon + 1));
        const std::size_t bang = d.value.find('!');
        if (bang != std::string::npos && trimmed(d.value.substr(bang + 1)) == "important") {
            d.important = true;
            d.value = trimmed(d.value.substr(0, bang));
        }
        if (!d.property.empty()) out.push_back(std::move(d));
    }
    return out;
}

// Section - Text
// ==============

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool equalsLower(const std::string& text, const char* lower) {
    if (text.size() != std::strlen(lower)) return false;
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (std::tolower(static_cast<unsigned char>(text[k])) != lower[k]) return false;
    }
    return true;
}

}  // namespace sorvel::svg
