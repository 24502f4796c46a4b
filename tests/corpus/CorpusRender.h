// The two renderers the corpus holds against each other, each run as a
// process of its own per file, so that a crash or a hang is one file's
// outcome and not the check's end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sorvel::corpus {

struct ProcessOutcome {
    int exitCode = -1;      // -1: it did not exit
    int signal = 0;         // the signal that ended it
    bool timedOut = false;  // killed after the time it was given
    double seconds = 0;
    std::string err;  // what it wrote to its standard error
};

// `argv` run with no standard input and its output dropped, its standard
// error kept in `errFile`; killed after `seconds`.
ProcessOutcome runProcess(const std::vector<std::string>& argv, const std::string& errFile, double seconds);

// The command that renders `file` to `png` with our reader and rasterizer,
// the command line's render: the artwork on the file's canvas, as large as
// fits in `width` x `height` pixels, straight RGBA; the reader's warnings on
// standard error; exit code 1 where the reader refuses the file.
std::vector<std::string> ourRenderCommand(const std::string& file, const std::string& png, int32_t width,
                                          int32_t height);

// The command that renders `file` to `png` with rsvg-convert at exactly
// `width` x `height` pixels.
std::vector<std::string> referenceRenderCommand(const std::string& file, const std::string& png,
                                                int32_t width, int32_t height);

}  // namespace sorvel::corpus
