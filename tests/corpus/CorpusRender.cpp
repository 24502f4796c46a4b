#include "CorpusRender.h"

#include "Scene.h"

#include "document/Document.h"
#include "loader/ModuleLoader.h"
#include "render/PngExport.h"
#include "render/Rasterizer.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace sorvel::corpus {

namespace {

constexpr const char* kReferenceRenderer = "/usr/bin/rsvg-convert";

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

ProcessOutcome runProcess(const std::vector<std::string>& argv, const std::string& errFile, double seconds) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ProcessOutcome outcome;
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int failed = posix_spawn(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        outcome.err = argv[0] + " could not be started";
        return outcome;
    }
    int status = 0;
    for (auto pause = std::chrono::milliseconds(1);; pause = std::min(2 * pause, std::chrono::milliseconds(20))) {
        if (waitpid(child, &status, WNOHANG) == child) break;
        if (std::chrono::steady_clock::now() - start > std::chrono::duration<double>(seconds)) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            outcome.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(pause);
    }
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
    outcome.err = slurp(errFile);
    return outcome;
}

std::vector<std::string> ourRenderCommand(const std::string& file, const std::string& png, int32_t width,
                                          int32_t height) {
    return {harness::executableFolder() + "corpus_check", "render", file, "-o", png, "--width",
            std::to_string(width), "--height", std::to_string(height)};
}

std::vector<std::string> referenceRenderCommand(const std::string& file, const std::string& png, int32_t width,
                                                int32_t height) {
    return {kReferenceRenderer, "-w", std::to_string(width), "-h", std::to_string(height), "-o", png, file};
}

// Render - the stand-in for the command line's own
// ================================================

int renderScene(const std::vector<std::string>& args) {
    if (args.size() != 7 || args[1] != "-o" || args[3] != "--width" || args[5] != "--height") {
        std::cerr << "usage: corpus_check render FILE -o PNG --width W --height H\n";
        return 2;
    }
    const std::string& file = args[0];
    const int width = std::atoi(args[4].c_str()), height = std::atoi(args[6].c_str());
    if (width < 1 || height < 1) {
        std::cerr << "corpus_check: a size of at least 1 x 1 pixels\n";
        return 2;
    }
    harness::Document document;
    Scene scene;
    try {
        scene = readScene(file, document);
    } catch (const SceneError& e) {
        std::cerr << "corpus_check: " << e.what() << "\n";
        return 1;
    }
    for (const std::string& w : scene.warnings) std::cerr << "corpus_check: warning: " << w << "\n";
    if (!scene.canvas) {
        std::cerr << "corpus_check: " << file << ": the scene has no canvas\n";
        return 1;
    }
    const GridBounds& canvas = *scene.canvas;
    const double pointsWide = canvas.right - canvas.left, pointsHigh = canvas.top - canvas.bottom;
    // The largest picture inside the box; the frame's sizes are rounded up,
    // so the scale is taken a hair small to stay inside it.
    const double scale = std::min(width / pointsWide, height / pointsHigh) * (1 - 1e-9);
    harness::PixelFrame frame;
    if (!(scale > 0) || harness::pixelFrameOf(canvas, static_cast<float>(72 * scale), frame) != 0) {
        std::cerr << "corpus_check: " << file << ": a canvas of no size\n";
        return 1;
    }
    frame.width = std::min(frame.width, width);
    frame.height = std::min(frame.height, height);
    std::vector<std::vector<uint8_t>> white, black;
    if (harness::renderArts(document, scene.artwork, frame, 3, 255, {}, white) != 0 ||
        harness::renderArts(document, scene.artwork, frame, 3, 0, {}, black) != 0) {
        std::cerr << "corpus_check: " << file << ": the rasterizer refused the artwork\n";
        return 1;
    }
    // Over white and over black a pixel differs by 255 less its alpha; over
    // black it is its colour times its alpha.
    const std::size_t n = static_cast<std::size_t>(frame.width) * frame.height;
    harness::Picture picture{frame.width, frame.height, 4, std::vector<uint8_t>(4 * n)};
    for (std::size_t k = 0; k < n; ++k) {
        int spread = 0;
        for (int c = 0; c < 3; ++c) spread = std::max(spread, white[c][k] - black[c][k]);
        const int alpha = 255 - spread;
        for (int c = 0; c < 3; ++c) {
            picture.bytes[4 * k + c] =
                alpha == 0 ? 0 : static_cast<uint8_t>(std::min(255, (black[c][k] * 255 + alpha / 2) / alpha));
        }
        picture.bytes[4 * k + 3] = static_cast<uint8_t>(alpha);
    }
    if (!harness::writePng(picture, args[2])) {
        std::cerr << "corpus_check: " << args[2] << " cannot be written\n";
        return 1;
    }
    return 0;
}

}  // namespace sorvel::corpus
