// JSON scenes (the format is described in the README's gallery section).
#include "Colour.h"
#include "ColourCurves.h"
#include "Scene.h"

#include "client/PathBuilders.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <initializer_list>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace sorvel {

namespace {

using nlohmann::json;

// Section - Reading values with their place in the file
// ======================================================

class Reader {
public:
    explicit Reader(std::string file) : file_(std::move(file)) {}

    [[noreturn]] void fail(const std::string& where, const std::string& expected) const {
        refuse(where, "expected " + expected);
    }
    [[noreturn]] void refuse(const std::string& where, const std::string& what) const {
        throw SceneError(file_ + ": " + where + ": " + what);
    }

    float number(const json& value, const std::string& where) const {
        if (!value.is_number()) fail(where, "a number");
        const double v = value.get<double>();
        if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) {
            fail(where, "a finite number");
        }
        return static_cast<float>(v);
    }

    // An integer from `low` to `high`; one past a 64-bit integer's range is
    // read as unsigned by the parser, so it is compared as that, never wrapped.
    int64_t integer(const json& value, const std::string& where, int64_t low, int64_t high,
                    const std::string& expected) const {
        if (!value.is_number_integer()) fail(where, expected);
        if (value.is_number_unsigned()) {
            if (value.get<uint64_t>() > static_cast<uint64_t>(high)) fail(where, expected);
            return static_cast<int64_t>(value.get<uint64_t>());
        }
        const auto v = value.get<int64_t>();
        if (v < low || v > high) fail(where, expected);
        return v;
    }

    int16_t shortInteger(const json& value, const std::string& where) const {
        return static_cast<int16_t>(integer(value, where, -32768, 32767, "an integer from -32768 to 32767"));
    }

    bool boolean(const json& value, const std::string& where) const {
        if (!value.is_boolean()) fail(where, "true or false");
        return value.get<bool>();
    }

    PathPoint point(const json& value, const std::string& where) const {
        if (!value.is_array() || value.size() != 2) fail(where, "a point [x, y]");
        return {number(value[0], where + "[0]"), number(value[1], where + "[1]")};
    }

    harness::Rgb colour(const json& value, const std::string& where) const {
        if (value.is_array() && value.size() == 3) {
            harness::Rgb rgb;
            uint8_t* channels[] = {&rgb.red, &rgb.green, &rgb.blue};
            for (std::size_t k = 0; k < 3; ++k) {
                *channels[k] = static_cast<uint8_t>(integer(value[k], where + "[" + std::to_string(k) + "]",
                                                            0, 255, "a channel from 0 to 255"));
            }
            return rgb;
        }
        if (value.is_string()) {
            if (const auto rgb = parseColour(value.get<std::string>())) return *rgb;
        }
        fail(where, "a colour: [r, g, b], a name, #rgb, #rrggbb or rgb(r, g, b)");
    }

    // A constant, or one entry per anchor: v (first = second = third = v) or
    // [first, second, third].
    Quantity quantity(const json& value, const std::string& where, std::size_t anchors) const {
        if (value.is_number()) return Quantity{number(value, where), {}};
        if (!value.is_array()) fail(where, "a number or an array of one entry per anchor");
        if (anchors == 0) fail(where, "a constant: per-anchor values need a path's anchors");
        if (value.size() != anchors) {
            fail(where, std::to_string(anchors) + " entries, one per anchor (got " +
                            std::to_string(value.size()) + ")");
        }
        Quantity q;
        for (std::size_t k = 0; k < value.size(); ++k) {
            const std::string at = where + "[" + std::to_string(k) + "]";
            const json& entry = value[k];
            if (entry.is_number()) {
                const float v = number(entry, at);
                q.perAnchor.push_back({v, v, v});
            } else if (entry.is_array() && entry.size() == 3) {
                q.perAnchor.push_back({number(entry[0], at + "[0]"), number(entry[1], at + "[1]"),
                                       number(entry[2], at + "[2]")});
            } else {
                fail(at, "a number or [first, second, third]");
            }
        }
        return q;
    }

