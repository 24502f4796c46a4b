// The page's program: the module linked in, started and its suite acquired
// through the harness exactly as the command line does it (sorvel::Session),
// with a small API for the page's worker. Each call runs on a session of its
// own, so that its document holds only the scene it read: the same state the
// command line starts from, and so the same raster.
#include "Rendering.h"
#include "Requests.h"
#include "Session.h"
#include "Scene.h"

#include "Host.h"
#include "render/PngExport.h"
#include "render/Rasterizer.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using emscripten::val;

// Any path names the linked module; this one reads well in messages.
const char* const kModuleName = "Sorvel.ztp";
val bytesOf(const uint8_t* data, std::size_t size) {
    // A copy: a view into the heap would move when memory grows.
    return val::global("Uint8Array").new_(emscripten::typed_memory_view(size, data));
}

val failure(const std::string& kind, const std::string& message, ResultCode code = 0) {
    val out = val::object();
    out.set("ok", false);
    out.set("kind", kind);
    out.set("message", message);
    out.set("code", code);
    return out;
}

val warningsOf(const sorvel::Scene& scene) {
    val list = val::array();
    for (const std::string& w : scene.warnings) list.call<void>("push", w);
    return list;
}

// Document units, y up: top >= bottom.
val boundsOf(const GridBounds& bounds) {
    val out = val::object();
    out.set("left", bounds.left);
    out.set("top", bounds.top);
    out.set("right", bounds.right);
    out.set("bottom", bounds.bottom);
    return out;
}

// The picture of the last call that made one, kept for its PNG: a render
// is shown as RGBA and encoded only when the page exports it.
harness::Picture lastPicture;

// The picture's pixels as RGBA, top row first: gray or RGB, each with alpha
// or without (then opaque), the form a canvas takes.
std::vector<uint8_t> rgbaOf(const harness::Picture& picture) {
    const std::size_t count = std::size_t(picture.width) * std::size_t(picture.height);
    const int32_t n = picture.channels;
    const bool colour = n >= 3, alpha = n == 2 || n == 4;
    std::vector<uint8_t> rgba(count * 4);
    const uint8_t* in = picture.bytes.data();
    uint8_t* out = rgba.data();
    for (std::size_t k = 0; k < count; ++k, in += n, out += 4) {
        out[0] = in[0];
        out[1] = in[colour ? 1 : 0];
        out[2] = in[colour ? 2 : 0];
        out[3] = alpha ? in[n - 1] : 255;
    }
    return rgba;
}

// The picture as the page shows it: the one the command line writes (on the
// scene's canvas when it has one, else the raster art as made), its pixels
// as RGBA, and where it lies in the document. Its PNG is exportPng's.
val resultOf(sorvel::Session& session, const sorvel::Scene& scene, const sorvel::CallOutcome& outcome) {
    const harness::Document& document = session.host().document();
    harness::Picture picture = sorvel::pictureOf(document, outcome);
    if (picture.width == 0 || picture.channels < 1 || picture.channels > 4) {
        return failure("picture", "the module's raster art cannot be shown as a picture");
    }
    val out = val::object();
    out.set("ok", true);
    out.set("width", picture.width);
    out.set("height", picture.height);
    out.set("channels", picture.channels);
    out.set("planes", outcome.planes);
    const std::vector<uint8_t> rgba = rgbaOf(picture);
    out.set("rgba", bytesOf(rgba.data(), rgba.size()));
    out.set("seconds", outcome.seconds);
    GridBounds bounds{};
    if (outcome.canvas) {
        const harness::PixelFrame& frame = *outcome.canvas;
        bounds.left = static_cast<float>(frame.left);
        bounds.top = static_cast<float>(frame.top);
        bounds.right = static_cast<float>(frame.left + frame.width / frame.scale);
        bounds.bottom = static_cast<float>(frame.top - frame.height / frame.scale);
    } else {
        document.readArtBounds(outcome.raster, &bounds);
    }
    out.set("bounds", boundsOf(bounds));
    if (const harness::RasterArt* raster = document.rasterArt(outcome.raster)) {
        const ArtMatrix& m = raster->matrix;
        val matrix = val::array();
        for (float v : {m.a, m.b, m.c, m.d, m.tx, m.ty}) matrix.call<void>("push", v);
        out.set("matrix", matrix);
    }
    if (scene.canvas) out.set("canvas", boundsOf(*scene.canvas));
    out.set("warnings", warningsOf(scene));
    lastPicture = std::move(picture);
    return out;
}

