// The sorvel program on hostile scene files: nesting, element counts and
// file sizes far past what a drawing holds, numbers outside every range,
// degenerate geometry, outputs that cannot be written. Each run ends with its
// exit code and a message that says why, or with a sound picture, within the
// time and the peak resident memory its row states. The files are written
// here at run time, so that the large ones are never committed.
#include "loader/ModuleLoader.h"
#include "render/PngExport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Under the sanitizers the program runs several times slower and keeps freed
// memory in quarantine, so the bounds stated for a plain build are scaled.
#ifdef SORVEL_SANITIZED
constexpr double kTimeScale = 8, kMemoryScale = 3, kMemoryFloorMb = 300;
#else
constexpr double kTimeScale = 1, kMemoryScale = 1, kMemoryFloorMb = 0;
#endif

struct Measured {
    int exitCode = -1;  // -1: killed by a signal
    int signal = 0;
    double seconds = 0;
    double peakMb = 0;  // the child's peak resident memory
    std::string out, err;
};

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The program run as its own process, its peak resident memory read from
// the rusage wait4() returns; a run past `killAfter` seconds is killed, so a
// hang ends the row instead of the test.
Measured runSorvel(const std::vector<std::string>& args, const std::string& stdoutPath,
                   const std::string& stderrPath, double killAfter) {
    const std::string tool = harness::executableFolder() + "sorvel";
    std::vector<char*> argv{const_cast<char*>(tool.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0) _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        execv(tool.c_str(), argv.data());
        _exit(127);
    }
    Measured run;
    if (child < 0) return run;
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t done = wait4(child, &status, WNOHANG, &usage);
        if (done == child) break;
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (elapsed > killAfter) {
            kill(child, SIGKILL);
            wait4(child, &status, 0, &usage);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakMb = usage.ru_maxrss / 1024.0;  // kilobytes on Linux
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    run.out = stdoutPath == "/dev/full" ? "" : slurp(stdoutPath);
    run.err = slurp(stderrPath);
    return run;
}

// Writes a scene in pieces, so that a file of 100 MB never sits in the test's
// own memory (which the child would start from).
using Writer = std::function<void(std::ostream&)>;

Writer text(std::string content) {
    return [content](std::ostream& out) { out << content; };
}
Writer repeated(std::string head, std::string piece, std::size_t count, std::string tail) {
    return [=](std::ostream& out) {
        out << head;
        std::string block;
        const std::size_t perBlock = std::max<std::size_t>(1, (1u << 20) / piece.size());
        for (std::size_t k = 0; k < perBlock; ++k) block += piece;
        std::size_t left = count;
        for (; left >= perBlock; left -= perBlock) out << block;
        for (; left > 0; --left) out << piece;
        out << tail;
    };
}
// Anchors of a JSON path as [x, y] pairs: six bytes each.
Writer jsonAnchors(std::size_t count) {
    return repeated(R"({"paths": [{"anchors": [)", "[0,0],", count - 1, "[0,0]]}]}");
}
// `levels` groups inside one another around one square.
Writer nestedGroups(std::size_t levels) {
    return [levels](std::ostream& out) {
        out << R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20">)";
        for (std::size_t k = 0; k < levels; ++k) out << "<g>";
        out << R"(<rect width="10" height="10"/>)";
        for (std::size_t k = 0; k < levels; ++k) out << "</g>";
        out << "</svg>";
    };
}
// `count` squares of one unit on a canvas of 100 x 100, one per line.
Writer manySquares(std::size_t count) {
    return [count](std::ostream& out) {
        out << R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)" << '\n';
        for (std::size_t k = 0; k < count; ++k) {
            out << "<rect x=\"" << k % 100 << "\" y=\"" << (k / 100) % 100 << R"(" width="1" height="1"/>)"
                << '\n';
        }
        out << "</svg>";
    };
}
// Ten <use> of the level below at each of nine levels: 10^9 squares drawn.
Writer useFanOut() {
    std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20"><defs>)"
                      R"(<rect id="l0" width="1" height="1"/>)";
    for (int level = 1; level <= 9; ++level) {
        svg += "<g id=\"l" + std::to_string(level) + "\">";
        for (int k = 0; k < 10; ++k) svg += "<use href=\"#l" + std::to_string(level - 1) + "\"/>";
        svg += "</g>";
    }
    return text(svg + R"(</defs><use href="#l9"/></svg>)");
}

std::string svgOf(const std::string& size, const std::string& body) {
    return R"(<svg xmlns="http://www.w3.org/2000/svg" )" + size + ">" + body + "</svg>";
}

constexpr const char* kLine = R"({"paths": [{"anchors": [[0, 0], [10, 0]]}]})";

// What a row's picture must be: its size and planes, and optionally one
// channel of one pixel (row 0 at the top) at least a value.
struct Sound {
    int32_t width = 0, height = 0, channels = 0;
    int32_t probeX = -1, probeY = -1, probeChannel = 0, probeAtLeast = 0;
    const char* sameAs = nullptr;  // a row whose picture this one's equals byte for byte
};

struct HostileCase {
    const char* name;     // the scene's file name (its extension picks the reader)
    Writer scene;         // nullptr: the name is the test's folder itself
    std::string command;  // before the scene: the pipeline and its options
    std::string after;    // after the scene; "-o <folder>p.png" unless it names -o
    int exitCode;
    const char* message;             // in standard error; for exit 0 in standard output
    double seconds, megabytes;       // bounds in a plain build
    Sound picture{};                 // for exit 0
    const char* stdoutTo = nullptr;  // standard output's file when not the folder's
    const char* warning = nullptr;   // for exit 0: in standard error, its only line
};

class SorvelHostileTest : public ::testing::Test {
protected:
    std::string folder;
    void SetUp() override {
        char pattern[] = "/tmp/sorvel-hostile-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = std::string(pattern) + "/";
    }
    void TearDown() override { std::system(("rm -rf '" + folder + "'").c_str()); }
};

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> all;
    for (std::string w; in >> w;) all.push_back(w);
    return all;
}

}  // namespace

