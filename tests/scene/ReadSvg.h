// An SVG body read as a scene (in a root of a 100 × 100 view box unless
// told), with its artwork, styles and warnings at hand.
#pragma once

#include "ReadScene.h"

#include <stdexcept>
#include <string>
#include <vector>

struct Svg : ReadScene {
    explicit Svg(const std::string& body, const std::string& root = "viewBox='0 0 100 100'")
        : ReadScene(sorvel::readSvgScene, "t.svg",
                    "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' " +
                        root + ">" + body + "</svg>") {}

    ArtHandle art(std::size_t k) const { return scene.artwork.at(k); }
    const harness::GroupArt& group(std::size_t k) const {
        const harness::GroupArt* g = document.groupArt(art(k));
        if (!g) throw std::runtime_error("artwork " + std::to_string(k) + " is no group");
        return *g;
    }
    // The style of a path or compound path.
    const harness::ArtStyle& style(ArtHandle a) const {
        if (const harness::PathArt* p = document.pathArt(a)) return p->style;
        if (const harness::CompoundPathArt* c = document.compoundPathArt(a)) return c->style;
        throw std::runtime_error("no path or compound path");
    }
    const harness::ArtStyle& style(std::size_t k) const { return style(art(k)); }
};

inline std::string errorOf(const std::string& body, const std::string& root = "viewBox='0 0 100 100'") {
    try {
        Svg{body, root};
    } catch (const sorvel::SceneError& e) {
        return e.what();
    }
    return "";
}

inline int count(const std::vector<std::string>& warnings, const std::string& part) {
    int n = 0;
    for (const std::string& w : warnings) n += w.find(part) != std::string::npos;
    return n;
}
