/*
 * Turns the text of two style properties into values the renderer can use. One part looks a blend
 * keyword up in a fixed table; the other reads the paint-order property through the cascade, so an
 * unset one yields its initial value, and ranks fill, stroke and markers.
 */
#include "SvgBlending.h"

#include "SvgCascade.h"

#include <algorithm>
#include <sstream>

namespace sorvel::svg {

namespace {

struct NamedMode {
    const char* keyword;
    harness::BlendMode mode;
};
constexpr NamedMode kModes[] = {
    {"normal", harness::BlendMode::normal},
    {"multiply", harness::BlendMode::multiply},
    {"screen", harness::BlendMode::screen},
    {"overlay", harness::BlendMode::overlay},
    {"darken", harness::BlendMode::darken},
    {"lighten", harness::BlendMode::lighten},
    {"color-dodge", harness::BlendMode::colorDodge},
    {"color-burn", harness::BlendMode::colorBurn},
    {"hard-light", harness::BlendMode::hardLight},
    {"soft-light", harness::BlendMode::softLight},
    {"difference", harness::BlendMode::difference},
    {"exclusion", harness::BlendMode::exclusion},
    {"hue", harness::BlendMode::hue},
    {"saturation", harness::BlendMode::saturation},
    {"color", harness::BlendMode::color},
    {"luminosity", harness::BlendMode::luminosity},
};

}  // namespace

// The comparison is exact, so a keyword in other letter case or with spaces around it also ends in
// normal.
harness::BlendMode blendMode(const std::string& keyword) {
    for (const NamedMode& m : kModes) {
        if (keyword == m.keyword) return m.mode;
    }
    return harness::BlendMode::normal;
}

std::array<int, 3> paintOrder(const Properties& own) {
    std::array<int, 3> order{0, 1, 2};
    std::istringstream words(property(own, "paint-order"));
    std::string word;
    std::size_t next = 0;
    while (words >> word && next < 3) {
        const int part = word == "fill" ? 0 : word == "stroke" ? 1 : word == "markers" ? 2 : -1;
        // The initial value "normal" is skipped here like any unknown word, which leaves the order
        // at 0, 1, 2.
        if (part < 0) continue;
        // Move `part` to place `next`, keeping the rest in their order.
        const auto at = std::find(order.begin() + static_cast<std::ptrdiff_t>(next), order.end(), part);
        // A part named twice already lies before `next`, so the search misses it and its first
        // place stands.
        if (at == order.end()) continue;
        // For "markers stroke", 0 1 2 becomes 2 0 1 and then 2 1 0.
        std::rotate(order.begin() + static_cast<std::ptrdiff_t>(next), at, at + 1);
        ++next;
    }
    return order;
}

}  // namespace sorvel::svg
