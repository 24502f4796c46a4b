// The sorvel program run as a person runs it: on the examples, on SVG files
// as drawing programs write them, and on broken scenes, checking the exit
// code, the picture written and the message.
#include "loader/ModuleLoader.h"
#include "render/PngExport.h"

#include <gtest/gtest.h>

#include <pty.h>
#include <sys/wait.h>

#include <csignal>

#include <algorithm>
#include <vector>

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
    // One run; `input` names a file for its standard input (else none).
    Finished sorvel(const std::string& args, const std::string& input = "/dev/null") const {
        const std::string command = "'" + harness::executableFolder() + "sorvel' " + args + " <'" + input +
                                    "' >'" + folder + "out.txt' 2>'" + folder + "err.txt'";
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
        {logo + " --crop --preset color", 192, 192, 3, "the colour set: three planes"},
        {logo + " --crop --preset falloff", 192, 192, 1, "the falloff set: one plane, no padding"},
        {logo + " --crop --preset feather --resolution 2", 392, 392, 1,
         "the feather set pads the bounds by 2 on each side, at 2 pixels per point"},
        {logo + " --preset color", 240, 240, 4, "on the SVG's canvas of 240 x 240 points, with alpha"},
        {logo + " --preset feather --resolution 2", 480, 480, 2, "the canvas at 2 pixels per point"},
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
  <filter id="f1"><feConvolveMatrix kernelMatrix="0 1 0 1 1 1 0 1 0"/><feGaussianBlur stdDeviation="3"/></filter>
</defs>
<path style="fill:url(#g1)" d="M40.5,10.2c-7.509-0.713-16.236,0.223-23.391-2.537L10,30h30.5z"/>
<text x="5" y="35" font-family="NoSuchFace">one</text><text x="5" y="35" font-family="NoSuchFace">two</text>
<circle cx="50" cy="30" r="5" fill="#c00" stroke="#000" filter="url(#f1)"/>
</svg>)svg");
    const Finished run = sorvel("paths " + svg + " -o " + folder + "d.png");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    for (const char* warning :
         {"<feConvolveMatrix> is not applied", "font-family 'NoSuchFace': no font of that name"}) {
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
        {"flat.svg", "<svg xmlns='http://www.w3.org/2000/svg'>\n<svg viewBox='0 0 10 0'/></svg>", "", 1,
         "flat.svg: line 2 <svg> viewBox: expected a width and a height above 0, got 0 0 10 0"},
        {"notxml.svg", "<svg><path></svg>", "", 1, "notxml.svg: line 1: not well-formed XML"},
        {"page.svg", "<html/>", "", 1, "not an SVG file: the root element is <html>, expected <svg>"},
        {"missing.json", "", "", 1, "missing.json: cannot open the file"},
        {"large.json", R"({"falloffA": 5, "falloffB": 5, "paths": [{"anchors": [[0, 0], [8000, 8000]]}]})",
         "", 2,
         "refused: the raster would be about 8012 x 8012 pixels, more than the limit of "
         "40000000 pixels; lower --resolution or raise the limit with --max-pixels N"},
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
    const Finished raised =
        sorvel("paths " + folder + "small.json --max-pixels 20000 -o " + folder + "x.png");
    EXPECT_EQ(raised.exitCode, 0) << raised.err;
}

// A malformed value is drawn around as SVG renderers do: the picture is the
// one of the file as it is drawn (the path up to its error, the fill and the
// transform as if not given), and each kind of problem is said once.
TEST_F(SorvelProcessTest, AMalformedSvgValueIsDrawnAroundWithOneWarningPerKind) {
    const std::string broken =
        write("broken.svg", R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="60" height="40">
<path d="M10 10 L50 10 L50 30 L10 x" fill="#c00"/>
<rect x="5" y="5" width="10" height="10" fill="bogus" transform="spin(1)"/>
<rect x="40" y="25" width="5" height="5" fill="rgb(1,2)" transform="scale(2"/></svg>)svg");
    const std::string drawn =
        write("drawn.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="60" height="40">
<path d="M10 10 L50 10 L50 30" fill="#c00"/>
<rect x="5" y="5" width="10" height="10"/>
<rect x="40" y="25" width="5" height="5"/></svg>)");
    const char* const warnings[] = {
        "line 2 <path> d: expected a number at character 26 ('x'); drawn up to there\n",
        "line 3 <rect> fill: expected a colour (a name, #rgb, #rgba, #rrggbb, #rrggbbaa, rgb(), "
        "rgba(), hsl(), hsla(), currentColor, transparent or none), got 'bogus'; ignored (and 1 more)\n",
        "line 3 <rect> transform: unknown transform 'spin': expected matrix, translate, scale, "
        "rotate, skewX or skewY; ignored (and 1 more)\n",
    };
    for (const char* pipeline : {"paths", "art --preset color"}) {
        const Finished run = sorvel(std::string(pipeline) + " " + broken + " -o " + folder + "b.png");
        ASSERT_EQ(run.exitCode, 0) << pipeline << "\n" << run.err;
        std::string expected;
        for (const char* w : warnings) expected += "sorvel: warning: " + broken + ": " + w;
        EXPECT_EQ(run.err, expected) << pipeline;
        const Finished reference = sorvel(std::string(pipeline) + " " + drawn + " -o " + folder + "d.png");
        ASSERT_EQ(reference.exitCode, 0) << reference.err;
        EXPECT_EQ(reference.err, "");
        EXPECT_TRUE(slurp(folder + "b.png") == slurp(folder + "d.png")) << pipeline << ": another picture";
    }
}

