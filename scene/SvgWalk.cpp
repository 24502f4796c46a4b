// The record the reader's parts share: references by id, messages and
// warnings, and the counts held to the reader's limits.
#include "SvgWalk.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sorvel::svg {

namespace {

// The referenced id of url(#id) or #id, or empty.
std::string reference(const std::string& text) {
    std::string t = text;
    const std::size_t first = t.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    t = t.substr(first);
    // What follows the closing bracket is ignored, so a paint such as "url(#a) red" still yields
    // the id "a".
    if (t.rfind("url(", 0) == 0) {
        const std::size_t close = t.find(')');
        if (close == std::string::npos) return "";
        t = t.substr(4, close - 4);
        // Drops quotes and spaces, so url( '#a' ) and url(#a) name the same id.
        t.erase(std::remove_if(t.begin(), t.end(), [](char c) { return c == '\'' || c == '"' || c == ' '; }),
                t.end());
    }
    // Only ids in the same file count: a reference with a file name before the # yields nothing.
    if (t.empty() || t[0] != '#') return "";
    return t.substr(1);
}

}  // namespace

void Box::add(double x, double y) {
    if (empty) {
        // The first point replaces the initial zeros. Widening from them instead would pull the
        // origin into every box.
        left = right = x, top = bottom = y, empty = false;
        return;
    }
    left = std::fmin(left, x), right = std::fmax(right, x);
    top = std::fmin(top, y), bottom = std::fmax(bottom, y);
}

void Box::add(const Box& other, const Affine& through) {
    // An empty box still holds zeros as its sides, and mapping them would add a point that no
    // shape has.
    if (other.empty) return;
    // All four corners are needed, since a flip or a turn changes which of them end up outermost.
    for (double x : {other.left, other.right}) {
        for (double y : {other.top, other.bottom}) {
            add(through.a * x + through.c * y + through.e, through.b * x + through.d * y + through.f);
        }
    }
}

std::string localName(const pugi::xml_node& node) {
    const char* colon = std::strchr(node.name(), ':');
    return colon ? colon + 1 : node.name();
}

// `spent_` refers to the outer walk's reference, not to its own counts, so however deep drawings
// nest they all add to the outermost walk's. The outer walk must therefore outlive this one.
Walk::Walk(const std::string& file, const std::string& text, harness::Document& document, Walk* outer)
    : file(file), outer(outer), lines(text), document(document), spent_(outer ? outer->spent_ : ownSpent_) {}

// Section - References
// ====================

pugi::xml_node Walk::target(const std::string& text) const {
    const auto found = ids.find(reference(text));
    return found == ids.end() ? pugi::xml_node() : found->second;
}

pugi::xml_node Walk::referenced(const pugi::xml_node& node, const char* attribute) const {
    std::string text;
    for (const pugi::xml_attribute& a : node.attributes()) {
        const char* colon = std::strchr(a.name(), ':');
        if (std::strcmp(colon ? colon + 1 : a.name(), attribute) == 0) {
            // A prefixed match is kept but the search goes on, so a plain attribute later in the
            // element still replaces it. The order in which the file writes the two does not
            // matter.
            text = a.value();
            if (!colon) break;  // href wins over xlink:href
        }
    }
    return target(text);
}

// Section - Messages
// ==================

std::string Walk::where(const pugi::xml_node& node) const {
    // The offset is a position in the text pugixml parsed, so the line is right only if the walk
    // was constructed with that same text.
    return "line " + std::to_string(lines.lineOf(static_cast<std::size_t>(node.offset_debug()))) + " <" +
           node.name() + ">";
}

void Walk::fail(const pugi::xml_node& node, const std::string& attribute, const std::string& what) const {
    throw SceneError(file + ": " + where(node) + (attribute.empty() ? "" : " " + attribute) + ": " + what);
}

void Walk::recover(const pugi::xml_node& node, const std::string& attribute, const std::string& what,
                   const std::string& outcome) {
    // The key holds the attribute but not the element, so a malformed viewBox on two different
    // elements shares one warning. An entry just made has no text, which is how the next line
    // knows the first place.
    Warning& w = warned_["malformed " + attribute];
    if (w.text.empty()) w.text = where(node) + " " + attribute + ": " + what + "; " + outcome;
    // An element drawn again through <use> is the same place.
    const std::ptrdiff_t place = node.offset_debug();
    // Once the set is full it stops growing, and a place not in it merely sets the flag that makes
    // the count read "more than".
    if (w.places.size() < kPlacesCounted) {
        w.places.insert(place);
    } else if (!w.places.count(place)) {
        w.pastCount = true;
    }
}

std::vector<std::string> Walk::warnings() const {
    std::vector<std::string> out;
    for (const auto& [kind, w] : warned_) {
        // The first place is already named in the text, hence the minus one: three places give
        // "(and 2 more)". Warnings from `warn` have no places, and the test for more than one
        // keeps the unsigned subtraction from wrapping.
        const std::string more = w.places.size() > 1
                                     ? " (and " + std::string(w.pastCount ? "more than " : "") +
                                           std::to_string(w.places.size() - 1) + " more)"
                                     : "";
        out.push_back(file + ": " + w.text + more);
    }
    return out;
}

// Section - Limits
// ================

void Walk::countElement(const pugi::xml_node& node, int depth) {
    if (depth >= kMaxDepth) {
        fail(node, "",
             "elements nested deeper than " + std::to_string(kMaxDepth) +
                 " levels through <use>, more than the reader follows");
    }
    // Counts first and compares after, so exactly kMaxElements are allowed and the next one is
    // refused. The count is shared with the pictures inside the scene.
    if (++spent_.elements > kMaxElements) {
        fail(node, "",
             "more than " + std::to_string(kMaxElements) +
                 " elements drawn through <use>, more than the reader takes");
    }
}

void Walk::countAnchors(const pugi::xml_node& node, std::size_t count) {
    // Compares with what is left instead of adding first, so a huge `count` cannot overflow the
    // sum. Refusing before the addition also keeps the total within the limit, which the unsigned
    // subtraction in anchorsLeft depends on.
    if (count > anchorsLeft()) {
        fail(node, "",
             "more than " + std::to_string(kMaxAnchorsPerScene) +
                 " anchors in the scene, more than the reader takes");
    }
    spent_.anchors += count;
}

}  // namespace sorvel::svg