    // The keys of `object` that are not among `known`, in the order the parser keeps (by name).
    static std::vector<std::string> unknownKeys(const json& object,
                                                std::initializer_list<const char*> known) {
        std::vector<std::string> unknown;
        if (!object.is_object()) return unknown;
        for (const auto& item : object.items()) {
            bool found = false;
            for (const char* k : known) found = found || item.key() == k;
            if (!found) unknown.push_back(item.key());
        }
        return unknown;
    }

    // One warning for each key of `object` that is not among `known`.
    void warnUnknownKeys(const json& object, const std::string& where,
                         std::initializer_list<const char*> known, Scene& scene) const {
        std::string list;
        for (const char* k : known) list += (list.empty() ? "" : ", ") + std::string(k);
        for (const std::string& key : unknownKeys(object, known)) {
            scene.warnings.push_back(file_ + ": " + where + ": unknown key '" + key +
                                     "' is ignored (known: " + list + ")");
        }
    }

private:
    std::string file_;
};

// Section - Paths
// ===============

PathSegment anchorFrom(const Reader& in, const json& value, const std::string& where) {
    if (value.is_array()) {
        const PathPoint at = in.point(value, where);
        return {at, at, at, 0};
    }
    if (!value.is_object() || !value.contains("at")) {
        in.fail(where, "an anchor: [x, y] or {\"at\": [x, y], \"in\": [x, y], \"out\": [x, y]}");
    }
    const PathPoint at = in.point(value["at"], where + ".at");
    const PathPoint before = value.contains("in") ? in.point(value["in"], where + ".in") : at;
    const PathPoint after = value.contains("out") ? in.point(value["out"], where + ".out") : at;
    return {at, before, after, 0};
}

// Handles of a smooth path through the anchors, in place of any written: those
// the harness gives a smooth path (a cardinal spline's).
void smoothHandles(std::vector<PathSegment>& segments, bool closed) {
    std::vector<PathPoint> points;
    for (const PathSegment& s : segments) points.push_back(s.anchor);
    harness::Document scratch;
    segments = scratch.pathArt(harness::addSmoothPath(scratch, points, closed))->segments;
}

// An anchor's own colours on either side ("colorA", "colorB"; null: none),
// as entries k of the path's lists of `count`, made when the first is met.
void anchorColoursFrom(const Reader& in, const json& value, const std::string& where, std::size_t k,
                       std::size_t count, ScenePath& path) {
    if (!value.is_object()) return;
    for (const auto& [key, list] : {std::pair{"colorA", &path.anchorColoursA}, std::pair{"colorB", &path.anchorColoursB}}) {
        if (!value.contains(key) || value[key].is_null()) continue;
        if (list->empty()) list->resize(count);
        (*list)[k] = in.colour(value[key], where + "." + key);
    }
}