// The PNG file of the last picture made, as the command line writes it.
val exportPng() {
    const std::vector<uint8_t> png = harness::encodePng(lastPicture);
    if (png.empty()) return failure("picture", "there is no picture to export");
    val out = val::object();
    out.set("ok", true);
    out.set("png", bytesOf(png.data(), png.size()));
    return out;
}

// The page's options as the command line's: each value as its text, so that
// a refusal quotes it and the checks are the command line's own.
sorvel::CommandLineSettings settingsOf(const val& options) {
    sorvel::CommandLineSettings s;
    if (options.isNull() || options.isUndefined()) return s;
    auto text = [&](const char* key) -> std::optional<std::string> {
        const val v = options[key];
        if (v.isUndefined() || v.isNull()) return std::nullopt;
        return val::global("String")(v).as<std::string>();
    };
    s.preset = text("preset");
    s.distance = text("distance");
    s.resolution = text("resolution");
    s.feather = text("feather");
    s.flags = text("flags");
    s.iterations = text("iterations");
    s.maxDepth = text("maxDepth");
    return s;
}

enum class Pipeline { paths, art };

// One call: a session started, the scene read into its document, one
// pipeline run with the options (the command line's, by their names).
val render(const std::string& file, const std::string& text, const val& options, Pipeline pipeline) {
    // A failed call leaves nothing to export: never an older call's picture.
    lastPicture = harness::Picture{};
    std::unique_ptr<sorvel::Session> session;
    try {
        session = std::make_unique<sorvel::Session>(kModuleName);
    } catch (const std::exception& e) {
        return failure("start", std::string("the module could not be started: ") + e.what());
    }
    sorvel::Scene scene;
    try {
        harness::Document& document = session->host().document();
        scene = sorvel::readSceneText(file, text, document);
    } catch (const sorvel::SceneError& e) {
        return failure("scene", e.what());
    }
    sorvel::CallOutcome outcome;
    try {
        // As the command line runs without --crop: on the scene's canvas.
        const sorvel::CommandLineSettings settings = settingsOf(options);
        if (pipeline == Pipeline::paths) {
            sorvel::PathRequest request = sorvel::pathRequest(settings, scene);
            request.onCanvas = true;
            outcome = session->diffusePaths(scene, request);
        } else {
            sorvel::ArtRequest request = sorvel::artRequest(settings, scene);
            request.onCanvas = true;
            outcome = session->diffuseArt(scene, request);
        }
    } catch (const sorvel::Refusal& e) {
        return failure("refused", e.what());
    } catch (const sorvel::SceneError& e) {
        return failure("scene", e.what());
    } catch (const std::exception& e) {
        return failure("module", e.what());
    }
    if (outcome.code != 0) {
        std::string message = "the module answered " + sorvel::describeCode(outcome.code);
        if (!outcome.explanation.empty()) message += ": " + outcome.explanation;
        return failure("module", message, outcome.code);
    }
    return resultOf(*session, scene, outcome);
}

val diffusePaths(const std::string& file, const std::string& text, const val& options) {
    return render(file, text, options, Pipeline::paths);
}

val diffuseArt(const std::string& file, const std::string& text, const val& options) {
    return render(file, text, options, Pipeline::art);
}

// The scene's artwork as `sorvel render --background white` draws it, at
// most `side` pixels on its longer side: the page's picture of an opened
// file as the module will see it, made here so that a large file is never
// drawn on the page's thread. Its area is the scene's canvas, else its
// artwork's bounds.
val previewArt(const std::string& file, const std::string& text, int32_t side) {
    harness::Document document;
    sorvel::Scene scene;
    sorvel::Rendering rendering;
    try {
        scene = sorvel::readSceneText(file, text, document);
        sorvel::RenderRequest request;
        request.size.width = request.size.height = std::max(side, 1);
        request.background = sorvel::Colour{{255, 255, 255}, 1.0};
        rendering = sorvel::renderScene(document, scene, request);
    } catch (const sorvel::SceneError& e) {
        return failure("scene", e.what());
    } catch (const sorvel::Refusal& e) {
        return failure("preview", e.what());
    }
    if (rendering.paintsNothing && !scene.canvas) return failure("preview", "nothing to preview");
    const harness::PixelFrame& frame = rendering.frame;
    const std::vector<uint8_t> rgba = rgbaOf(rendering.picture);
    GridBounds box{};
    box.left = static_cast<float>(frame.left);
    box.top = static_cast<float>(frame.top);
    box.right = static_cast<float>(frame.left + frame.width / frame.scale);
    box.bottom = static_cast<float>(frame.top - frame.height / frame.scale);
    val out = val::object();
    out.set("ok", true);
    out.set("width", frame.width);
    out.set("height", frame.height);
    out.set("rgba", bytesOf(rgba.data(), rgba.size()));
    out.set("bounds", boundsOf(box));
    return out;
}

