// A scene read into a document of its own, with the path arts it made at hand.
#pragma once

#include "Scene.h"

#include "document/Document.h"

#include <string>

struct ReadScene {
    using Reader = sorvel::Scene (*)(const std::string&, const std::string&, harness::Document&);

    ReadScene(Reader reader, const std::string& file, const std::string& text)
        : scene(reader(file, text, document)) {}

    // The k-th path the scene lists, as the document holds it.
    const harness::PathArt& path(std::size_t k) const { return *document.pathArt(scene.paths.at(k).art); }

    harness::Document document;
    sorvel::Scene scene;
};
