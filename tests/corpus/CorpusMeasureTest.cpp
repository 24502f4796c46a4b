// The corpus check's own parts: the measure that forgives a pixel of edge
// displacement and nothing more, and the sets' listing and sampling.
#include "CorpusMeasure.h"
#include "CorpusSets.h"

#include <gtest/gtest.h>

#include <fstream>

#include <unistd.h>

namespace {

using namespace sorvel::corpus;

// Position and size in pixels from the top left. A square has to lie within the 40 x 40 picture,
// since its pixels are written by index alone.
struct Square {
    int32_t left, top, size;
    uint8_t r, g, b;
};

// An opaque white picture of 40 x 40 with the squares painted on it.
Rendering picture(const std::vector<Square>& squares, uint8_t backgroundAlpha = 255) {
    harness::Picture p{40, 40, 4, std::vector<uint8_t>(40 * 40 * 4, 255)};
    // The background's alpha is set before the squares are painted, so they keep their own alpha
    // of 255 even on a transparent ground.
    for (std::size_t k = 3; k < p.bytes.size(); k += 4) p.bytes[k] = backgroundAlpha;
    for (const Square& s : squares) {
        for (int32_t y = s.top; y < s.top + s.size; ++y) {
            for (int32_t x = s.left; x < s.left + s.size; ++x) {
                uint8_t* px = &p.bytes[4 * (static_cast<std::size_t>(y) * 40 + x)];
                px[0] = s.r, px[1] = s.g, px[2] = s.b, px[3] = 255;
            }
        }
    }
    return overWhite(p);
}

TEST(CorpusMeasure, PaintedAreasAgreeWithinAPixelAndNoFurther) {
    const Rendering square = picture({{10, 10, 10, 0, 0, 0}});
    struct Case {
        const char* why;
        Rendering other;
        double iou;
    };
    // Each picture is held against a black square at 10, 10. The two pale squares sit on either
    // side of the paint limit: 238 is 17 below white and counts, 240 is 15 below and does not,
    // which leaves all 100 pixels of the black square unmatched and the IoU at 0.
    const Case cases[] = {
        {"the same picture", square, 1.0},
        {"a pixel to the right is forgiven", picture({{11, 10, 10, 0, 0, 0}}), 1.0},
        {"a pixel down and to the left is forgiven", picture({{9, 11, 10, 0, 0, 0}}), 1.0},
        // Two columns of each square have no pixel of the other within one:
        // 40 unmatched of a union of 13 x 10.
        {"three pixels to the right are not", picture({{13, 10, 10, 0, 0, 0}}), 1.0 - 40.0 / 130.0},
        {"a square that is not drawn at all", picture({}), 0.0},
        {"a pale wash of colour is paint too", picture({{10, 10, 10, 255, 238, 238}}), 1.0},
        {"paint that can hardly be seen is not", picture({{10, 10, 10, 255, 240, 240}}), 0.0},
    };
    for (const Case& c : cases) {
        // The score has to be the same whichever rendering comes first, as paint is looked up in
        // both directions.
        EXPECT_DOUBLE_EQ(compareWithinAPixel(square, c.other).iou, c.iou) << c.why;
        EXPECT_DOUBLE_EQ(compareWithinAPixel(c.other, square).iou, c.iou) << c.why << ", the other way";
    }
    // An empty union leaves the IoU at its default instead of dividing by zero.
    EXPECT_DOUBLE_EQ(compareWithinAPixel(picture({}), picture({})).iou, 1.0) << "neither paints";
}

TEST(CorpusMeasure, ColourDifferenceForgivesAMovedEdgeButNotAnotherColour) {
    // Together the two squares fill columns 10 to 29. In the picture compared first, column 20 is
    // red instead of blue, yet each side finds its own colour one column away, so nothing is left
    // over.
    const Rendering red = picture({{10, 10, 10, 255, 0, 0}, {20, 10, 10, 0, 0, 255}});
    // A red and a blue square side by side, their shared edge a pixel off.
    EXPECT_DOUBLE_EQ(
        compareWithinAPixel(red, picture({{10, 10, 11, 255, 0, 0}, {21, 10, 9, 0, 0, 255}})).colourDifference,
        0.0);
    // The red square blue: each of its 100 pixels 170 from the nearest colour
    // around it (blue or white); the other way, its column beside the blue
    // square finds blue, so 90 pixels; over 1,600 opaque pixels both ways.
    const Rendering blue = picture({{10, 10, 10, 0, 0, 255}, {20, 10, 10, 0, 0, 255}});
    // Red to blue is 255 + 0 + 255 = 510 over three channels, or 170, and both red to white and
    // blue to white come to the same. The result is 190 * 170 / 3200 = 10.09375.
    EXPECT_DOUBLE_EQ(compareWithinAPixel(red, blue).colourDifference, (100.0 + 90.0) * 170.0 / (2 * 1600.0));
    // The painted masks know nothing of colour, so a wrong colour shows only in the colour
    // difference.
    EXPECT_DOUBLE_EQ(compareWithinAPixel(red, blue).iou, 1.0) << "the ink covers the same area";
}

TEST(CorpusMeasure, ColourIsComparedOnlyWherePixelsAreOpaqueInBoth) {
    // A transparent background against an opaque one too light to count as
    // paint: only the squares count, and they agree.
    const Rendering onGlass = picture({{10, 10, 10, 0, 128, 0}}, 0);
    // Three channels make this picture opaque throughout. Its background of 245 is 10 below white,
    // short of the paint limit; were it compared with the transparent white of the other, the
    // colour difference would not be 0.
    harness::Picture pale{40, 40, 3, std::vector<uint8_t>(40 * 40 * 3, 245)};
    for (int32_t y = 10; y < 20; ++y) {
        for (int32_t x = 10; x < 20; ++x) {
            uint8_t* px = &pale.bytes[3 * (static_cast<std::size_t>(y) * 40 + x)];
            px[0] = 0, px[1] = 128, px[2] = 0;
        }
    }
    const Agreement a = compareWithinAPixel(onGlass, overWhite(pale));
    EXPECT_DOUBLE_EQ(a.colourDifference, 0.0);
    EXPECT_DOUBLE_EQ(a.iou, 1.0);
}

TEST(CorpusMeasure, PicturesOfEveryChannelCountComeOverWhite) {
    struct Case {
        const char* why;
        int channels;
        std::vector<uint8_t> pixel;
        std::vector<uint8_t> rgba;
    };
    // Gray at half alpha checks the rounding: (0 + 255 * 127 + 127) / 255 is 127. In the last row
    // the colour vanishes but the alpha of 0 is kept, which later leaves the pixel out of the
    // colour comparison.
    const Case cases[] = {
        {"gray", 1, {40}, {40, 40, 40, 255}},
        {"gray at half alpha", 2, {0, 128}, {127, 127, 127, 128}},
        {"colour without alpha is opaque", 3, {10, 20, 30}, {10, 20, 30, 255}},
        {"transparent colour is white", 4, {0, 0, 0, 0}, {255, 255, 255, 0}},
    };
    for (const Case& c : cases) {
        const Rendering r = overWhite(harness::Picture{1, 1, c.channels, c.pixel});
        EXPECT_EQ(r.rgba, c.rgba) << c.why;
    }
    // Two by two pixels of three channels need 12 bytes, and only 3 are given.
    EXPECT_THROW(overWhite(harness::Picture{2, 2, 3, {1, 2, 3}}), std::invalid_argument) << "bytes missing";
    // Both pictures are valid by themselves; it is their sizes, 40 x 40 and 1 x 1, that are
    // refused.
    EXPECT_THROW(compareWithinAPixel(picture({}), overWhite(harness::Picture{1, 1, 1, {0}})),
                 std::invalid_argument);
}

TEST(CorpusMeasure, TheDifferencePanelShowsWhichSidePaintedAlone) {
    // The squares stand in opposite corners, far more than a pixel apart, so neither finds a
    // counterpart and no gray is mixed in.
    const Rendering ours = picture({{0, 0, 10, 0, 0, 0}});
    const Rendering theirs = picture({{30, 30, 10, 0, 0, 0}});
    const harness::Picture p = sideBySide(ours, theirs);
    ASSERT_EQ(p.width, 3 * 40 + 2 * 8);
    ASSERT_EQ(p.height, 40);
    auto at = [&](int32_t x, int32_t y) {
        const uint8_t* px = &p.bytes[3 * (static_cast<std::size_t>(y) * p.width + x)];
        return std::vector<uint8_t>{px[0], px[1], px[2]};
    };
    // The third panel starts after two panels and two gaps, at column 96.
    const int32_t difference = 2 * (40 + 8);
    EXPECT_EQ(at(5, 5), (std::vector<uint8_t>{0, 0, 0})) << "ours";
    EXPECT_EQ(at(40 + 8 + 35, 35), (std::vector<uint8_t>{0, 0, 0})) << "theirs";
    EXPECT_EQ(at(difference + 5, 5), (std::vector<uint8_t>{220, 30, 30})) << "only ours: red";
    EXPECT_EQ(at(difference + 35, 35), (std::vector<uint8_t>{30, 60, 220})) << "only theirs: blue";
    EXPECT_EQ(at(difference + 20, 20), (std::vector<uint8_t>{255, 255, 255})) << "neither";
}

TEST(CorpusSets, ASampleKeepsItsNamesWhenTheSetGrows) {
    std::vector<std::string> names;
    for (int k = 0; k < 200; ++k) names.push_back("icons/" + std::to_string(k) + ".svg");
    // The names with the 20 smallest hashes are kept, then sorted by name.
    const std::vector<std::string> sample = sampleByHash(names, 20);
    ASSERT_EQ(sample.size(), 20u);
    EXPECT_TRUE(std::is_sorted(sample.begin(), sample.end()));
    EXPECT_EQ(sampleByHash(std::vector<std::string>(names.rbegin(), names.rend()), 20), sample)
        << "the order the files were found in does not matter";
    // A new name either ranks among the 20 smallest hashes and pushes out one of them, or changes
    // nothing, so at least 19 names stay.
    names.push_back("icons/new.svg");
    const std::vector<std::string> grown = sampleByHash(names, 20);
    std::size_t kept = 0;
    for (const std::string& name : grown) kept += std::count(sample.begin(), sample.end(), name);
    EXPECT_GE(kept, 19u);
    EXPECT_EQ(sampleByHash(names, 1000).size(), names.size()) << "a sample larger than the set is the set";
}

// Gives each test an empty folder to write a small corpus into and removes it afterwards. The
// process id in the name keeps test processes running at the same time out of each other's files.
class CorpusFolder : public ::testing::Test {
protected:
    std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("sorvel-corpus-test-" + std::to_string(::getpid()));
    void SetUp() override { std::filesystem::create_directories(root); }
    void TearDown() override { std::filesystem::remove_all(root); }
    void write(const std::filesystem::path& file, const std::string& text) {
        std::filesystem::create_directories((root / file).parent_path());
        // The stream is a temporary, closed at the end of the statement, so the text is on file
        // before it is read back. An existing file is replaced, which lets a test write one name
        // again and again.
        std::ofstream(root / file) << text;
    }
};

TEST_F(CorpusFolder, ListsTheSvgFilesOfEachRowButLinksAndSkippedFolders) {
    write("deb/theme/icons/a.svg", "<svg/>");
    write("deb/theme/icons/b.SVG", "<svg/>");
    write("deb/theme/icons/readme.txt", "");
    write("deb/theme/icons/maps/c.svg", "<svg/>");
    write("deb/theme/icons/maps/astronomy/d.svg", "<svg/>");
    // The target is relative to the link's own folder, so the link leads to a real SVG file and is
    // left out for being a link, not for being broken.
    std::filesystem::create_symlink("a.svg", root / "deb/theme/icons/alias.svg");
    write("sets.tsv",
          "# set  package    folder  skip  sample  box\n"
          "icons   deb/theme  icons   maps  all     256x128   # all but the maps\n"
          "maps    deb/theme  icons/maps  astronomy  all  512x512\n");
    // The maps folder is skipped by the first row and listed by the second, which in turn skips
    // astronomy inside it. The first row also ends in a comment, which must not count as further
    // words.
    const std::vector<CorpusFile> files = listFiles(readSets(root / "sets.tsv"), root);
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].name, "deb/theme/icons/a.svg");
    EXPECT_EQ(files[0].width, 256);
    EXPECT_EQ(files[0].height, 128);
    // An extension in capitals is accepted, and the name keeps its spelling.
    EXPECT_EQ(files[1].name, "deb/theme/icons/b.SVG");
    // Files follow the order of the rows and are sorted by name only within a row.
    EXPECT_EQ(files[2].set, "maps");
    EXPECT_EQ(files[2].name, "deb/theme/icons/maps/c.svg");
    EXPECT_EQ(files[2].path, root / "deb/theme/icons/maps/c.svg");
}

