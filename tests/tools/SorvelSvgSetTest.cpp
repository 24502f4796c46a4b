// The sorvel program on every SVG of the scene library's differential test
// set, through the path pipeline, each default set of the art pipeline and
// the host's own picture (render):
// each run writes a picture on the file's canvas and says exactly the
// warnings its row lists, no other.
#include "loader/ModuleLoader.h"
#include "render/PngExport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Names are appended to this directly, so the path must end in a slash, and so must SORVEL_SOURCE
// before it.
const std::string kSet = std::string(SORVEL_SOURCE) + "tests/scene/svg/";

// What a file of the set says on standard error besides its picture: the
// reader's warnings (every pipeline) and the path pipeline's note of paths
// left out because they paint nothing. Most files say nothing.
struct Expected {
    std::vector<std::string> warnings;
    // Expected from the path pipeline alone, after the warnings and without the word "warning";
    // empty means that no such line may appear.
    std::string pathsNote;
};

// Keyed by file name. A row of {} requires standard error to stay empty in every mode. The rows
// that name a substitute font depend on the fonts fontconfig finds on the machine running the
// test.
const std::map<std::string, Expected> kExpected = {
    {"aspect-meet.svg", {}},
    {"aspect-mid.svg", {}},
    {"aspect-none.svg", {}},
    {"aspect-slice.svg", {}},
    {"blend-isolation.svg", {}},
    {"blend-modes.svg", {}},
    {"blend-screen.svg", {}},
    {"clip-bbox.svg", {}},
    {"clip-path.svg", {}},
    {"clip-union.svg", {}},
    {"colours.svg", {}},
    {"compound-evenodd.svg", {}},
    {"compound-nonzero.svg", {}},
    {"dashes.svg", {}},
    // Its hidden and undisplayed shapes paint nothing.
    {"display-visibility.svg",
     {{}, "skipped 3 paths that paint nothing (no fill and no stroke, hidden or clipped away)"}},
    {"export-flag.svg", {}},
    {"export-icon.svg", {}},
    {"export-nested.svg", {}},
    {"filter-blur.svg", {}},
    {"filter-colour.svg", {}},
    {"filter-functions.svg", {}},
    {"filter-turbulence.svg", {}},
    {"gradient-bbox-scaled.svg", {}},
    {"gradient-rotated.svg", {}},
    {"image-data.svg", {}},
    {"image-file.svg", {}},
    {"image-svg-aspect.svg", {}},
    {"image-svg-data.svg",
     {{"line 11 <image> image 'data:image/svg+xml;base64,PHN2Zz48cmVjdA' skipped: line 1: not well-formed "
       "XML: Error parsing start element tag"},
      ""}},
    {"image-svg-file.svg", {{"line 7 <image> image 'images/missing.svg' skipped: no such file"}, ""}},
    {"image-svg-nested.svg", {}},
    {"lengths.svg", {}},
    {"linear-gradient.svg", {}},
    {"marker-orient.svg", {}},
    {"marker-viewbox.svg", {}},
    {"mask.svg", {}},
    {"nested-svg.svg", {}},
    {"opacity.svg", {}},
    {"paint-order.svg", {}},
    {"path-commands.svg", {}},
    {"pattern-transform.svg", {}},
    {"pattern-units.svg", {}},
    {"radial-gradient.svg", {}},
    {"shape-rendering.svg", {}},
    {"stroke-stretched.svg", {}},
    {"stroke-transform.svg", {}},
    {"strokes.svg", {}},
    // One rule of its sheet uses a descendant selector, on purpose.
    {"style-sheet.svg",
     {{"style rules with selectors other than element, .class and #id are not applied (1 left out)"}, ""}},
    {"text-anchor.svg", {}},
    {"text-baseline-shift.svg", {}},
    {"text-clip.svg", {}},
    {"text-decoration.svg", {}},
    {"text-fallback.svg",
     {{"'DejaVu Serif' has no glyph for some characters: drawn in 'Lohit Devanagari', the font fontconfig "
       "ranks next for them",
       "'DejaVu Serif' has no glyph for some characters: drawn in 'WenQuanYi Micro Hei', the font fontconfig "
       "ranks next for them",
       "'DejaVu Sans Mono' has no glyph for some characters: drawn in 'WenQuanYi Micro Hei Mono', the font "
       "fontconfig ranks next for them"},
      ""}},
    {"text-families.svg", {}},
    {"text-font-shorthand.svg", {}},
    {"text-paint.svg", {}},
    {"text-right-to-left.svg",
     {{"'DejaVu Serif' has no glyph for some characters: drawn in 'DejaVu Sans', the font fontconfig ranks "
       "next for them"},
      ""}},
    {"text-space.svg", {}},
    {"text-spacing.svg", {}},
    {"text-transform.svg", {}},
    {"text-tspan.svg", {}},
    {"text-weight-style.svg", {}},
    {"transforms.svg", {}},
    {"use-symbol.svg", {}},
    {"viewbox-origin.svg", {}},
};

