// sorvel: the suite's two pipelines on a scene file, without the host. The
// real module file is loaded and started through the harness and "ZT Sorvel
// Suite" 1 acquired like a client plug-in does; the raster art a call makes
// is written as a PNG file.
#include "Diffusion.h"
#include "Interrupt.h"
#include "Progress.h"
#include "Scene.h"

#include "loader/ModuleLoader.h"
#include "render/PngExport.h"
#include "suites/UserHooks.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

// Exit codes: 0 written, 1 the scene cannot be read, 2 refused before the
// call, 3 the module answered a failure, 4 the module could not be started
// or the picture not written.
enum Exit { kWritten = 0, kBadScene = 1, kRefused = 2, kModuleFailed = 3, kNoModule = 4 };

struct Options {
    std::string module = harness::executableFolder() + "Sorvel.ztp";
    std::string scene;
    std::string output;
    double maxPixels = sorvel::kDefaultMaxPixels;
    bool time = false;
    // art
    std::string preset = "feather";
    std::optional<float> distance, resolution, feather;
    std::optional<std::string> flags;
    std::optional<int16_t> iterations, maxDepth;
};

void printWarnings(const sorvel::Scene& scene) {
    for (const std::string& w : scene.warnings) std::cerr << "sorvel: warning: " << w << "\n";
}

int runPipeline(const Options& options, bool art) {
    std::unique_ptr<sorvel::Session> session;
    try {
        session = std::make_unique<sorvel::Session>(options.module);
    } catch (const std::exception& e) {
        std::cerr << "sorvel: " << options.module << ": " << e.what() << "\n";
        return kNoModule;
    }

    sorvel::Scene scene;
    try {
        scene = sorvel::readScene(options.scene, session->host().document());
        if (art) {
            sorvel::ArtSettings& s = scene.art;
            s.preset = options.preset;
            if (options.distance) s.distance = *options.distance;
            if (options.resolution) s.resolution = *options.resolution;
            if (options.feather) s.feather = *options.feather;
            if (options.flags) s.flags = sorvel::flagsFromList(*options.flags, "--flags");
            if (options.iterations) s.iterations = *options.iterations;
            if (options.maxDepth) s.maxDepth = *options.maxDepth;
        }
    } catch (const sorvel::SceneError& e) {
        std::cerr << "sorvel: " << e.what() << "\n";
        return kBadScene;
    }
    printWarnings(scene);

    sorvel::ProgressBar bar(isatty(STDERR_FILENO) != 0);
    harness::UserHooks hooks;
    hooks.progress = [&](int32_t done, int32_t total) { bar.report(done, total); };
    hooks.cancelRequested = [] { return sorvel::interruptRequested(); };
    harness::installedUserHooks = &hooks;
    sorvel::watchInterrupts();

    sorvel::CallOutcome outcome;
    try {
        outcome = art ? session->diffuseArt(scene, scene.art, options.maxPixels)
                      : session->diffusePaths(scene, options.maxPixels);
    } catch (const sorvel::Refusal& e) {
        harness::installedUserHooks = nullptr;
        std::cerr << "sorvel: " << options.scene << ": refused: " << e.what() << "\n";
        return kRefused;
    }
    harness::installedUserHooks = nullptr;
    bar.finish();

    if (outcome.code != 0) {
        std::cerr << "sorvel: " << options.scene << ": the module answered "
                  << sorvel::describeCode(outcome.code) << "\n";
        return kModuleFailed;
    }
    if (!harness::exportPng(session->host().document(), outcome.raster, options.output)) {
        std::cerr << "sorvel: " << options.output << ": cannot write the picture\n";
        return kNoModule;
    }
    if (sorvel::interruptRequested()) {
        std::cerr << "sorvel: interrupted: wrote what the diffusion had reached\n";
    }
    std::cout << options.output << " (" << outcome.width << " x " << outcome.height << ", "
              << outcome.planes << (outcome.planes == 1 ? " plane" : " planes") << ")\n";
    if (options.time) {
        const double cells = double(outcome.width) * outcome.height * outcome.planes;
        std::printf("time: %.3f s, %.1f million cells solved per second\n", outcome.seconds,
                    outcome.seconds > 0 ? cells / outcome.seconds / 1e6 : 0.0);
    }
    return kWritten;
}

int runAbout(const Options& options) {
    try {
        harness::Host host;
        harness::SorvelClient client(host, options.module);
        std::cout << "module file: " << options.module << "\n"
                  << "plug-in name: " << host.pluginName(client.module().handle()) << "\n";
        for (const harness::RegisteredSuite& suite : host.registeredSuites()) {
            std::cout << "publishes: \"" << suite.name << "\" version " << suite.apiVersion
                      << ", internal version " << suite.internalVersion << "\n";
        }
        for (int id : {16601, 16602}) {
            const std::string text = client.module().moduleString(id);
            if (!text.empty()) std::cout << "resource string " << id << ": " << text << "\n";
        }
    } catch (const std::exception& e) {
        std::cerr << "sorvel: " << options.module << ": " << e.what() << "\n";
        return kNoModule;
    }
    return kWritten;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    CLI::App app{"Diffusion of paths and artwork through the Sorvel module, without the host"};
    app.option_defaults()->always_capture_default();
    app.add_option("--module", options.module, "the module file")->check(CLI::ExistingFile);
    app.require_subcommand(1);

    auto addCommon = [&](CLI::App* command) {
        command->add_option("scene", options.scene, "a JSON or SVG scene")->required();
        command->add_option("-o,--output", options.output, "the PNG file to write")->required();
        command->add_option("--max-pixels", options.maxPixels,
                            "refuse rasters of more pixels than this");
        command->add_flag("--time", options.time, "print the wall time and cells per second");
    };
    CLI::App* paths = app.add_subcommand("paths", "diffusePaths on the scene's paths and profiles");
    addCommon(paths);
    CLI::App* art = app.add_subcommand("art", "diffuseArt on the scene's filled paths");
    addCommon(art);
    art->add_option("--preset", options.preset, "the default set")
        ->check(CLI::IsMember({"feather", "color", "falloff"}));
    art->add_option("--distance", options.distance, "falloff distance in points");
    art->add_option("--resolution", options.resolution, "pixels per point");
    art->add_option("--feather", options.feather, "feather band, a fraction of the range");
    art->add_option("--flags", options.flags, "flag names, comma-separated: " +
                                                  sorvel::knownFlagNames());
    art->add_option("--iterations", options.iterations, "relaxation sweeps per level");
    art->add_option("--max-depth", options.maxDepth, "coarser levels: 0 none, -1 no limit");
    CLI::App* about = app.add_subcommand("about", "the module file, its name and its suite");

    CLI11_PARSE(app, argc, argv);
    if (about->parsed()) return runAbout(options);
    return runPipeline(options, art->parsed());
}