TEST_F(CorpusFolder, RefusesRowsItCannotRead) {
    const char* const rows[] = {
        "icons deb/theme icons - all\n",           // a word missing
        "icons deb/theme icons - some 256x256\n",  // a sample that is no number
        "icons deb/theme icons - 10 256\n",        // a box without its height
        "icons deb/theme icons - 10 0x256\n",      // a box of no pixels
        "icons deb/theme icons - -3 256x256\n",    // a negative sample
    };
    for (const char* row : rows) {
        write("sets.tsv", row);
        EXPECT_THROW(readSets(root / "sets.tsv"), CorpusError) << row;
    }
    write("sets.tsv", "icons deb/missing icons - all 256x256\n");
    // The row itself is well formed, so readSets accepts it; the folder is looked for only when
    // the files are listed.
    EXPECT_THROW(listFiles(readSets(root / "sets.tsv"), root), CorpusError) << "a package not fetched";
    write("thresholds.tsv", "icons 10 0.9 0.8 0.5 1.5 2 20 0\n");
    // The fourth word is the mean IoU, after the set, the number of files and the median.
    EXPECT_EQ(readThresholds(root / "thresholds.tsv").at("icons").iouMean, 0.8);
    write("thresholds.tsv", "icons 10 0.9 0.8 0.5 1.5 2 20 0\nicons 10 0.9 0.8 0.5 1.5 2 20 0\n");
    EXPECT_THROW(readThresholds(root / "thresholds.tsv"), CorpusError) << "a set twice";
    write("thresholds.tsv", "icons 10 0.9 0.8 0.5 1.5 2 20\n");
    EXPECT_THROW(readThresholds(root / "thresholds.tsv"), CorpusError) << "refused missing";
    // NaN does parse as a floating-point number, so it takes the range check to refuse it.
    write("thresholds.tsv", "icons 10 0.9 0.8 0.5 1.5 2 NaN 0\n");
    EXPECT_THROW(readThresholds(root / "thresholds.tsv"), CorpusError) << "no number";
}

}  // namespace
