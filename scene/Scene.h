// A scene: artwork read from a JSON or SVG file straight into the host's
// document, and the scene's settings. The paths the path pipeline takes come
// with their three quantities (falloff on each side, value along the path),
// each either one constant or one AnchorValues entry per anchor; the arts the
// art pipeline draws are listed in paint order; the art pipeline's settings
// name a default set and override any of its fields.
#pragma once

#include "document/Document.h"

#include <sorvel/SorvelSuite.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sorvel {

// A scene that cannot be read: the message names the file, the line or
// element, and what was expected.
class SceneError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A constant, or one entry per anchor of its path.
struct Quantity {
    float constant = 0.0f;
    std::vector<AnchorValues> perAnchor;  // empty: the constant
    bool isProfile() const { return !perAnchor.empty(); }
};

// One path of the document as the path pipeline takes it: a path art (a
// subpath of a compound path is a path of its own).
struct ScenePath {
    std::string origin;  // where it was read: "paths[2]", "line 14 <circle>"
    ArtHandle art = nullptr;
    // False for a path that paints nothing: no fill and no stroke, hidden, or
    // clipped away. Front ends skip it and say so.
    bool paints = true;
    // Absent: the scene's own.
    std::optional<Quantity> falloffA, falloffB, pathValue;
    // A colour curve's colours on side A and side B (ColourCurves.h): for
    // the art pipeline, strokes beside the path, which itself paints nothing.
    std::optional<harness::Rgb> colourA, colourB;
    // Colours at anchors along each side, one entry per anchor (empty: none
    // on that side); where a side has any, they decide its colours.
    std::vector<std::optional<harness::Rgb>> anchorColoursA, anchorColoursB;
    bool hasColours() const { return colourA || colourB || !anchorColoursA.empty() || !anchorColoursB.empty(); }
};

// The art pipeline's parameters: a default set and the fields overridden.
struct ArtSettings {
    std::string preset = "feather";  // feather, color, falloff
    float distance = 4.0f;           // points, for the feather and colour sets
    float resolution = 1.0f;
    float feather = 0.25f;
    // The flags' names as the scene gives them, replacing the set's flags;
    // the session reads them (a name it does not know is the scene's fault).
    std::optional<std::vector<std::string>> flags;
    std::optional<int16_t> iterations, maxDepth;
};

struct Scene {
    std::string file;
    std::vector<ScenePath> paths;    // document order
    std::vector<ArtHandle> artwork;  // the top-level arts that paint, in paint order
    // The area the scene is drawn on, in document units: an SVG's viewport,
    // a JSON scene's "canvas". Absent: none was named.
    std::optional<GridBounds> canvas;
    Quantity falloffA{10.0f, {}}, falloffB{10.0f, {}}, pathValue{1.0f, {}};
    bool spreadPathValue = true;
    bool falloffFieldOnly = false;
    std::optional<int16_t> iterations, maxDepth;  // the path pipeline's solver
    ArtSettings art;
    std::vector<std::string> warnings;  // what was read but is not drawn
};

// The largest scene file read, in bytes; a larger one is refused before it
// is read.
constexpr std::size_t kMaxSceneBytes = std::size_t{64} << 20;

enum class SceneKind { json, svg };

// The one rule for what a scene is: by its name's extension, .svg or .json in
// any letter case; a name with neither (standard input, a file the page was
// handed) by its text: markup (after spaces and a byte-order mark) is SVG.
SceneKind sceneKindOf(const std::string& name, const std::string& text);

// A scene file read whole, its artwork added to `document`; throws
// SceneError when it cannot be read (a folder, a file too large, a file of
// the wrong form: the document may then hold part of the artwork).
Scene readScene(const std::string& file, harness::Document& document);
// A scene's text of either kind, as sceneKindOf says; `name` is the file
// the messages name.
Scene readSceneText(const std::string& name, const std::string& text, harness::Document& document);
Scene readJsonScene(const std::string& file, const std::string& text, harness::Document& document);
Scene readSvgScene(const std::string& file, const std::string& text, harness::Document& document);

}  // namespace sorvel