TEST_F(SorvelProcessTest, AboutNamesTheModuleAndTheSuiteItPublishes) {
    const Finished run = sorvel("about");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("module file: " + harness::executableFolder() + "Sorvel.ztp"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("publishes: \"ZT Sorvel Suite\" version 1, internal version 1"), std::string::npos)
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
              "--distance", "6", "--crop", "-o", picture.c_str(), static_cast<char*>(nullptr));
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

namespace {

// "{F}" in a case stands for the test's folder, "{E}" for the examples'.
std::string expand(std::string text, const std::string& folder) {
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"{F}", folder},
                                     std::pair<std::string, std::string>{"{E}", SORVEL_EXAMPLES}}) {
        for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at)) {
            text.replace(at, key.size(), value);
        }
    }
    return text;
}

// One run of the command line and what it must give: the exit code, text on
// standard error and output, and the picture at {F}p.png (width 0: none
// checked; a negative width: none may be written).
struct ProcessCase {
    const char* why;
    std::string args;
    int exitCode;
    std::string err;
    std::string out = "";
    int32_t width = 0, height = 0, channels = 0;
    std::string input = "/dev/null";
};

}  // namespace

TEST_F(SorvelProcessTest, EachRequestIsRefusedWrittenOrAnsweredWithItsCodeAndItsReason) {
    write("far.json", R"({"falloffA": 5, "falloffB": 5, "paths": [{"anchors": [[0, 0], [3e38, 3e38]]}]})");
    write("wide.json", R"({"canvas": {"width": 1e30, "height": 90},
                           "paths": [{"anchors": [[0, 0], [40, 0], [40, 30]], "closed": true}]})");
    write("distance.json", R"({"paths": [{"anchors": [[0, 0], [40, 0], [40, 30]], "closed": true}],
                               "art": {"distance": -1}})");
    write("sweeps.json", R"({"paths": [{"anchors": [[0, 0], [40, 0], [40, 30]], "closed": true}],
                             "art": {"iterations": 0}})");
    write("colour.json", R"({"paths": [{"anchors": [[0, 0], [40, 0], [40, 30]], "closed": true}],
                             "art": {"preset": "color"}})");
    write("half.json", R"({"value": 0.5, "paths": [{"anchors": [[0, 0], [40, 0]]}]})");
    write("unpainted.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="80">
  <rect x="40" y="30" width="20" height="20"/><rect width="10" height="10" fill="none"/></svg>)");
    write("zero.json", R"({"falloffA": 0, "falloffB": 0, "paths": [{"anchors": [[0, 0], [40, 0]]}]})");
    write("misspelt.json", R"({"falofA": 3, "paths": [{"anchors": [[0, 0], [40, 10]]}]})");
    write("tiny.json", R"({"falloffA": 2, "falloffB": 2, "paths": [{"anchors": [[0, 0], [6, 0]]}]})");
    write("bom.svg",
          "\xEF\xBB\xBF" + std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="80">
  <rect x="40" y="30" width="20" height="20"/></svg>)"));
    const std::string logo = "art {E}logo.svg --crop -o {F}p.png ";
    const std::string curves = "paths {E}curves.json -o {F}p.png ";
    const ProcessCase cases[] = {
        // Refused before the call: the option or key, the value and the range.
        {"a negative distance gave an all-black picture", logo + "--distance -3", 2,
         "--distance -3: expected a falloff distance in points above 0 and at most 1000000", "", -1},
        {"not a number is no distance", logo + "--distance nan", 2,
         "--distance nan: expected a finite number, a falloff distance in points above 0", "", -1},
        {"negative sweeps gave an all-black picture", logo + "--iterations -5", 2,
         "--iterations -5: expected a number of sweeps per level from 1 to 32767", "", -1},
        {"too many sweeps says the range", logo + "--iterations 1000000", 2,
         "--iterations 1000000: expected a number of sweeps per level from 1 to 32767", "", -1},
        {"past 0.5 the feather bands overlap", logo + "--feather 7", 2,
         "--feather 7: expected a fraction of the 8-bit range from 0 to 0.5", "", -1},
        {"a negative limit", logo + "--max-pixels -1", 2,
         "--max-pixels -1: expected a number of pixels from 1 to 268435456", "", -1},
        {"nan would turn the limit off", logo + "--max-pixels nan", 2,
         "--max-pixels nan: expected a finite number, a number of pixels from 1", "", -1},
        {"levels below -1", logo + "--max-depth -2", 2,
         "--max-depth -2: expected a number of coarser levels (-1: no limit, 0: none) from -1 to 30", "", -1},
        {"a resolution of 0", logo + "--resolution 0", 2,
         "--resolution 0: expected a number of pixels per point above 0 and at most 1000", "", -1},
        {"a raster with too few pixels for the solver", logo + "--resolution 0.001", 2,
         "refused: the raster would be 1 x 1 pixels, too few for the solver", "", -1},
        {"a raster past the limit", logo + "--resolution 100", 2,
         "refused: the raster would be about 19600 x 19600 pixels, more than the limit of 40000000", "", -1},
        {"a huge raster is counted, not wrapped", "paths {F}far.json -o {F}p.png", 2,
         "the raster would be about 3e+38 x 3e+38 pixels, more than the limit", "", -1},
        {"a canvas too large is counted, not wrapped", "paths {F}wide.json -o {F}p.png", 2,
         "the picture of the scene's canvas would be about 1e+30 x 90 pixels, more than the limit", "", -1},
        {"the art pipeline's canvas too", "art {F}wide.json --resolution 0.5 -o {F}p.png", 2,
         "the picture of the scene's canvas would be about 5e+29 x 45 pixels", "", -1},
        {"a width of one pixel", curves + "--width 1", 2,
         "--width 1: expected a number of pixels from 2 to 1000000", "", -1},
        {"a height of one pixel has its own message", curves + "--height 1", 2,
         "--height 1: expected a number of pixels from 2 to 1000000", "", -1},
        {"no workers", "paths -j 0 {F}tiny.json {F}tiny.json -o {F}", 2,
         "-j 0: expected a number of worker processes from 1 to 1024", "", -1},
        // The upper bound of every integer option is taken.
        {"the most sweeps", "paths {F}tiny.json --iterations 32767 -o {F}p.png", 0, "",
         "{F}p.png (10 x 4, 1 plane)", 10, 4, 1},
        {"the most coarser levels", "paths {F}tiny.json --max-depth 30 -o {F}p.png", 0, "",
         "{F}p.png (10 x 4, 1 plane)", 10, 4, 1},
        {"the most workers", "paths {F}tiny.json -j 1024 -o {F}p.png", 0, "", "{F}p.png (10 x 4, 1 plane)",
         10, 4, 1},
        {"the widest picture is asked for, and refused only for its pixels",
         "paths {F}tiny.json --width 1000000 -o {F}p.png", 2,
         "refused: the raster would be about 1000002 x 444446 pixels, more than the limit", "", -1},
        {"the largest limit", "paths {F}tiny.json --max-pixels 268435456 -o {F}p.png", 0, "",
         "{F}p.png (10 x 4, 1 plane)", 10, 4, 1},
        {"two ways to give the size", curves + "--resolution 2 --width 10", 2,
         "--resolution and --width/--height both set the size; give one of them", "", -1},
        {"the scene's own key is named", "art {F}distance.json -o {F}p.png", 2,
         "the scene's art.distance -1: expected a falloff distance in points above 0", "", -1},
        {"the scene's sweeps", "art {F}sweeps.json -o {F}p.png", 2,
         "the scene's art.iterations 0: expected a number of sweeps per level from 1 to 32767", "", -1},
        // The module's refusals, with what in the scene caused them.
        {"a constant path value below 1", "paths {F}half.json -o {F}p.png", 3,
         "the module answered '!IMP': a constant path value the path pipeline does not support: the "
         "path value is the constant 0.5 (the scene's \"value\")",
         "", -1},
        {"zero falloffs", "paths {F}zero.json -o {F}p.png", 3,
         "the module answered 'CANT': a condition of the pipeline failed or an argument was refused: "
         "every falloff distance is 0 or less",
         "", -1},
        {"--value below 1 is laid per anchor, which the module takes",
         "paths {F}half.json --value 0.5 -o {F}p.png", 0, "", "{F}p.png (64 x 24, 1 plane)", 64, 24, 1},
        {"--falloff overrides the scene's", "paths {F}half.json --value 1 --falloff 5,1 -o {F}p.png", 0, "",
         "{F}p.png (52 x 12, 1 plane)", 52, 12, 1},
        // Flags: a plain list replaces the set's, signed names edit it, any case, with or without kSorvel.
        {"the feather set pads its bounds", logo, 0, "", "{F}p.png (196 x 196, 1 plane)", 196, 196, 1},
        {"-name takes a flag from the set", logo + "--flags -PadBounds", 0, "",
         "{F}p.png (192 x 192, 1 plane)", 192, 192, 1},
        {"+name adds one, in capitals", logo + "--preset falloff --flags +PADBOUNDS", 0, "",
         "{F}p.png (196 x 196, 1 plane)", 196, 196, 1},
        {"a plain list replaces the set's flags", logo + "--flags kSorvelThreePlanes", 0, "",
         "{F}p.png (192 x 192, 3 planes)", 192, 192, 3},
        {"an empty list leaves no flag: no padding", logo + "--flags ''", 0, "",
         "{F}p.png (192 x 192, 1 plane)", 192, 192, 1},
        {"an empty list replaces the colour set's three planes too", logo + "--preset color --flags ''", 0,
         "", "{F}p.png (192 x 192, 1 plane)", 192, 192, 1},
        {"signed and plain names mixed", logo + "--flags padBounds,+featherLow", 2,
         "mixes names with and without a sign", "", -1},
        {"an unknown name lists the known ones", logo + "--flags +padBoundz", 2,
         "--flags: unknown flag 'padBoundz'; expected one of kSorvelInvertMask", "", -1},
        {"the scene's art.preset is honoured", "art {F}colour.json -o {F}p.png", 0, "",
         "{F}p.png (40 x 30, 3 planes)", 40, 30, 3},
        {"unless the command line names one", "art {F}colour.json --preset falloff -o {F}p.png", 0, "",
         "{F}p.png (40 x 30, 1 plane)", 40, 30, 1},
        // Sizes in pixels.
        {"--width keeps the aspect", logo + "--width 300", 0, "", "{F}p.png (300 x 300, 1 plane)", 300, 300,
         1},
        {"--height keeps the aspect", logo + "--height 98 --preset color", 0, "",
         "{F}p.png (98 x 98, 3 planes)", 98, 98, 3},
        {"the path pipeline's raster is met exactly too, though its sides are truncated",
         curves + "--width 100", 0, "", "{F}p.png (100 x 99, 1 plane)", 100, 99, 1},
        {"by its height", "paths {E}outline.json --height 37 -o {F}p.png", 0, "",
         "{F}p.png (36 x 37, 1 plane)", 36, 37, 1},
        {"both: the largest picture inside them", curves + "--width 300 --height 100", 0, "",
         "{F}p.png (102 x 100, 1 plane)", 102, 100, 1},
        {"--resolution for paths scales geometry and falloffs", curves + "--resolution 0.5", 0, "",
         "{F}p.png (203 x 198, 1 plane)", 203, 198, 1},
        // Conventions of image tools.
        {"- reads the scene from standard input", "paths - -o {F}p.png", 0, "",
         "{F}p.png (406 x 396, 1 plane)", 406, 396, 1, "{E}curves.json"},
        {"an SVG on standard input after a byte-order mark", "paths - -o {F}p.png", 0, "",
         "{F}p.png (100 x 80, 1 plane on the canvas, with alpha)", 100, 80, 2, "{F}bom.svg"},
        {"an output that is not PNG", curves.substr(0, curves.find("-o")) + "-o {F}p.jpg", 2,
         "-o {F}p.jpg: the picture is written as PNG; give a name ending in .png", "", -1},
        {"an unknown subcommand is named", "frob {E}curves.json", 2,
         "unknown subcommand 'frob'; expected paths, art, render or about", "", -1},
        {"an unknown option is named", curves + "--frob", 2, "unknown option or argument: --frob", "", -1},
        {"a folder as the scene", "paths {E} -o {F}p.png", 1, "a folder, not a scene file", "", -1},
        {"a missing output folder says why", "paths {E}curves.json -o {F}none/p.png", 4,
         "{F}none/p.png: cannot create the file: No such file or directory", "", -1},
        {"a full device is no picture written", "paths {E}curves.json -o /dev/full", 4,
         "/dev/full: cannot write: No space left on device", "", -1},
        {"--quiet leaves only the picture", logo + "--quiet", 0, "", "", 196, 196, 1},
        {"a misspelt key is warned, not silently ignored", "paths {F}misspelt.json -o {F}p.png", 0,
         "warning: {F}misspelt.json: the top level: unknown key 'falofA' is ignored (known: paths,", "", 64,
         34, 1},
        {"--quiet silences that warning too", "paths {F}misspelt.json -o {F}p.png --quiet", 0, "", "", 64, 34,
         1},
        {"a path that paints nothing is skipped, and said", "paths {F}unpainted.svg -o {F}p.png", 0,
         "unpainted.svg: skipped 1 path that paints nothing", "", 100, 80, 2},
        {"--version", "--version", 0, "", std::string("sorvel ") + SORVEL_VERSION + "\nmodule ", -1},
    };
    for (const ProcessCase& c : cases) {
        std::remove((folder + "p.png").c_str());
        const Finished run = sorvel(expand(c.args, folder), expand(c.input, folder));
        EXPECT_EQ(run.exitCode, c.exitCode) << c.why << "\n" << run.err;
        const std::string err = expand(c.err, folder), out = expand(c.out, folder);
        if (err.empty()) {
            EXPECT_EQ(run.err, "") << c.why;
        } else {
            EXPECT_NE(run.err.find(err), std::string::npos) << c.why << "\n" << run.err;
        }
        if (c.out.empty() && c.args.find("--quiet") != std::string::npos) {
            EXPECT_EQ(run.out, "") << c.why;
        }
        EXPECT_NE(run.out.find(out), std::string::npos) << c.why << "\n" << run.out;
        const harness::Picture picture = harness::loadPng(folder + "p.png");
        if (c.width < 0) {
            EXPECT_EQ(picture.width, 0) << c.why << ": a picture was written";
        }
        if (c.width > 0) {
            EXPECT_EQ(picture.width, c.width) << c.why;
            EXPECT_EQ(picture.height, c.height) << c.why;
            EXPECT_EQ(picture.channels, c.channels) << c.why;
        }
    }
}