// The path made in `document`; its scene entry in `path`.
void pathFrom(const Reader& in, const json& value, const std::string& where, harness::Document& document,
              ScenePath& path, Scene& scene) {
    if (!value.is_object()) in.fail(where, "a path object");
    in.warnUnknownKeys(
        value, where,
        {"anchors", "closed", "smooth", "fill", "falloffA", "falloffB", "value", "colorA", "colorB"}, scene);
    path.origin = where;
    if (!value.contains("anchors") || !value["anchors"].is_array()) {
        in.fail(where + ".anchors", "an array of anchors");
    }
    const json& anchors = value["anchors"];
    if (anchors.empty()) in.fail(where + ".anchors", "at least one anchor");
    std::vector<PathSegment> segments;
    for (std::size_t k = 0; k < anchors.size(); ++k) {
        const std::string at = where + ".anchors[" + std::to_string(k) + "]";
        in.warnUnknownKeys(anchors[k], at, {"at", "in", "out", "colorA", "colorB"}, scene);
        segments.push_back(anchorFrom(in, anchors[k], at));
        anchorColoursFrom(in, anchors[k], at, k, anchors.size(), path);
    }
    bool closed = false;
    if (value.contains("closed")) closed = in.boolean(value["closed"], where + ".closed");
    if (value.contains("smooth") && in.boolean(value["smooth"], where + ".smooth")) {
        smoothHandles(segments, closed);
    }
    if (value.contains("colorA")) path.colourA = in.colour(value["colorA"], where + ".colorA");
    if (value.contains("colorB")) path.colourB = in.colour(value["colorB"], where + ".colorB");
    harness::ArtStyle style = harness::ArtStyle::filled({});
    // A colour curve is drawn by its strokes: it paints nothing itself unless filled.
    if (path.hasColours()) style.fill = harness::Paint{};
    if (value.contains("fill")) {
        if (value["fill"].is_null()) {
            style.fill = harness::Paint{};
        } else {
            style.fill = harness::Paint::solidColour(in.colour(value["fill"], where + ".fill"));
        }
    }
    path.paints = style.fill.kind != harness::PaintKind::none || path.hasColours();
    const std::size_t n = segments.size();
    path.art = document.addPath(std::move(segments), closed, style);
    if (value.contains("falloffA")) path.falloffA = in.quantity(value["falloffA"], where + ".falloffA", n);
    if (value.contains("falloffB")) path.falloffB = in.quantity(value["falloffB"], where + ".falloffB", n);
    if (value.contains("value")) path.pathValue = in.quantity(value["value"], where + ".value", n);
}

// "canvas": {"x", "y", "width", "height"}: its left, bottom corner and size in points.
GridBounds canvasFrom(const Reader& in, const json& value, Scene& scene) {
    if (!value.is_object() || !value.contains("width") || !value.contains("height")) {
        in.fail("canvas", "an object {\"x\", \"y\", \"width\", \"height\"}");
    }
    in.warnUnknownKeys(value, "canvas", {"x", "y", "width", "height"}, scene);
    const float x = value.contains("x") ? in.number(value["x"], "canvas.x") : 0.0f;
    const float y = value.contains("y") ? in.number(value["y"], "canvas.y") : 0.0f;
    const float width = in.number(value["width"], "canvas.width");
    const float height = in.number(value["height"], "canvas.height");
    if (!(width > 0) || !(height > 0)) in.fail("canvas", "a width and a height above 0");
    GridBounds bounds{};
    bounds.left = x;
    bounds.bottom = y;
    bounds.right = x + width;
    bounds.top = y + height;
    return bounds;
}

// Section - The art settings
// ==========================

void readArt(const Reader& in, const json& value, Scene& scene) {
    if (!value.is_object()) in.fail("art", "an object");
    in.warnUnknownKeys(value, "art",
                       {"preset", "distance", "resolution", "feather", "flags", "iterations", "maxDepth"},
                       scene);
    ArtSettings& art = scene.art;
    if (value.contains("preset")) {
        const json& preset = value["preset"];
        if (!preset.is_string() || (preset != "feather" && preset != "color" && preset != "falloff")) {
            in.fail("art.preset", "feather, color or falloff");
        }
        art.preset = preset.get<std::string>();
    }
    if (value.contains("distance")) art.distance = in.number(value["distance"], "art.distance");
    if (value.contains("resolution")) art.resolution = in.number(value["resolution"], "art.resolution");
    if (value.contains("feather")) art.feather = in.number(value["feather"], "art.feather");
    if (value.contains("iterations")) art.iterations = in.shortInteger(value["iterations"], "art.iterations");
    if (value.contains("maxDepth")) art.maxDepth = in.shortInteger(value["maxDepth"], "art.maxDepth");
    if (value.contains("flags")) {
        const json& flags = value["flags"];
        if (!flags.is_array()) in.fail("art.flags", "an array of flag names");
        std::vector<std::string> names;
        for (std::size_t k = 0; k < flags.size(); ++k) {
            if (!flags[k].is_string()) in.fail("art.flags[" + std::to_string(k) + "]", "a flag name");
            names.push_back(flags[k].get<std::string>());
        }
        art.flags = std::move(names);
    }
}

