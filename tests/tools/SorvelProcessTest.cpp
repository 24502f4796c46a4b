// The sorvel program run as a person runs it: on the examples, on SVG files
// as drawing programs write them, and on broken scenes, checking the exit
// code, the picture written and the message.
#include "loader/ModuleLoader.h"
#include "render/PngExport.h"

#include <gtest/gtest.h>

#include <pty.h>
#include <sys/wait.h>

#include <csignal>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

struct Finished {
    int exitCode = -1;
    std::string out, err;
};

class SorvelProcessTest : public ::testing::Test {
protected:
    std::string folder;

    // One run that writes a picture of this size, and says how fast it was.
    void expectPicture(const std::string& args, int32_t width, int32_t height, int32_t channels,
                       const char* why) const;

    void SetUp() override {
        char pattern[] = "/tmp/sorvel-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = std::string(pattern) + "/";
    }
    void TearDown() override { std::system(("rm -rf '" + folder + "'").c_str()); }

    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(folder + name, std::ios::binary) << text;
        return folder + name;
    }
    static std::string slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    Finished sorvel(const std::string& args) const {
        const std::string command = "'" + harness::executableFolder() + "sorvel' " + args + " >'" +
                                    folder + "out.txt' 2>'" + folder + "err.txt'";
        const int status = std::system(command.c_str());
        Finished run;
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = slurp(folder + "out.txt");
        run.err = slurp(folder + "err.txt");
        return run;
    }
};

// A run's arguments and the picture it writes.
struct PictureCase {
    std::string args;
    int32_t width, height, channels;
    const char* why;
};

std::string examples(const std::string& name) { return std::string(SORVEL_EXAMPLES) + name; }

}  // namespace

TEST_F(SorvelProcessTest, ThePathExamplesRenderAtTheSizesTheirFalloffsGive) {
    const PictureCase cases[] = {
        {"paths " + examples("curves.json"), 406, 396, 1, "open curves, two-sided falloffs"},
        {"paths " + examples("outline.json"), 317, 329, 1, "falloffs varying along an outline"},
    };
    for (const PictureCase& c : cases) expectPicture(c.args, c.width, c.height, c.channels, c.why);
}

TEST_F(SorvelProcessTest, TheLogoRendersThroughEachDefaultSetOfTheArtPipeline) {
    const std::string logo = "art " + examples("logo.svg");
    const Finished probe = sorvel(logo + " -o " + folder + "p.png");
    if (probe.exitCode == 3 && probe.err.find("'!SRV'") != std::string::npos) {
        GTEST_SKIP() << "the harness does not serve the rasterizer in this build";
    }
    const PictureCase cases[] = {
        {logo + " --preset color", 192, 192, 3, "the colour set: three planes"},
        {logo + " --preset falloff", 192, 192, 1, "the falloff set: one plane, no padding"},
        {logo + " --preset feather --resolution 2", 392, 392, 1,
         "the feather set pads the bounds by 2 on each side, at 2 pixels per point"},
    };
    for (const PictureCase& c : cases) expectPicture(c.args, c.width, c.height, c.channels, c.why);
}

void SorvelProcessTest::expectPicture(const std::string& args, int32_t width, int32_t height,
                                      int32_t channels, const char* why) const {
    const Finished run = sorvel(args + " -o " + folder + "p.png --time");
    EXPECT_EQ(run.exitCode, 0) << why << "\n" << run.err;
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    EXPECT_NE(run.out.find(folder + "p.png (" + size), std::string::npos) << why << "\n" << run.out;
    EXPECT_NE(run.out.find("million cells solved per second"), std::string::npos) << why;
    const harness::Picture picture = harness::loadPng(folder + "p.png");
    EXPECT_EQ(picture.width, width) << why;
    EXPECT_EQ(picture.height, height) << why;
    EXPECT_EQ(picture.channels, channels) << why;
}

TEST_F(SorvelProcessTest, SvgAsDrawingProgramsWriteItRendersWithOneWarningPerKindSkipped) {
    const std::string svg = write("drawn.svg", R"svg(<?xml version="1.0" encoding="utf-8"?>
<!-- Generator: a drawing program -->
<!DOCTYPE svg PUBLIC "-//W3C//DTD SVG 1.1//EN" "http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd">
<svg version="1.1" xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"
     x="0px" y="0px" width="60px" height="40px" viewBox="0 0 60 40" xml:space="preserve">
<defs>
  <linearGradient id="g1"><stop offset="0" stop-color="#336699"/><stop offset="1" stop-color="#fff"/></linearGradient>
  <filter id="f1"><feGaussianBlur stdDeviation="3"/></filter>
</defs>
<path style="fill:url(#g1)" d="M40.5,10.2c-7.509-0.713-16.236,0.223-23.391-2.537L10,30h30.5z"/>
<text x="5" y="35">one</text><text x="5" y="35">two</text>
<circle cx="50" cy="30" r="5" fill="#c00" stroke="#000" filter="url(#f1)"/>
</svg>)svg");
    const Finished run = sorvel("paths " + svg + " -o " + folder + "d.png");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    for (const char* warning :
         {"filters are not applied", "<text> skipped: text is not drawn"}) {
        const std::size_t first = run.err.find(warning);
        EXPECT_NE(first, std::string::npos) << warning << "\n" << run.err;
        EXPECT_EQ(run.err.find(warning, first + 1), std::string::npos) << "once: " << warning;
    }
    EXPECT_GT(harness::loadPng(folder + "d.png").width, 0);
}