TEST_F(SorvelProcessTest, APictureOnStandardOutputIsAPngThatDecodes) {
    const Finished run = sorvel("paths - -o -", examples("curves.json"));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The report goes to standard error, so that standard output is the file alone.
    EXPECT_NE(run.err.find("standard output (406 x 396, 1 plane)"), std::string::npos) << run.err;
    const harness::Picture picture = harness::loadPng(folder + "out.txt");
    EXPECT_EQ(picture.width, 406);
    EXPECT_EQ(picture.height, 396);
}

TEST_F(SorvelProcessTest, AModuleNamedInTheCurrentFolderIsLoadedAsAPath) {
    const std::string command = "cd '" + harness::executableFolder() +
                                "' && ./sorvel --module Sorvel.ztp about >'" + folder + "out.txt' 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 0) << slurp(folder + "out.txt");
    EXPECT_NE(slurp(folder + "out.txt").find("module file: " + harness::executableFolder() + "Sorvel.ztp"),
              std::string::npos);
}

// Five scenes in two workers: one that cannot be read, one refused; the
// others are written, one picture per scene named after it, and the exit
// code is the worst of all.
TEST_F(SorvelProcessTest, ABatchWritesEachSceneInWorkersAndEndsWithASummaryAndTheWorstCode) {
    write("broken.json", "{\"paths\": [");
    write("far.json", R"({"falloffA": 5, "falloffB": 5, "paths": [{"anchors": [[0, 0], [9000, 9000]]}]})");
    write("ring.json", R"({"paths": [{"anchors": [[0, 0], [40, 0], [40, 30]], "closed": true}]})");
    std::system(("mkdir '" + folder + "pictures'").c_str());
    const Finished run =
        sorvel("paths -j 2 -o " + folder + "pictures/ " + examples("curves.json") + " " + folder +
               "broken.json " + examples("outline.json") + " " + folder + "far.json " + folder + "ring.json");
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_NE(run.out.find("sorvel: 5 scenes: 3 written, 1 refused, 1 failed"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("broken.json: line 1, column 12: not valid JSON"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("far.json: refused: the raster would be about"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find(folder + "pictures/curves.png (406 x 396, 1 plane)"), std::string::npos)
        << run.out;
    for (const char* name : {"curves", "outline", "ring"}) {
        EXPECT_GT(harness::loadPng(folder + "pictures/" + name + ".png").width, 0) << name;
    }
    EXPECT_EQ(harness::loadPng(folder + "pictures/far.png").width, 0);

    // Several scenes need a folder; a folder that is missing says why.
    EXPECT_EQ(
        sorvel("paths -o " + folder + "one.png " + folder + "ring.json " + folder + "ring.json").exitCode, 2);
    const Finished missing = sorvel("paths -o " + folder + "none/ " + folder + "ring.json");
    EXPECT_EQ(missing.exitCode, 4);
    EXPECT_NE(missing.err.find("none/: cannot write the pictures there: No such file or directory"),
              std::string::npos)
        << missing.err;
}

// A worker that a signal ends writes no picture and says nothing: the batch
// counts its scene as failed and ends with a code that says so.
TEST_F(SorvelProcessTest, ABatchCountsAWorkerKilledByASignalAsFailed) {
    write("ring.json", R"({"paths": [{"anchors": [[0, 0], [40, 0], [40, 30]], "closed": true}]})");
    const std::string pictures = folder + "pictures/";
    ASSERT_EQ(std::system(("mkdir '" + pictures + "'").c_str()), 0);
    const std::string program = harness::executableFolder() + "sorvel";
    const std::string logo = examples("logo.svg"), ring = folder + "ring.json";
    const std::string out = folder + "out.txt", err = folder + "err.txt";
    const pid_t batch = fork();
    ASSERT_GE(batch, 0);
    if (batch == 0) {
        if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr)) _exit(127);
        // The logo in colour at 20 pixels a point takes seconds; the ring a moment.
        execl(program.c_str(), "sorvel", "art", "--preset", "color", "--resolution", "20", "--crop", "-j",
              "2", "-o", pictures.c_str(), logo.c_str(), ring.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // Once the ring is written and its worker gone, the one worker left runs the logo.
    const std::string children =
        "/proc/" + std::to_string(batch) + "/task/" + std::to_string(batch) + "/children";
    pid_t logoWorker = 0;
    for (int wait = 0; wait < 3000 && !logoWorker; ++wait) {
        std::istringstream pids(slurp(children));
        std::vector<pid_t> running;
        for (pid_t pid; pids >> pid;) running.push_back(pid);
        if (running.size() == 1 && harness::loadPng(pictures + "ring.png").width > 0) logoWorker = running[0];
        usleep(10000);
    }
    int status = 0;
    if (!logoWorker) {
        kill(batch, SIGKILL);
        waitpid(batch, &status, 0);
    }
    ASSERT_NE(logoWorker, 0) << "the ring's worker never ended alone";
    kill(logoWorker, SIGKILL);
    ASSERT_EQ(waitpid(batch, &status, 0), batch);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 4) << slurp(err);
    EXPECT_NE(slurp(out).find("sorvel: 2 scenes: 1 written, 0 refused, 1 failed"), std::string::npos)
        << slurp(out);
    EXPECT_EQ(harness::loadPng(pictures + "logo.png").width, 0);
}

// An SVG scene's picture lies on its canvas: the raster art where it lies in
// the document, so that it overlays the original pixel for pixel, and
// transparent where the raster does not reach.
TEST_F(SorvelProcessTest, AnSvgScenesPictureOverlaysTheOriginalOnItsCanvas) {
    // A square from (40, 30) to (60, 50) in SVG units (y down) on a canvas of
    // 100 x 80; the path pipeline's raster reaches 12 past it on every side.
    write("square.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="80">
  <rect x="40" y="30" width="20" height="20" fill="#c00"/></svg>)");
    struct Probe {
        int x, y;      // SVG units
        bool covered;  // inside the raster
        int atLeast;   // its gray, when covered
    };
    const Probe probes[] = {
        {5, 5, false, 0},   {27, 40, false, 0}, {28, 40, true, 0},   {71, 40, true, 0},   {72, 40, false, 0},
        {50, 17, false, 0}, {50, 18, true, 0},  {40, 30, true, 255}, {59, 49, true, 255},
    };
    for (const char* resolution : {"1", "2"}) {
        const Finished run =
            sorvel("paths " + folder + "square.svg --resolution " + resolution + " -o " + folder + "c.png");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const int scale = std::atoi(resolution);
        const harness::Picture picture = harness::loadPng(folder + "c.png");
        ASSERT_EQ(picture.width, 100 * scale);
        ASSERT_EQ(picture.height, 80 * scale);
        ASSERT_EQ(picture.channels, 2) << "gray and alpha";
        for (const Probe& p : probes) {
            const std::size_t at = (static_cast<std::size_t>(p.y * scale) * picture.width + p.x * scale) * 2;
            EXPECT_EQ(picture.bytes[at + 1], p.covered ? 255 : 0)
                << p.x << ", " << p.y << " at " << resolution;
            if (p.covered) {
                EXPECT_GE(picture.bytes[at], p.atLeast) << p.x << ", " << p.y;
            }
        }
    }
    // --crop: the raster as the module made it, 44 x 44 pixels of gray.
    const Finished cropped = sorvel("paths " + folder + "square.svg --crop -o " + folder + "c.png");
    EXPECT_NE(cropped.out.find("(44 x 44, 1 plane)"), std::string::npos) << cropped.out;
    EXPECT_EQ(harness::loadPng(folder + "c.png").channels, 1);
}

namespace {

// The spread of a picture's colour bytes over the pixels it covers (all of
// them without alpha): 0 for a picture of one colour, or of none.
int spreadOfCovered(const harness::Picture& picture) {
    const bool alpha = picture.channels == 2 || picture.channels == 4;
    const int colours = alpha ? picture.channels - 1 : picture.channels;
    int low = 255, high = 0;
    for (std::size_t at = 0; at + picture.channels <= picture.bytes.size(); at += picture.channels) {
        if (alpha && picture.bytes[at + colours] == 0) continue;
        for (int k = 0; k < colours; ++k) {
            low = std::min<int>(low, picture.bytes[at + k]);
            high = std::max<int>(high, picture.bytes[at + k]);
        }
    }
    return high >= low ? high - low : 0;
}

}  // namespace

// What the README shows works as shown: its JSON example through both
// pipelines and every command of its gallery give a picture that is no flat
// field (an all-black or all-white picture is the fault they once had).
TEST_F(SorvelProcessTest, TheReadmesExampleAndEveryGalleryCommandGiveAVisiblePicture) {
    const std::string readme = slurp(std::string(SORVEL_SOURCE) + "README.md");
    ASSERT_FALSE(readme.empty());
    std::vector<std::string> runs;
    const std::size_t json = readme.find("```json\n");
    ASSERT_NE(json, std::string::npos);
    const std::size_t jsonEnd = readme.find("```", json + 8);
    const std::string example = write("readme.json", readme.substr(json + 8, jsonEnd - json - 8));
    runs.push_back("paths " + example + " -o " + folder + "readme-paths.png");
    runs.push_back("art " + example + " -o " + folder + "readme-art.png");
    // Gallery rows: "| picture | scene | `sorvel ARGS -o out/NAME.png` |".
    for (std::size_t at = readme.find("| `sorvel "); at != std::string::npos;
         at = readme.find("| `sorvel ", at + 1)) {
        std::string args = readme.substr(at + 10, readme.find('`', at + 10) - at - 10);
        if (args.find("large.json") != std::string::npos) continue;  // the demo's timing run
        const std::size_t out = args.find("out/");
        ASSERT_NE(out, std::string::npos) << args;
        args.replace(out, 4, folder);
        runs.push_back(args);
    }
    EXPECT_GE(runs.size(), 9u) << "the README's gallery lost its rows";
    for (const std::string& args : runs) {
        // Run from the source tree, where the README's paths start.
        const std::string command = "cd '" + std::string(SORVEL_SOURCE) + "' && '" +
                                    harness::executableFolder() + "sorvel' " + args + " >'" + folder +
                                    "out.txt' 2>'" + folder + "err.txt'";
        const int status = std::system(command.c_str());
        EXPECT_EQ(WEXITSTATUS(status), 0) << args << "\n" << slurp(folder + "err.txt");
        EXPECT_EQ(slurp(folder + "err.txt"), "") << args << ": the bundled examples warn of nothing";
        const std::string picture =
            args.substr(args.find("-o ") + 3, args.find(".png") + 4 - args.find("-o ") - 3);
        EXPECT_GE(spreadOfCovered(harness::loadPng(picture)), 64) << args << ": a flat picture";
    }
}

// --no-spread keeps the path value on the paths: far fewer pixels are lit
// than when it spreads, and --spread gives the scene's own picture back.
TEST_F(SorvelProcessTest, NoSpreadKeepsThePathValueOnThePaths) {
    auto lit = [&](const std::string& option) {
        const Finished run =
            sorvel("paths " + examples("curves.json") + " --crop " + option + " -o " + folder + "s.png");
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const harness::Picture picture = harness::loadPng(folder + "s.png");
        return std::count_if(picture.bytes.begin(), picture.bytes.end(), [](uint8_t b) { return b > 0; });
    };
    const auto spread = lit("--spread"), kept = lit("--no-spread");
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept * 4, spread) << kept << " lit without spreading, " << spread << " with";
    EXPECT_EQ(lit(""), spread) << "the scene spreads";
}

// render: the host's picture of the artwork, no module called; the options of
// the size and the background, a scene that paints nothing, batches.
TEST_F(SorvelProcessTest, RenderWritesTheHostsPictureOfTheArtworkOnItsCanvas) {
    const std::string square =
        write("square.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="80">
  <rect x="40" y="30" width="20" height="20" fill="#c00"/></svg>)");
    const std::string swatch =
        write("swatch.svg", R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="30" height="20">
  <defs><linearGradient id="g"/></defs><rect width="30" height="20" fill="url(#g)"/></svg>)svg");
    struct Case {
        std::string args;
        int exitCode;
        int32_t width, height, channels;
        std::string message;  // in standard error, or the report
        const char* why;
    } cases[] = {
        {"render " + square + " -o " + folder + "r.png", 0, 100, 80, 4,
         "(100 x 80, RGB with alpha, on the canvas)", "on the canvas, transparent where bare"},
        {"render " + square + " --resolution 2 -o " + folder + "r.png", 0, 200, 160, 4, "(200 x 160",
         "--resolution"},
        {"render " + square + " --width 50 -o " + folder + "r.png", 0, 50, 40, 4, "(50 x 40",
         "--width keeps the aspect"},
        {"render " + square + " --height 40 --background white -o " + folder + "r.png", 0, 50, 40, 3,
         "(50 x 40, RGB, on the canvas)", "an opaque background leaves no alpha"},
        {"render " + swatch + " -o " + folder + "r.png", 0, 30, 20, 4,
         "warning: " + swatch + ": the scene has no artwork that paints",
         "a scene that paints nothing is a transparent picture"},
        {"render " + square + " --background blurple -o " + folder + "r.png", 2, 0, 0, 0,
         "--background blurple: expected a colour", "a background that is no colour"},
        {"render " + square + " --resolution 0 -o " + folder + "r.png", 2, 0, 0, 0, "--resolution 0",
         "no size"},
        {"render " + square + " --iterations 3 -o " + folder + "r.png", 2, 0, 0, 0, "--iterations",
         "render runs no solver"},
    };
    for (const Case& c : cases) {
        std::remove((folder + "r.png").c_str());
        const Finished run = sorvel(c.args + " --module /nonexistent/Sorvel.ztp");
        EXPECT_EQ(run.exitCode, c.exitCode) << c.why << ": " << run.err;
        EXPECT_NE((run.out + run.err).find(c.message), std::string::npos)
            << c.why << ": " << run.out << run.err;
        const harness::Picture picture = harness::loadPng(folder + "r.png");
        EXPECT_EQ(picture.width, c.width) << c.why;
        EXPECT_EQ(picture.height, c.height) << c.why;
        EXPECT_EQ(picture.channels, c.channels) << c.why;
    }

    // The square's pixels: its colour inside, transparent or the background outside.
    ASSERT_EQ(sorvel("render " + square + " -o " + folder + "r.png").exitCode, 0);
    harness::Picture picture = harness::loadPng(folder + "r.png");
    auto pixel = [&](int x, int y) {
        const std::size_t at = (static_cast<std::size_t>(y) * picture.width + x) * picture.channels;
        return std::vector<int>(picture.bytes.begin() + at, picture.bytes.begin() + at + picture.channels);
    };
    EXPECT_EQ(pixel(50, 40), (std::vector<int>{0xcc, 0, 0, 255}));
    EXPECT_EQ(pixel(10, 10), (std::vector<int>{0, 0, 0, 0}));
    const Finished nothing = sorvel("render " + swatch + " -o " + folder + "r.png");
    EXPECT_NE(
        nothing.err.find("the scene has no artwork that paints; the picture shows nothing (transparent)"),
        std::string::npos)
        << nothing.err;
    picture = harness::loadPng(folder + "r.png");
    EXPECT_EQ(pixel(15, 10), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(sorvel("art " + swatch + " -o " + folder + "r.png").exitCode, 2)
        << "the art pipeline still refuses it: the module would have nothing to diffuse";

    // Several scenes into a folder, as the pipelines write them.
    std::system(("mkdir '" + folder + "pictures'").c_str());
    const Finished batch = sorvel("render -j 2 -o " + folder + "pictures/ " + square + " " + swatch);
    EXPECT_EQ(batch.exitCode, 0) << batch.err;
    EXPECT_NE(batch.out.find("2 scenes: 2 written"), std::string::npos) << batch.out;
    EXPECT_EQ(harness::loadPng(folder + "pictures/square.png").width, 100);
    EXPECT_EQ(harness::loadPng(folder + "pictures/swatch.png").width, 30);
}