// "line 3, column 7" of a byte offset.
std::string lineAndColumn(const std::string& text, std::size_t byte) {
    std::size_t line = 1, column = 1;
    for (std::size_t k = 0; k < byte && k < text.size(); ++k) {
        if (text[k] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Limits checked while the text is parsed, before the whole document is
// built: anchors of one path (its 16-bit segment count), anchors of the
// scene, and values of the file, so that memory stays a small multiple of
// the file and the refusal comes as soon as a limit is passed.
constexpr std::size_t kMaxAnchorsPerPath = 32767;
constexpr std::size_t kMaxAnchorsPerScene = 1000000;
constexpr std::size_t kMaxValues = 5000000;

class LimitsWhileParsing {
public:
    explicit LimitsWhileParsing(std::string file) : file_(std::move(file)) {}

    bool operator()(int depth, json::parse_event_t event, json& parsed) {
        using E = json::parse_event_t;
        const std::size_t d = static_cast<std::size_t>(depth);
        if (event == E::key) {
            if (keys_.size() <= d) keys_.resize(d + 1);
            keys_[d] = parsed.get<std::string>();
            return true;
        }
        const bool starts = event == E::object_start || event == E::array_start || event == E::value;
        if (!starts) {
            if (event == E::array_end && depth == kAnchorsDepth) inAnchors_ = false;
            if (event == E::array_end && depth == 1) inPaths_ = false;
            return true;
        }
        if (++values_ > kMaxValues) {
            throw SceneError(file_ + ": more than " + std::to_string(kMaxValues) +
                             " values, more than a scene may hold");
        }
        if (inPaths_ && depth == 2) ++path_;
        if (inAnchors_ && depth == kAnchorsDepth + 1) {
            if (++anchors_ > kMaxAnchorsPerPath) {
                throw SceneError(file_ + ": paths[" + std::to_string(path_ - 1) +
                                 "]: " + std::to_string(anchors_) +
                                 " segments, more than a path's 16-bit segment count holds (32767)");
            }
            if (++sceneAnchors_ > kMaxAnchorsPerScene) {
                throw SceneError(file_ + ": paths[" + std::to_string(path_ - 1) + "]: more than " +
                                 std::to_string(kMaxAnchorsPerScene) +
                                 " anchors in the scene, more than "
                                 "a scene may hold");
            }
        }
        if (event == E::array_start && d < keys_.size()) {
            if (depth == 1 && keys_[1] == "paths") inPaths_ = true, path_ = 0;
            if (depth == kAnchorsDepth && inPaths_ && keys_[d] == "anchors") inAnchors_ = true, anchors_ = 0;
        }
        return true;
    }

private:
    // {"paths": [{"anchors": [...]}]}: the top object at 0, paths' array at 1,
    // a path at 2, its anchors' array at 3.
    static constexpr int kAnchorsDepth = 3;
    std::string file_;
    std::vector<std::string> keys_;
    bool inPaths_ = false, inAnchors_ = false;
    std::size_t path_ = 0, anchors_ = 0, sceneAnchors_ = 0, values_ = 0;
};

// The strokes of the scene's colour curves, a pixel and a half wide at the
// scene's resolution, after the artwork that paints; over the scene's canvas
// when it has one, so that the colours flow across all of it.
void addColourCurves(harness::Document& document, Scene& scene) {
    bool any = false;
    for (const ScenePath& path : scene.paths) {
        if (!path.hasColours()) continue;
        addColourStrokes(document, path.art, {path.colourA, path.anchorColoursA},
                         {path.colourB, path.anchorColoursB}, 1.5 / double{scene.art.resolution}, scene.artwork);
        any = true;
    }
    if (any && scene.canvas) addFrame(document, *scene.canvas, scene.artwork);
}

}  // namespace

Scene readJsonScene(const std::string& file, const std::string& text, harness::Document& document) {
    if (text.size() > kMaxSceneBytes) {
        throw SceneError(file + ": " + std::to_string(text.size()) + " bytes, more than a scene may hold (" +
                         std::to_string(kMaxSceneBytes) + ")");
    }
    json root;
    try {
        LimitsWhileParsing limits(file);
        root = json::parse(text, std::ref(limits));
    } catch (const json::parse_error& e) {
        // The library's text after its own "[json.exception...] parse error at ...: ".
        std::string what = e.what();
        const std::size_t colon = what.find(": ", what.find("parse error"));
        if (colon != std::string::npos) what = what.substr(colon + 2);
        const std::size_t at = e.byte > 0 ? e.byte - 1 : 0;
        throw SceneError(file + ": " + lineAndColumn(text, at) + ": not valid JSON: " + what);
    } catch (const json::exception& e) {
        // Anything else the parser refuses, such as a number beyond a double's range.
        std::string what = e.what();
        const std::size_t bracket = what.find("] ");
        if (bracket != std::string::npos) what = what.substr(bracket + 2);
        throw SceneError(file + ": not valid JSON: " + what);
    }
    const Reader in(file);
    if (!root.is_object()) in.fail("the top level", "an object with \"paths\"");
    Scene scene;
    scene.file = file;
    const std::initializer_list<const char*> topKeys = {
        "paths",  "canvas",           "falloffA",   "falloffB", "value",
        "spread", "falloffFieldOnly", "iterations", "maxDepth", "art"};
    in.warnUnknownKeys(root, "the top level", topKeys, scene);
    if (!root.contains("paths")) {
        // Most often a misspelt key: the refusal names what the file has instead.
        const std::vector<std::string> unknown = Reader::unknownKeys(root, topKeys);
        std::string what = "an array of paths; the top level has no \"paths\"";
        for (std::size_t k = 0; k < unknown.size(); ++k) {
            what += (k > 0                 ? ", '"
                     : unknown.size() == 1 ? " but the unknown key '"
                                           : " but the unknown keys '") +
                    unknown[k] + "'";
        }
        in.fail("paths", what);
    }
    if (!root["paths"].is_array()) in.fail("paths", "an array of paths");
    const json& paths = root["paths"];
    for (std::size_t k = 0; k < paths.size(); ++k) {
        ScenePath& path = scene.paths.emplace_back();
        pathFrom(in, paths[k], "paths[" + std::to_string(k) + "]", document, path, scene);
        if (path.paints && !path.hasColours()) scene.artwork.push_back(path.art);
    }
    if (root.contains("canvas")) scene.canvas = canvasFrom(in, root["canvas"], scene);
    if (root.contains("falloffA")) scene.falloffA = in.quantity(root["falloffA"], "falloffA", 0);
    if (root.contains("falloffB")) scene.falloffB = in.quantity(root["falloffB"], "falloffB", 0);
    if (root.contains("value")) scene.pathValue = in.quantity(root["value"], "value", 0);
    if (root.contains("spread")) scene.spreadPathValue = in.boolean(root["spread"], "spread");
    if (root.contains("falloffFieldOnly")) {
        scene.falloffFieldOnly = in.boolean(root["falloffFieldOnly"], "falloffFieldOnly");
    }
    if (root.contains("iterations")) scene.iterations = in.shortInteger(root["iterations"], "iterations");
    if (root.contains("maxDepth")) scene.maxDepth = in.shortInteger(root["maxDepth"], "maxDepth");
    if (root.contains("art")) readArt(in, root["art"], scene);
    addColourCurves(document, scene);
    return scene;
}

}  // namespace sorvel
