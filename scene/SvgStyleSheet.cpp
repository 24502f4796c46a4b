// Style sheets of simple selectors, as drawing programs write them into a
// <style> element: .st0{fill:#fff} #logo, path{stroke:none}.
#include "Svg.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace sorvel::svg {

namespace {

// The text without its /* comments */.
std::string withoutComments(const std::string& text) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find("/*", at);
        out += text.substr(at, open == std::string::npos ? std::string::npos : open - at);
        if (open == std::string::npos) break;
        const std::size_t close = text.find("*/", open + 2);
        at = close == std::string::npos ? text.size() : close + 2;
    }
    return out;
}

bool nameCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':';
}

}  // namespace

void StyleSheet::add(const std::string& raw) {
    const std::string text = withoutComments(raw);
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find('{', at);
        if (open == std::string::npos) break;
        const std::string prelude = trimmed(text.substr(at, open - at));
        // A block's end, counting nested blocks (an @media rule holds rules).
        std::size_t close = open + 1;
        for (int depth = 1; close < text.size() && depth > 0; ++close) {
            depth += text[close] == '{' ? 1 : text[close] == '}' ? -1 : 0;
        }
        const std::string body = text.substr(open + 1, close - open - 2);
        at = close;
        if (prelude.empty() || prelude[0] == '@') {
            ++leftOut_;
            continue;
        }
        const std::vector<Declaration> declarations = parseDeclarations(body);
        std::stringstream list(prelude);
        std::string one;
        while (std::getline(list, one, ',')) {
            one = trimmed(one);
            Selector selector;
            bool simple = !one.empty();
            std::size_t k = 0;
            int ids = 0, classes = 0, elements = 0;
            while (simple && k < one.size()) {
                const char kind = one[k];
                const bool marked = kind == '.' || kind == '#';
                if (kind == '*') {
                    ++k;
                    continue;
                }
                const std::size_t start = marked ? k + 1 : k;
                std::size_t end = start;
                while (end < one.size() && nameCharacter(one[end])) ++end;
                if (end == start) {
                    simple = false;  // a combinator, an attribute or a pseudo-class
                    break;
                }
                const std::string name = one.substr(start, end - start);
                if (kind == '.') {
                    selector.classes.push_back(name), ++classes;
                } else if (kind == '#') {
                    selector.id = name, ++ids;
                } else {
                    selector.element = name, ++elements;
                }
                k = end;
            }
            if (!simple) {
                ++leftOut_;
                continue;
            }
            selector.specificity = ids * 10000 + classes * 100 + elements;
            rules_.push_back({selector, declarations});
        }
    }
    std::stable_sort(rules_.begin(), rules_.end(), [](const Rule& a, const Rule& b) {
        return a.selector.specificity < b.selector.specificity;
    });
}

std::vector<Declaration> StyleSheet::matching(const std::string& element, const std::string& id,
                                              const std::string& classList) const {
    std::vector<Declaration> out;
    if (rules_.empty()) return out;
    std::vector<std::string> classes;
    std::istringstream words(classList);
    for (std::string c; words >> c;) classes.push_back(c);
    for (const Rule& rule : rules_) {
        const Selector& s = rule.selector;
        if (!s.element.empty() && s.element != element) continue;
        if (!s.id.empty() && s.id != id) continue;
        const bool all = std::all_of(s.classes.begin(), s.classes.end(), [&](const std::string& c) {
            return std::find(classes.begin(), classes.end(), c) != classes.end();
        });
        if (!all) continue;
        out.insert(out.end(), rule.declarations.begin(), rule.declarations.end());
    }
    return out;
}

}  // namespace sorvel::svg