// Section - A scene's paths in the JSON scene's form
// ===================================================

val pointOf(const PathPoint& p) {
    val out = val::array();
    out.call<void>("push", double{p.x});
    out.call<void>("push", double{p.y});
    return out;
}

// A quantity as the JSON scene writes it: a number, or one [first, second,
// third] an anchor.
val quantityOf(const sorvel::Quantity& q) {
    if (!q.isProfile()) return val(double{q.constant});
    val entries = val::array();
    for (const AnchorValues& v : q.perAnchor) {
        val entry = val::array();
        for (float f : {v.first, v.second, v.third}) entry.call<void>("push", double{f});
        entries.call<void>("push", entry);
    }
    return entries;
}

// The paths the path pipeline takes of a scene (those that paint, each
// subpath of a compound path one of its own), their quantities, the
// scene's and its canvas, as a JSON scene holds them: the scene `sorvel
// paths` reads in the file is the one the page then edits. Floats become
// numbers exactly, and their shortest text reads back as the same floats.
val scenePaths(const std::string& file, const std::string& text) {
    harness::Document document;
    sorvel::Scene scene;
    try {
        scene = sorvel::readSceneText(file, text, document);
    } catch (const sorvel::SceneError& e) {
        return failure("scene", e.what());
    }
    val json = val::object();
    json.set("falloffA", quantityOf(scene.falloffA));
    json.set("falloffB", quantityOf(scene.falloffB));
    json.set("value", quantityOf(scene.pathValue));
    json.set("spread", scene.spreadPathValue);
    json.set("falloffFieldOnly", scene.falloffFieldOnly);
    if (scene.iterations) json.set("iterations", *scene.iterations);
    if (scene.maxDepth) json.set("maxDepth", *scene.maxDepth);
    if (scene.canvas) {
        const GridBounds& c = *scene.canvas;
        val canvas = val::object();
        canvas.set("x", double{c.left});
        canvas.set("y", double{c.bottom});
        // In single precision, as the reader adds them up again.
        canvas.set("width", double{c.right - c.left});
        canvas.set("height", double{c.top - c.bottom});
        json.set("canvas", canvas);
    }
    val paths = val::array();
    int32_t skipped = 0;
    for (const sorvel::ScenePath& path : scene.paths) {
        const harness::PathArt* art = document.pathArt(path.art);
        if (!path.paints || !art) {
            ++skipped;
            continue;
        }
        val p = val::object();
        p.set("closed", art->closed);
        val anchors = val::array();
        for (const PathSegment& s : art->segments) {
            val anchor = val::object();
            anchor.set("at", pointOf(s.anchor));
            anchor.set("in", pointOf(s.inHandle));
            anchor.set("out", pointOf(s.outHandle));
            anchors.call<void>("push", anchor);
        }
        p.set("anchors", anchors);
        if (path.falloffA) p.set("falloffA", quantityOf(*path.falloffA));
        if (path.falloffB) p.set("falloffB", quantityOf(*path.falloffB));
        if (path.pathValue) p.set("value", quantityOf(*path.pathValue));
        paths.call<void>("push", p);
    }
    json.set("paths", paths);
    val out = val::object();
    out.set("ok", true);
    out.set("scene", json);
    out.set("skipped", skipped);
    out.set("warnings", warningsOf(scene));
    return out;
}

// The module's plug-in name and the suites it publishes, as `sorvel about` prints them.
val about() {
    try {
        sorvel::Session session(kModuleName);
        val out = val::object();
        out.set("ok", true);
        out.set("plugin", session.host().pluginName(session.client().module().handle()));
        val suites = val::array();
        for (const harness::RegisteredSuite& suite : session.host().registeredSuites()) {
            val one = val::object();
            one.set("name", suite.name);
            one.set("version", suite.apiVersion);
            one.set("internalVersion", suite.internalVersion);
            suites.call<void>("push", one);
        }
        out.set("suites", suites);
        return out;
    } catch (const std::exception& e) {
        return failure("start", std::string("the module could not be started: ") + e.what());
    }
}

}  // namespace

EMSCRIPTEN_BINDINGS(sorvel) {
    emscripten::function("about", &about);
    emscripten::function("diffusePaths", &diffusePaths);
    emscripten::function("diffuseArt", &diffuseArt);
    emscripten::function("exportPng", &exportPng);
    emscripten::function("previewArt", &previewArt);
    emscripten::function("scenePaths", &scenePaths);
}
