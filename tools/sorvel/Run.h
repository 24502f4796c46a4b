// One scene through one pipeline, as the command line runs it: the scene
// read, the request checked, the module called, the picture written, and
// every message on the console's streams.
#pragma once

#include "Settings.h"

#include <ostream>
#include <string>

namespace sorvel {

// Exit codes, worst last: 0 written, 1 the scene cannot be read, 2 a usage
// error or a request refused before the call, 3 the module answered a
// failure, 4 the module could not be started or the picture not written.
enum Exit { kWritten = 0, kBadScene = 1, kRefused = 2, kModuleFailed = 3, kNotWritten = 4 };

// render: the host's picture of the artwork, no module called.
enum class Pipeline { paths, art, render };

// What the command line asked for, the same for every scene of a batch.
struct RunOptions {
    Pipeline pipeline = Pipeline::paths;
    std::string module;
    CommandLineSettings settings;
    bool time = false;
    bool quiet = false;     // no warnings, no line per picture
    bool crop = false;      // the raster art as made, not laid on the scene's canvas
    bool progress = false;  // a progress bar on standard error
};

struct Console {
    std::ostream& out;
    std::ostream& err;
};

// The scene file (or "-": standard input) to the picture file (or "-":
// standard output). Returns the exit code.
int runScene(const RunOptions& options, const std::string& scene, const std::string& output,
             Console& console);

// The option values alone checked, before any scene is read, so that a
// batch refuses a bad option once. Throws Refusal.
void checkOptions(const RunOptions& options);

}  // namespace sorvel
