/*
 * Builds the command lines of the two renderers and runs a command as a child process under a time
 * limit. A command function returns the words, and runProcess starts them, polls until the child
 * ends or its time is up, and then gathers exit code, signal, time and error text into one
 * outcome. A child that fails is thus reported as data, not thrown.
 */
#include "CorpusRender.h"

#include "loader/ModuleLoader.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace sorvel::corpus {

namespace {

// A full path, because posix_spawn does not search PATH.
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
    // The pointers borrow from argv, which outlives the spawn; the list has to end in a null
    // pointer.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // Truncating drops the text of an earlier run that used the same file.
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
    // The pause doubles from 1 ms up to 20 ms, so short runs are timed closely and long ones cost
    // little polling.
    for (auto pause = std::chrono::milliseconds(1);;
         pause = std::min(2 * pause, std::chrono::milliseconds(20))) {
        if (waitpid(child, &status, WNOHANG) == child) break;
        if (std::chrono::steady_clock::now() - start > std::chrono::duration<double>(seconds)) {
            kill(child, SIGKILL);
            // The killed child still has to be waited for, or it would remain as a zombie and
            // status would stay unset.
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
    return {harness::executableFolder() + "sorvel",
            "render",
            file,
            "-o",
            png,
            "--width",
            std::to_string(width),
            "--height",
            std::to_string(height)};
}

std::vector<std::string> referenceRenderCommand(const std::string& file, const std::string& png,
                                                int32_t width, int32_t height) {
    return {kReferenceRenderer, "-w", std::to_string(width), "-h", std::to_string(height), "-o", png, file};
}

}  // namespace sorvel::corpus
