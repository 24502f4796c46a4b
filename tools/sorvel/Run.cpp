#include "Run.h"

#include "Session.h"
#include "Interrupt.h"
#include "Progress.h"
#include "Rendering.h"
#include "Requests.h"
#include "Scene.h"

#include "render/PngExport.h"
#include "suites/UserHooks.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>

namespace sorvel {

namespace {

// Section - Reading and writing
// =============================

Scene readSceneFrom(const std::string& file, harness::Document& document) {
    if (file != "-") return readScene(file, document);
    const std::string text{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    return readSceneText("standard input", text, document);
}

// "" or why the picture could not be written.
std::string writePicture(const harness::Picture& picture, const std::string& output) {
    const std::vector<uint8_t> png = harness::encodePng(picture);
    if (png.empty()) return "the raster art has no picture to write";
    if (output == "-") return harness::writeStreamBytes(png, stdout);
    return harness::writeFileBytes(png, output);
}

std::string nameOf(const std::string& file) { return file == "-" ? "standard input" : file; }

// The picture, or why it could not be written; the line that reports it.
int writeReported(const harness::Picture& picture, const std::string& output, const std::string& details,
                  const RunOptions& options, Console& console) {
    const std::string failed = writePicture(picture, output);
    const std::string shownOutput = output == "-" ? "standard output" : output;
    if (!failed.empty()) {
        console.err << "sorvel: " << shownOutput << ": " << failed << "\n";
        return kNotWritten;
    }
    // With the picture on standard output, the report goes to standard error.
    std::ostream& report = output == "-" ? console.err : console.out;
    if (!options.quiet) {
        report << shownOutput << " (" << picture.width << " x " << picture.height << ", " << details << ")\n";
    }
    return kWritten;
}

// The host's picture of the scene: no module is started.
int renderOne(const RunOptions& options, const std::string& file, const std::string& output,
              Console& console) {
    const std::string name = nameOf(file);
    harness::Document document;
    Scene scene;
    RenderRequest request;
    try {
        scene = readSceneFrom(file, document);
        if (!options.quiet) {
            for (const std::string& w : scene.warnings) console.err << "sorvel: warning: " << w << "\n";
        }
        request = renderRequest(options.settings, scene);
    } catch (const SceneError& e) {
        console.err << "sorvel: " << e.what() << "\n";
        return kBadScene;
    } catch (const Refusal& e) {
        console.err << "sorvel: " << name << ": refused: " << e.what() << "\n";
        return kRefused;
    }
    Rendering rendering;
    try {
        rendering = renderScene(document, scene, request);
    } catch (const Refusal& e) {
        console.err << "sorvel: " << name << ": refused: " << e.what() << "\n";
        return kRefused;
    }
    if (rendering.paintsNothing && !options.quiet) {
        console.err << "sorvel: warning: " << name << ": the scene has no artwork that paints; "
                    << "the picture shows "
                    << (request.background ? "the background alone" : "nothing (transparent)") << "\n";
    }
    const bool alpha = rendering.picture.channels == 4;
    return writeReported(rendering.picture, output,
                         std::string(alpha ? "RGB with alpha" : "RGB") +
                             (rendering.onCanvas ? ", on the canvas" : ", the artwork's bounds"),
                         options, console);
}

}  // namespace

void checkOptions(const RunOptions& options) {
    // Every option read against an empty scene: what fails here fails for every scene.
    Scene scene;
    if (options.pipeline == Pipeline::paths) {
        pathRequest(options.settings, scene);
    } else if (options.pipeline == Pipeline::art) {
        artRequest(options.settings, scene);
    } else {
        renderRequest(options.settings, scene);
    }
}

int runScene(const RunOptions& options, const std::string& file, const std::string& output,
             Console& console) {
    if (options.pipeline == Pipeline::render) return renderOne(options, file, output, console);
    const std::string name = nameOf(file);
    // The scene is read into the host's document, so the module comes first.
    std::unique_ptr<Session> session;
    try {
        session = std::make_unique<Session>(options.module);
    } catch (const std::exception& e) {
        console.err << "sorvel: " << options.module << ": " << e.what() << "\n";
        return kNotWritten;
    }
    Scene scene;
    try {
        scene = readSceneFrom(file, session->host().document());
    } catch (const SceneError& e) {
        console.err << "sorvel: " << e.what() << "\n";
        return kBadScene;
    }
    if (!options.quiet) {
        for (const std::string& w : scene.warnings) console.err << "sorvel: warning: " << w << "\n";
    }

    PathRequest paths;
    ArtRequest art;
    try {
        if (options.pipeline == Pipeline::paths) {
            paths = pathRequest(options.settings, scene);
            paths.onCanvas = !options.crop;
        } else {
            art = artRequest(options.settings, scene);
            art.onCanvas = !options.crop;
        }
    } catch (const Refusal& e) {
        console.err << "sorvel: " << name << ": refused: " << e.what() << "\n";
        return kRefused;
    } catch (const SceneError& e) {
        console.err << "sorvel: " << e.what() << "\n";
        return kBadScene;
    }

    ProgressBar bar(options.progress);
    CallOutcome outcome;
    try {
        const harness::ScopedUserHooks hooks({[&](int32_t done, int32_t total) { bar.report(done, total); },
                                              [] { return interruptRequested(); }});
        watchInterrupts();
        outcome = options.pipeline == Pipeline::art ? session->diffuseArt(scene, art)
                                                    : session->diffusePaths(scene, paths);
    } catch (const Refusal& e) {
        console.err << "sorvel: " << name << ": refused: " << e.what() << "\n";
        return kRefused;
    }
    bar.finish();
    if (outcome.skipped > 0 && !options.quiet) {
        console.err << "sorvel: " << name << ": skipped " << outcome.skipped
                    << (outcome.skipped == 1 ? " path that paints" : " paths that paint")
                    << " nothing (no fill and no stroke, hidden or clipped away)\n";
    }

    if (outcome.code != 0) {
        console.err << "sorvel: " << name << ": the module answered " << describeCode(outcome.code);
        if (!outcome.explanation.empty()) console.err << ": " << outcome.explanation;
        console.err << "\n";
        return kModuleFailed;
    }
    const harness::Document& document = session->host().document();
    const harness::Picture picture = pictureOf(document, outcome);
    const int written =
        writeReported(picture, output,
                      std::to_string(outcome.planes) + (outcome.planes == 1 ? " plane" : " planes") +
                          (outcome.canvas ? " on the canvas, with alpha" : ""),
                      options, console);
    if (written != kWritten) return written;
    if (interruptRequested()) {
        console.err << "sorvel: interrupted: wrote what the diffusion had reached\n";
    }
    std::ostream& report = output == "-" ? console.err : console.out;
    if (options.time) {
        const double cells = double(outcome.width) * outcome.height * outcome.planes;
        char line[128];
        std::snprintf(line, sizeof line, "time: %.3f s, %.1f million cells solved per second\n",
                      outcome.seconds, outcome.seconds > 0 ? cells / outcome.seconds / 1e6 : 0.0);
        report << line;
    }
    return kWritten;
}

}  // namespace sorvel