TEST_F(SorvelProcessTest, BrokenScenesEndWithTheirFileTheirPlaceAndAnExitCode) {
    std::string manySegments = R"({"paths": [{"anchors": [)";
    for (int k = 0; k < 32768; ++k) manySegments += (k ? ",[" : "[") + std::to_string(k % 7) + ",0]";
    manySegments += "]}]}";
    struct Case {
        const char* name;
        std::string text;  // empty: the file is not written
        std::string extra;
        int exitCode;
        std::string message;
    };
    const Case cases[] = {
        {"bad.json", "{\"paths\": [", "", 1, "bad.json: line 1, column 12: not valid JSON"},
        {"flag.json", R"({"paths": [], "art": {"flags": ["kSorvelNoSuchFlag"]}})", "", 1,
         "art.flags[0]: unknown flag 'kSorvelNoSuchFlag'"},
        {"empty.json", R"({"paths": [{"anchors": []}]})", "", 1,
         "empty.json: paths[0].anchors: expected at least one anchor"},
        {"data.svg", "<svg xmlns='http://www.w3.org/2000/svg'>\n<path d='M0 0 L5'/></svg>", "", 1,
         "data.svg: line 2 <path> d: expected a number at character 8 (the end)"},
        {"notxml.svg", "<svg><path></svg>", "", 1, "notxml.svg: line 1: not well-formed XML"},
        {"page.svg", "<html/>", "", 1, "not an SVG file: the root element is <html>, expected <svg>"},
        {"missing.json", "", "", 1, "missing.json: cannot open the file"},
        {"large.json", R"({"falloffA": 5, "falloffB": 5, "paths": [{"anchors": [[0, 0], [8000, 8000]]}]})",
         "", 2, "refused: the raster would be about 8012 x 8012 pixels, more than the limit of "
                "40000000 pixels; raise it with --max-pixels N"},
        {"small.json", R"({"falloffA": 5, "falloffB": 5, "paths": [{"anchors": [[0, 0], [100, 100]]}]})",
         " --max-pixels 1000", 2, "about 112 x 112 pixels, more than the limit of 1000 pixels"},
        {"long.json", manySegments, "", 1,
         "paths[0]: 32768 segments, more than a path's 16-bit segment count holds (32767)"},
        {"half.json", R"({"value": 0.5, "paths": [{"anchors": [[0, 0], [40, 0]]}]})", "", 3,
         "the module answered '!IMP': a constant path value the path pipeline does not support"},
    };
    for (const Case& c : cases) {
        const std::string file = c.text.empty() ? folder + c.name : write(c.name, c.text);
        const Finished run = sorvel("paths " + file + c.extra + " -o " + folder + "x.png");
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << "\n" << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << "\n" << run.err;
    }
    // The limit is the user's to raise.
    const Finished raised = sorvel("paths " + folder + "small.json --max-pixels 20000 -o " + folder + "x.png");
    EXPECT_EQ(raised.exitCode, 0) << raised.err;
}

TEST_F(SorvelProcessTest, AnUnknownFlagOnTheCommandLineNamesTheFlagsKnown) {
    const Finished run = sorvel("art " + examples("logo.svg") + " --flags kSorvelPadBounds,padBoundz -o " +
                           folder + "x.png");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("--flags: unknown flag 'padBoundz'; expected one of kSorvelInvertMask"),
              std::string::npos)
        << run.err;
}

TEST_F(SorvelProcessTest, AboutNamesTheModuleAndTheSuiteItPublishes) {
    const Finished run = sorvel("about");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("module file: " + harness::executableFolder() + "Sorvel.ztp"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("publishes: \"ZT Sorvel Suite\" version 1, internal version 1"),
              std::string::npos)
        << run.out;
}

// On a terminal a long art diffusion shows a progress bar; the first Ctrl-C
// cancels through the module's cancel poll, and the picture reached is
// written. The interrupt is sent once the bar shows, so the run is under way
// whatever the machine's speed.
TEST_F(SorvelProcessTest, OnATerminalCtrlCCancelsALongArtDiffusionAndWritesWhatItReached) {
    const std::string picture = folder + "interrupted.png";
    const std::string program = harness::executableFolder() + "sorvel";
    const std::string scene = std::string(SORVEL_EXAMPLES) + "logo.svg";
    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
        execl(program.c_str(), "sorvel", "art", scene.c_str(), "--preset", "color", "--resolution", "20",
              "--distance", "6", "-o", picture.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string shown;
    bool interrupted = false;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(terminal, buffer, sizeof buffer);
        if (n <= 0) break;  // the program ended and closed its terminal
        shown.append(buffer, static_cast<size_t>(n));
        if (!interrupted && shown.find('%') != std::string::npos) {
            kill(child, SIGINT);
            interrupted = true;
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    close(terminal);
    ASSERT_TRUE(interrupted) << "no progress bar was shown:\n" << shown;
    EXPECT_TRUE(WIFEXITED(status)) << "ended by the signal instead of cancelling";
    EXPECT_NE(shown.find("interrupted: wrote what the diffusion had reached"), std::string::npos) << shown;
    const harness::Picture written = harness::loadPng(picture);
    EXPECT_EQ(written.width, 3840);
    EXPECT_EQ(written.channels, 3);
}