TEST_F(SorvelHostileTest, EveryHostileSceneEndsWithItsMessageOrASoundPictureWithinItsBounds) {
    const std::string subnormalSvg = svgOf(
        R"(width="20" height="20")", R"(<path d="M0 0 L1e-310 0 L1e-310 1e-310 Z M2 2 L10 2 L10 10 Z"/>)");
    const std::string zeroSvg =
        svgOf(R"(width="20" height="20")", R"(<path d="M0 0 L0 0 L0 0 Z M2 2 L10 2 L10 10 Z"/>)");
    const HostileCase cases[] = {
        // Size: nesting, counts and bytes far past a drawing's.
        {"deep.svg", nestedGroups(100000), "paths", "", 1,
         "line 1 <g>: elements nested deeper than 256 levels, more than the reader follows", 5, 100},
        {"deep.json", repeated(R"({"paths": )", "[", 100000, std::string(100000, ']') + "}"), "paths", "", 1,
         "paths[0]: expected a path object", 5, 100},
        {"many.svg",
         manySquares(100000),
         "paths",
         "",
         0,
         "(100 x 100, 1 plane on the canvas",
         15,
         500,
         {100, 100, 2, 50, 50, 1, 255}},
        {"huge.json", jsonAnchors(16700000), "paths", "", 1, "bytes, more than a scene may hold (67108864)",
         5, 50},
        // Under the file limit: the anchor count is refused while reading.
        {"long.json", jsonAnchors(10000000), "paths", "", 1,
         "paths[0]: 32768 segments, more than a path's 16-bit segment count holds (32767)", 10, 400},
        {"subpaths.svg",
         repeated(R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20"><path d=")", "M1 1h1",
                  4300000, R"("/></svg>)"),
         "paths", "", 1, "<path> d: expected no more anchors than the scene's 1000000 in all", 10, 400},
        {"fanout.svg", useFanOut(), "art", "", 1,
         "more than 1000000 anchors in the scene, more than the reader takes", 15, 700},
        // Characters are held and shaped each: counted like anchors.
        {"characters.svg",
         repeated(R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20"><text>)", "xy", 600001,
                  "</text></svg>"),
         "render", "", 1, "<text>: more than 1000000 anchors in the scene, more than the reader takes", 5,
         100},
        {"cycle.svg",
         text(svgOf(R"(width="20" height="20")", R"(<g id="a"><rect width="2" height="2"/>)"
                                                 R"(<use href="#b"/></g><g id="b"><use href="#a"/></g>)")),
         "paths", "", 1, "refers to '#a', which holds what is being drawn: a cycle of references", 5, 100},
        // A malformed value in every one of many paths: each drawn up to its
        // error, and one line that counts them, not a line each.
        {"malformed.svg",
         repeated(R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20">)"
                  "\n",
                  R"(<path d="M1 1h5v5L"/>)"
                  "\n",
                  100000, "</svg>"),
         "paths",
         "",
         0,
         "(20 x 20, 1 plane on the canvas",
         15,
         500,
         {20, 20, 2, 3, 3, 1, 255},
         nullptr,
         "line 2 <path> d: expected a number at character 10 (the end); drawn up to there "
         "(and 99999 more)\n"},
        {"truncated.svg", text(R"(<svg xmlns="http://www.w3.org/2000/svg"><rect width="5" heig)"), "paths",
         "", 1, "truncated.svg: line 1: not well-formed XML", 5, 100},
        // An arc turning less than 1.6e-9 rad still ends where it says, so
        // the relative lines after it close a 100 x 50 rectangle on the canvas.
        {"arc.svg",
         text(svgOf(R"(width="100" height="50")",
                    R"(<path d="M0 0 A1e12 1e12 0 0 1 100 0 l0 50 l-100 0 z"/>)")),
         "art --preset falloff",
         "",
         0,
         "(100 x 50, 1 plane on the canvas",
         5,
         100,
         {100, 50, 2, 75, 25, 1, 255}},
        // Numbers past their type's range.
        {"iterations.json",
         text(R"({"iterations": 18446744073709551615, "paths": [{"anchors": [[0, 0], [10, 0]]}]})"), "paths",
         "", 1, "iterations: expected an integer from -32768 to 32767", 5, 100},
        {"channels.json",
         text(
             R"({"paths": [{"anchors": [[0, 0], [10, 0], [0, 10]], "fill": [4294967296, 4294967551, 255]}]})"),
         "art", "", 1, "paths[0].fill[0]: expected a channel from 0 to 255", 5, 100},
        {"channel.json",
         text(R"({"paths": [{"anchors": [[0, 0], [10, 0], [0, 10]], "fill": [255, 4294967551, 255]}]})"),
         "art", "", 1, "paths[0].fill[1]: expected a channel from 0 to 255", 5, 100},
        {"number.json", text(R"({"paths": [{"anchors": [[0, 0], [1)" + std::string(400, '0') + ", 0]]}]}"),
         "paths", "", 1, "not valid JSON: number overflow", 5, 100},
        // Sizes not finite or too large to count.
        {"nan.json", text(kLine), "paths --max-pixels nan", "", 2,
         "--max-pixels nan: expected a finite number", 5, 100},
        {"inf.json", text(kLine), "paths --max-pixels inf", "", 2,
         "--max-pixels inf: expected a finite number", 5, 100},
        {"resolution.json", text(kLine), "paths --resolution inf", "", 2,
         "--resolution inf: expected a finite number", 5, 100},
        {"large.json", text(kLine), "paths --resolution 1e300", "", 2,
         "--resolution 1e+300: expected a number of pixels per point above 0 and at most 1000", 5, 100},
        {"wide.json", text(kLine), "art --width 1e30", "", 2,
         "--width 1e30: expected a number of pixels from 2 to 1000000", 5, 100},
        // Past the largest raster the host makes, refused before the module
        // solves it, not answered '!ARG' after seconds and gigabytes.
        {"raised.json", text(kLine), "paths --resolution 1000 --max-pixels 2147483647", "", 2,
         "--max-pixels 2147483647: expected a number of pixels from 1 to 268435456", 5, 100},
        {"host.json", text(kLine), "paths --resolution 1000 --max-pixels 268435456", "", 2,
         "about 34000 x 24000 pixels, more than the limit of 268435456 pixels and than any --max-pixels "
         "allows",
         5, 100},
        {"far.json", text(R"({"paths": [{"anchors": [[0, 0], [1e30, 1e30]]}]})"), "paths --resolution 1000",
         "", 2,
         "about 1e+33 x 1e+33 pixels, more than the limit of 40000000 pixels and than any --max-pixels "
         "allows (268435456, the largest raster the host makes); lower --resolution or --width/--height",
         5, 100},
        {"farart.json", text(R"({"paths": [{"anchors": [[0, 0], [3e38, 0], [0, 3e38]]}]})"), "art", "", 2,
         "about 3e+38 x 3e+38 pixels, more than the limit of 40000000 pixels and than any --max-pixels", 5,
         100},
        // What is not a scene, and a canvas of no area.
        {"", nullptr, "paths", "", 1, ": a folder, not a scene file", 5, 100},
        {"flat.svg", text(svgOf(R"(viewBox="0 0 0 10")", R"(<rect width="5" height="5"/>)")), "paths", "", 1,
         "<svg> viewBox: expected a width and a height above 0, got 0 0 0 10", 5, 100},
        {"negative.svg", text(svgOf(R"(viewBox="0 0 -10 10")", R"(<rect width="5" height="5"/>)")), "art", "",
         1, "<svg> viewBox: expected a width and a height above 0, got 0 0 -10 10", 5, 100},
        // Subnormal coordinates draw as 0 does, in both pipelines and readers.
        {"zero.svg", text(zeroSvg), "paths", "--crop", 0, "(34 x 34, 1 plane)", 5, 100, {34, 34, 1}},
        {"subnormal.svg",
         text(subnormalSvg),
         "paths",
         "--crop",
         0,
         "(34 x 34, 1 plane)",
         5,
         100,
         {34, 34, 1, -1, -1, 0, 0, "zero.svg"}},
        {"zeroart.svg", text(zeroSvg), "art", "--crop", 0, "(14 x 14, 1 plane)", 5, 100, {14, 14, 1}},
        {"subnormalart.svg",
         text(subnormalSvg),
         "art",
         "--crop",
         0,
         "(14 x 14, 1 plane)",
         5,
         100,
         {14, 14, 1, -1, -1, 0, 0, "zeroart.svg"}},
        {"zero.json",
         text(R"({"paths": [{"anchors": [[0, 0], [0, 0], [10, 0]]}]})"),
         "paths",
         "",
         0,
         "(34 x 24, 1 plane)",
         5,
         100,
         {34, 24, 1}},
        {"subnormal.json",
         text(R"({"paths": [{"anchors": [[0, 0], [4.9e-324, 0], [10, 4.9e-324]]}]})"),
         "paths",
         "",
         0,
         "(34 x 24, 1 plane)",
         5,
         100,
         {34, 24, 1, -1, -1, 0, 0, "zero.json"}},
        // A path of exactly the 16-bit count's 32767 segments is read and drawn.
        {"exact.json",
         repeated(R"({"paths": [{"anchors": [)", "[0,0],", 32766, "[10,0]]}]}"),
         "paths",
         "",
         0,
         "(34 x 24, 1 plane)",
         5,
         100,
         {34, 24, 1, -1, -1, 0, 0, "zero.json"}},
        // Outputs that cannot be written.
        {"full.json", text(kLine), "paths", "-o /dev/full", 4,
         "/dev/full: cannot write: No space left on device", 5, 100},
        {"stdout.json",
         text(kLine),
         "paths",
         "-o -",
         4,
         "standard output: cannot write: No space left on device",
         5,
         100,
         {},
         "/dev/full"},
    };

    std::map<std::string, std::string> pictures;  // a row's name: its PNG's bytes
    for (const HostileCase& c : cases) {
        const std::string scene = folder + c.name;
        if (c.scene) {
            std::ofstream out(scene, std::ios::binary);
            c.scene(out);
        }
        const std::string picture = folder + "p.png";
        std::remove(picture.c_str());
        std::vector<std::string> args = words(c.command);
        args.push_back(c.scene ? scene : folder);
        for (const std::string& w : words(c.after)) args.push_back(w);
        if (c.after.find("-o ") == std::string::npos) args.insert(args.end(), {"-o", picture});

        const double seconds = c.seconds * kTimeScale;
        const double megabytes = c.megabytes * kMemoryScale + kMemoryFloorMb;
        const Measured run = runSorvel(args, c.stdoutTo ? c.stdoutTo : folder + "out.txt", folder + "err.txt",
                                       seconds * 4 + 10);
        std::remove(scene.c_str());
        char figures[64];
        std::snprintf(figures, sizeof figures, "%.2f s, %.0f MB", run.seconds, run.peakMb);
        RecordProperty(std::string("row ") + (*c.name ? c.name : "folder"), figures);
        const std::string what = std::string(c.name) + ": " + run.err.substr(0, 400);

        EXPECT_EQ(run.signal, 0) << what << " (killed by a signal, or past its time)";
        EXPECT_EQ(run.exitCode, c.exitCode) << what;
        EXPECT_LE(run.seconds, seconds) << c.name;
        EXPECT_LE(run.peakMb, megabytes) << c.name;
        EXPECT_EQ(run.err.find("9223372036854775808"), std::string::npos) << what;
        if (c.exitCode != 0) {
            EXPECT_NE(run.err.find(c.message), std::string::npos) << what;
            EXPECT_NE(run.err.find("sorvel: "), std::string::npos) << what;
            continue;
        }
        EXPECT_NE(run.out.find(c.message), std::string::npos) << c.name << ": " << run.out;
        if (c.warning) {
            EXPECT_EQ(run.err, "sorvel: warning: " + scene + ": " + c.warning) << c.name;
        }
        const harness::Picture made = harness::loadPng(picture);
        ASSERT_EQ(made.width, c.picture.width) << c.name;
        ASSERT_EQ(made.height, c.picture.height) << c.name;
        ASSERT_EQ(made.channels, c.picture.channels) << c.name;
        if (c.picture.probeX >= 0) {
            const std::size_t at =
                (std::size_t(c.picture.probeY) * made.width + c.picture.probeX) * made.channels +
                c.picture.probeChannel;
            EXPECT_GE(made.bytes[at], c.picture.probeAtLeast) << c.name;
        }
        pictures[c.name] = slurp(picture);
        if (c.picture.sameAs) {
            EXPECT_TRUE(pictures[c.name] == pictures[c.picture.sameAs])
                << c.name << " differs from " << c.picture.sameAs;
        }
    }
}
