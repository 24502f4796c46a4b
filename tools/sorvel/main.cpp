// sorvel: the suite's two pipelines on scene files, without the host. The
// real module file is loaded and started through the harness and "ZT Sorvel
// Suite" 1 acquired like a client plug-in does; the raster art a call makes
// is written as a PNG file.
#include "Batch.h"
#include "Flags.h"
#include "Run.h"

#include "Host.h"
#include "client/SorvelClient.h"
#include "loader/ModuleLoader.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#ifndef SORVEL_VERSION
#error "SORVEL_VERSION names the project's version"
#endif

namespace {

using namespace sorvel;

const char* const kExitCodes =
    "Exit codes: 0 written; 1 a scene cannot be read; 2 a usage error, or a request refused\n"
    "before the module is called; 3 the module answered a failure; 4 the module could not be\n"
    "started or the picture not written. Several scenes end with the largest code of any.";

struct Command {
    RunOptions options;
    std::vector<std::string> scenes;
    std::string output;
    std::string jobs;
    bool version = false;
};

bool endsWithPng(const std::string& name) {
    if (name.size() < 4) return false;
    std::string end = name.substr(name.size() - 4);
    for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return end == ".png";
}

bool isFolder(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::is_directory(path, ignored);
}

// A device or a pipe named as the output takes the PNG bytes whatever its name.
bool isSpecialFile(const std::string& path) {
    std::error_code ignored;
    const std::filesystem::file_status status = std::filesystem::status(path, ignored);
    return std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
           !std::filesystem::is_directory(status);
}

int usageError(const std::string& message) {
    std::cerr << "sorvel: " << message << "\n(sorvel --help shows the usage)\n";
    return kRefused;
}

// A module named in the current folder is still a path: the dynamic
// loader searches its library folders for a bare file name instead.
std::string modulePath(const std::string& given) {
    std::error_code ignored;
    const std::filesystem::path absolute = std::filesystem::absolute(given, ignored);
    return absolute.empty() ? given : absolute.string();
}

// The module file beside the tool (the build tree), else where an install puts it.
std::string defaultModule() {
    const std::string folder = harness::executableFolder();
    const std::string beside = folder + "Sorvel.ztp";
    const std::string installed = folder + SORVEL_INSTALLED_MODULE;
    std::error_code ignored;
    if (!std::filesystem::exists(beside, ignored) && std::filesystem::exists(installed, ignored)) {
        return std::filesystem::path(installed).lexically_normal().string();
    }
    return beside;
}

int printVersion(const std::string& module) {
    std::cout << "sorvel " << SORVEL_VERSION << "\n";
    try {
        harness::Host host;
        harness::SorvelClient client(host, module);
        for (const harness::RegisteredSuite& suite : host.registeredSuites()) {
            std::cout << "module " << module << ": \"" << suite.name << "\" version " << suite.apiVersion
                      << ", internal version " << suite.internalVersion << "\n";
        }
    } catch (const std::exception& e) {
        std::cerr << "sorvel: " << module << ": " << e.what() << "\n";
        return kNotWritten;
    }
    return kWritten;
}

int runAbout(const std::string& module) {
    try {
        harness::Host host;
        harness::SorvelClient client(host, module);
        std::cout << "module file: " << module << "\n"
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
        std::cerr << "sorvel: " << module << ": " << e.what() << "\n";
        return kNotWritten;
    }
    return kWritten;
}

// The first word that is no option and no option's value, when it names no
// subcommand: CLI11 would call it an extra argument.
std::string unknownSubcommand(int argc, char** argv) {
    for (int k = 1; k < argc; ++k) {
        const std::string word = argv[k];
        if (word == "--module") {
            ++k;
            continue;
        }
        if (!word.empty() && word[0] == '-') continue;
        if (word == "paths" || word == "art" || word == "render" || word == "about") return "";
        return word;
    }
    return "";
}

// Each scene's picture: the one file named, or one per scene in the folder.
int runScenes(Command& command) {
    RunOptions& options = command.options;
    const std::string& output = command.output;
    const bool toFolder = (!output.empty() && output.back() == '/') || isFolder(output);
    if (command.scenes.size() > 1 && !toFolder) {
        return usageError("-o " + output +
                          ": several scenes write one picture each into a folder; "
                          "give -o FOLDER/");
    }
    if (!toFolder && output != "-" && !endsWithPng(output) && !isSpecialFile(output)) {
        return usageError("-o " + output +
                          ": the picture is written as PNG; give a name ending in "
                          ".png, a folder ending in /, or - for standard output");
    }
    int workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    try {
        if (!command.jobs.empty()) {
            workers = checkedInteger("-j", command.jobs, 1, 1024, "a number of worker processes");
        }
        checkOptions(options);
    } catch (const Refusal& e) {
        return usageError(e.what());
    }

    std::vector<BatchJob> jobs;
    for (const std::string& scene : command.scenes) {
        if (!toFolder) {
            jobs.push_back({scene, output});
            continue;
        }
        if (scene == "-")
            return usageError("-o " + output +
                              ": a scene from standard input needs a file name, -o NAME.png");
        const std::string picture = (output.back() == '/' ? output : output + "/") +
                                    std::filesystem::path(scene).stem().string() + ".png";
        for (const BatchJob& earlier : jobs) {
            if (earlier.output == picture) {
                return usageError(earlier.scene + " and " + scene + " would both write " + picture);
            }
        }
        jobs.push_back({scene, picture});
    }
    if (toFolder && !isFolder(output)) {
        std::error_code error;
        const bool exists = std::filesystem::exists(output, error);
        const std::string reason = exists  ? "not a folder"
                                   : error ? error.message()
                                           : "No such file or directory";
        std::cerr << "sorvel: " << output << ": cannot write the pictures there: " << reason << "\n";
        return kNotWritten;
    }

    Console console{std::cout, std::cerr};
    if (jobs.size() == 1) {
        options.progress = options.progress && isatty(STDERR_FILENO) != 0;
        return runScene(options, jobs[0].scene, jobs[0].output, console);
    }
    return runBatch(options, jobs, workers, console);
}

// What every subcommand over scenes takes: the scenes, the output, the size,
// the pixel limit, the workers, quiet.
void addSceneOptions(CLI::App* command, Command& c, CommandLineSettings& s) {
    command->add_option("scenes", c.scenes, "JSON or SVG scene files; - reads one from standard input")
        ->type_name("SCENE")
        ->required();
    command
        ->add_option("-o,--output", c.output,
                     "the PNG file to write, - for standard output, or a FOLDER/ for several scenes")
        ->type_name("OUT")
        ->required();
    command->add_option("--resolution", s.resolution, "pixels per point")->type_name("R")->default_str("1");
    command->add_option("--width", s.width, "the picture's width in pixels (keeps the aspect)")
        ->type_name("W");
    command->add_option("--height", s.height, "the picture's height in pixels (keeps the aspect)")
        ->type_name("H");
    command->add_option("--max-pixels", s.maxPixels, "refuse rasters of more pixels than this")
        ->type_name("N")
        ->default_str("40000000");
    command->add_option("-j,--jobs", c.jobs, "worker processes for several scenes")
        ->type_name("N")
        ->default_str("the machine's cores");
    command->add_flag("-q,--quiet", c.options.quiet, "no warnings and no line per picture written");
}

// The two pipelines' own: the solver, the time, the crop.
void addRunOptions(CLI::App* command, Command& c, CommandLineSettings& s) {
    addSceneOptions(command, c, s);
    command->add_option("--iterations", s.iterations, "relaxation sweeps per level, 1 to 32767")
        ->type_name("N")
        ->default_str("7");
    command->add_option("--max-depth", s.maxDepth, "coarser levels: -1 no limit, 0 none, up to 30")
        ->type_name("N")
        ->default_str("-1");
    command->add_flag("--time", c.options.time, "print the wall time and cells per second");
    command->add_flag("--crop", c.options.crop,
                      "write the raster art as the module made it, not on the scene's canvas");
}

}  // namespace