// A pipeline and the planes its picture has on the canvas, alpha included.
struct Mode {
    // Pasted into the shell command without quotes, so that "art --preset feather" arrives as
    // three arguments.
    const char* args;
    int32_t channels;
};
// The first mode run for a file sets the canvas size that the later ones are compared with.
const Mode kModes[] = {
    {"paths", 2},  {"art --preset feather", 2}, {"art --preset color", 4}, {"art --preset falloff", 2},
    {"render", 4},
};

// A file that cannot be opened reads as empty text, not as an error.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A final line break adds no empty line and empty text gives no lines, so the output of a silent
// run equals an empty list. A blank line in the middle is kept and would count as a difference.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class SorvelSvgSetTest : public ::testing::Test {
protected:
    // Ends in a slash once SetUp has made the folder; stays empty if that fails.
    std::string folder;
    void SetUp() override {
        // A writable array, because mkdtemp puts the real name in place of the X's.
        char pattern[] = "/tmp/sorvel-svgset-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = std::string(pattern) + "/";
    }
    // Runs even after a failed SetUp; the quotes then leave an empty argument, for which rm -rf
    // removes nothing.
    void TearDown() override { std::system(("rm -rf '" + folder + "'").c_str()); }
};

}  // namespace

TEST_F(SorvelSvgSetTest, EveryFileOfTheSetIsListed) {
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(kSet)) {
        // The iterator does not enter subfolders, so an SVG kept in one needs no row.
        if (entry.path().extension() == ".svg") files.insert(entry.path().filename().string());
    }
    std::set<std::string> listed;
    for (const auto& [name, expected] : kExpected) listed.insert(name);
    // Compares both ways: an SVG without a row fails, and so does a row whose file is gone. The
    // sets also remove the directory's unspecified order.
    EXPECT_EQ(files, listed);
}

TEST_F(SorvelSvgSetTest, EachFileMakesAPictureOnItsCanvasThroughEveryPipelineWithItsWarningsAlone) {
    for (const auto& [name, expected] : kExpected) {
        const std::string file = kSet + name;
        // Zero means that no picture of this file has been measured yet.
        int32_t canvasWidth = 0, canvasHeight = 0;
        for (const Mode& mode : kModes) {
            const std::string picture = folder + "p.png";
            // All runs write to the same name. Without the removal, a run that writes nothing
            // would be judged by the picture of the run before.
            std::remove(picture.c_str());
            const std::string command = "'" + harness::executableFolder() + "sorvel' " + mode.args + " '" +
                                        file + "' -o '" + picture + "' </dev/null >'" + folder +
                                        "out.txt' 2>'" + folder + "err.txt'";
            // Returns once the shell has ended, so the redirected files are complete when they are
            // read below.
            const int status = std::system(command.c_str());
            const std::string err = slurp(folder + "err.txt");
            const std::string what = name + " [" + mode.args + "]\n" + err;
            // WEXITSTATUS has a meaning only for a process that exited, so this comes first. As an
            // ASSERT it ends the whole test, while a failed EXPECT lets the remaining modes and
            // files run.
            ASSERT_TRUE(WIFEXITED(status)) << what;
            EXPECT_EQ(WEXITSTATUS(status), 0) << what;

            std::vector<std::string> said;
            for (const std::string& w : expected.warnings)
                said.push_back("sorvel: warning: " + file + ": " + w);
            // Compared as a string, since comparing two char pointers would test addresses and not
            // text.
            const bool paths = mode.args == std::string("paths");
            if (paths && !expected.pathsNote.empty())
                said.push_back("sorvel: " + file + ": " + expected.pathsNote);
            // Equal only if number, order and text of the lines all agree, so one extra line fails
            // the run.
            EXPECT_EQ(linesOf(err), said) << what;

            const harness::Picture made = harness::loadPng(picture);
            EXPECT_GT(made.width, 0) << what;
            EXPECT_EQ(made.channels, mode.channels) << what;
            // Every pipeline lays its picture on the same canvas.
            if (canvasWidth == 0) {
                canvasWidth = made.width;
                canvasHeight = made.height;
            }
            EXPECT_EQ(made.width, canvasWidth) << what;
            EXPECT_EQ(made.height, canvasHeight) << what;
            // The closing parenthesis is left out, so the program may print more after the height.
            const std::string size = "(" + std::to_string(made.width) + " x " + std::to_string(made.height);
            EXPECT_NE(slurp(folder + "out.txt").find(size), std::string::npos) << what;
        }
    }
}