int main(int argc, char** argv) {
    Command command;
    CommandLineSettings& s = command.options.settings;
    std::string module = defaultModule();

    CLI::App app{"Diffusion of paths and artwork through the Sorvel module, without the host", "sorvel"};
    app.footer(kExitCodes);
    app.add_option("--module", module, "the module file")
        ->type_name("PATH")
        ->default_str("Sorvel.ztp beside sorvel, or the installed one");
    app.add_flag("--version", command.version, "print the tool's and the module's versions");
    app.require_subcommand(0, 1);
    app.fallthrough();

    CLI::App* paths = app.add_subcommand("paths", "diffusePaths on every path of the scene");
    addRunOptions(paths, command, s);
    paths
        ->add_option("--falloff", s.falloff,
                     "falloff distances A[,B] in points on the two sides, for every path")
        ->type_name("A[,B]")
        ->default_str("the scene's");
    paths->add_option("--value", s.value, "the value laid along every path, 0 to 1")
        ->type_name("V")
        ->default_str("the scene's");
    paths->add_flag_callback(
        "--spread", [&] { s.spread = true; },
        "the path value spreads away from the paths (default: the scene's)");
    paths->add_flag_callback(
        "--no-spread", [&] { s.spread = false; }, "the path value stays on the paths");

    CLI::App* art = app.add_subcommand("art", "diffuseArt on the scene's filled artwork");
    addRunOptions(art, command, s);
    art->add_option("--preset", s.preset, "the default set")
        ->check(CLI::IsMember({"feather", "color", "falloff"}))
        ->default_str("the scene's, else feather");
    art->add_option("--distance", s.distance, "falloff distance in points (feather and color sets)")
        ->type_name("D")
        ->default_str("4");
    art->add_option("--feather", s.feather, "feather band, a fraction of the 8-bit range, 0 to 0.5")
        ->type_name("F")
        ->default_str("0.25");
    art->add_option("--flags", s.flags,
                    "NAME,... replaces the set's flags; +NAME,-NAME adds to or takes from them. "
                    "Names: " +
                        flagNames() + ", without kSorvel too, in any case")
        ->type_name("LIST");
    CLI::App* render = app.add_subcommand(
        "render", "the host's picture of the scene's artwork on its canvas, without the module");
    addSceneOptions(render, command, s);
    render->add_option("--background", s.background, "a colour under the artwork (any SVG colour)")
        ->type_name("COLOUR")
        ->default_str("transparent");
    CLI::App* about = app.add_subcommand("about", "the module file, its name and its suite");

    if (const std::string word = unknownSubcommand(argc, argv); !word.empty()) {
        return usageError("unknown subcommand '" + word + "'; expected paths, art, render or about");
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ExtrasError& e) {
        // "The following arguments were not expected: --frob"
        const std::string what = e.what();
        const std::size_t colon = what.find(": ");
        return usageError("unknown option or argument: " +
                          (colon == std::string::npos ? what : what.substr(colon + 2)));
    } catch (const CLI::ParseError& e) {
        return usageError(e.what());
    }
    module = modulePath(module);
    if (command.version) return printVersion(module);
    if (about->parsed()) return runAbout(module);
    if (!paths->parsed() && !art->parsed() && !render->parsed()) {
        return usageError("a subcommand is required: paths, art, render or about");
    }
    command.options.module = module;
    command.options.pipeline = art->parsed()      ? Pipeline::art
                               : render->parsed() ? Pipeline::render
                                                  : Pipeline::paths;
    command.options.progress = true;
    return runScenes(command);
}
