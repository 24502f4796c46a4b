// Every SVG of the test set (one small file per feature the reader reads,
// and a few as drawing programs export them) rendered two ways onto its
// canvas at 2 pixels a point: by rsvg-convert, and by the scene library
// into a document drawn by the harness's rasterizer. The two must agree:
// the painted areas (pixels more than 64 from white in any channel, over
// white) overlap with an IoU of at least 0.995, and where both renderings
// are opaque the mean colour difference (over pixels and channels) is at
// most 3 of 255. Text (the files named text-*) is held to an IoU of 0.98:
// its stems are two or three pixels wide here, and the other renderer's
// glyph positions differ from HarfBuzz's by tenths of a pixel, which moves
// a stem's edge pixels across the painted threshold. The test prints the table; with SORVEL_SVG_PICTURES set to
// a folder it also writes both pictures of every file there.
#include "Scene.h"

#include "document/Document.h"
#include "render/PngExport.h"
#include "render/Rasterizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>

#include <unistd.h>

namespace {

constexpr const char* kRenderer = "/usr/bin/rsvg-convert";
constexpr double kPixelsPerPoint = 2;
constexpr double kLeastIoU = 0.995;
constexpr double kLeastTextIoU = 0.98;
constexpr double kMostColourDifference = 3;

std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// RGBA pixels of one rendering, row 0 at the top.
struct Rendering {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
    uint8_t at(int32_t k, int channel) const { return rgba[4 * static_cast<std::size_t>(k) + channel]; }
};

// Ours: the scene's artwork over white and over black; a pixel is opaque
// where the two agree, and its alpha is 255 less their difference.
Rendering ours(const std::string& file, const std::string& text, std::string& failure) {
    harness::Document document;
    sorvel::Scene scene;
    try {
        scene = sorvel::readSvgScene(file, text, document);
    } catch (const sorvel::SceneError& e) {
        failure = e.what();
        return {};
    }
    harness::PixelFrame frame;
    if (!scene.canvas ||
        harness::pixelFrameOf(*scene.canvas, static_cast<float>(72 * kPixelsPerPoint), frame) != 0) {
        failure = "no canvas";
        return {};
    }
    std::vector<std::vector<uint8_t>> white, black;
    if (harness::renderArts(document, scene.artwork, frame, 3, 255, {}, white) != 0 ||
        harness::renderArts(document, scene.artwork, frame, 3, 0, {}, black) != 0) {
        failure = "the rasterizer refused the artwork";
        return {};
    }
    Rendering r{frame.width, frame.height, {}};
    const std::size_t n = static_cast<std::size_t>(frame.width) * frame.height;
    r.rgba.resize(4 * n);
    for (std::size_t k = 0; k < n; ++k) {
        int spread = 0;
        for (int c = 0; c < 3; ++c) {
            r.rgba[4 * k + c] = white[c][k];
            spread = std::max(spread, white[c][k] - black[c][k]);
        }
        r.rgba[4 * k + 3] = static_cast<uint8_t>(255 - spread);
    }
    return r;
}

// Theirs: rsvg-convert's PNG of the same size, composited over white here.
Rendering theirs(const std::string& file, int32_t width, int32_t height, const std::string& png,
                 std::string& failure) {
    const std::string command = std::string(kRenderer) + " -w " + std::to_string(width) + " -h " +
                                std::to_string(height) + " -o '" + png + "' '" + file + "'";
    if (std::system(command.c_str()) != 0) {
        failure = "rsvg-convert failed: " + command;
        return {};
    }
    const harness::Picture picture = harness::loadPng(png);
    if (picture.width != width || picture.height != height || picture.channels < 3) {
        failure = "rsvg-convert gave " + std::to_string(picture.width) + " x " +
                  std::to_string(picture.height) + " pixels of " + std::to_string(picture.channels) +
                  " channels, expected " + std::to_string(width) + " x " + std::to_string(height) +
                  " in colour";
        return {};
    }
    // A picture with no transparent pixel may come without its alpha.
    Rendering r{width, height, {}};
    for (std::size_t k = 0; k < picture.bytes.size(); k += picture.channels) {
        r.rgba.insert(r.rgba.end(), picture.bytes.begin() + k, picture.bytes.begin() + k + 3);
        r.rgba.push_back(picture.channels == 4 ? picture.bytes[k + 3] : 255);
    }
    for (std::size_t k = 0; k + 3 < r.rgba.size(); k += 4) {
        const int alpha = r.rgba[k + 3];
        for (int c = 0; c < 3; ++c) {
            r.rgba[k + c] = static_cast<uint8_t>((r.rgba[k + c] * alpha + 255 * (255 - alpha) + 127) / 255);
        }
    }
    return r;
}

struct Agreement {
    double iou = 1;
    double colourDifference = 0;
};

Agreement compare(const Rendering& a, const Rendering& b) {
    std::size_t both = 0, either = 0, opaque = 0;
    double difference = 0;
    for (int32_t k = 0; k < a.width * a.height; ++k) {
        auto painted = [k](const Rendering& r) {
            for (int c = 0; c < 3; ++c) {
                if (255 - r.at(k, c) > 64) return true;
            }
            return false;
        };
        const bool pa = painted(a), pb = painted(b);
        both += pa && pb;
        either += pa || pb;
        if (a.at(k, 3) == 255 && b.at(k, 3) == 255) {
            ++opaque;
            for (int c = 0; c < 3; ++c) difference += std::abs(a.at(k, c) - b.at(k, c));
        }
    }
    Agreement out;
    if (either > 0) out.iou = static_cast<double>(both) / static_cast<double>(either);
    if (opaque > 0) out.colourDifference = difference / (3.0 * static_cast<double>(opaque));
    return out;
}

void writePicture(const Rendering& r, const std::string& path) {
    harness::Picture picture{r.width, r.height, 3, {}};
    for (std::size_t k = 0; k + 3 < r.rgba.size(); k += 4) {
        picture.bytes.insert(picture.bytes.end(), r.rgba.begin() + k, r.rgba.begin() + k + 3);
    }
    harness::writePng(picture, path);
}

}  // namespace

TEST(SvgDifference, EveryTestFileRendersAsRsvgConvertRendersIt) {
    if (!std::filesystem::exists(kRenderer)) {
        GTEST_SKIP() << kRenderer << " is missing: scripts/install-deps installs librsvg2-bin";
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(SORVEL_SVG_TEST_SET)) {
        if (entry.path().extension() == ".svg") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty()) << "no test files in " << SORVEL_SVG_TEST_SET;
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("sorvel-svg-" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch);
    const char* pictures = std::getenv("SORVEL_SVG_PICTURES");

    std::ostringstream table;
    table << std::left << std::setw(28) << "file" << std::right << std::setw(8) << "IoU" << std::setw(12)
          << "colour diff"
          << "\n";
    for (const std::filesystem::path& file : files) {
        const std::string name = file.filename().string();
        std::string failure;
        const Rendering mine = ours(file.string(), readText(file), failure);
        const Rendering reference = failure.empty() ? theirs(file.string(), mine.width, mine.height,
                                                             (scratch / (name + ".png")).string(), failure)
                                                    : Rendering{};
        EXPECT_TRUE(failure.empty()) << name << ": " << failure;
        if (!failure.empty()) continue;
        const Agreement agreement = compare(mine, reference);
        table << std::left << std::setw(28) << name << std::right << std::fixed << std::setprecision(4)
              << std::setw(8) << agreement.iou << std::setprecision(2) << std::setw(12)
              << agreement.colourDifference << "\n";
        EXPECT_GE(agreement.iou, name.rfind("text-", 0) == 0 ? kLeastTextIoU : kLeastIoU) << name;
        EXPECT_LE(agreement.colourDifference, kMostColourDifference) << name;
        if (pictures) {
            const std::string stem = std::string(pictures) + "/" + file.stem().string();
            writePicture(mine, stem + "-ours.png");
            writePicture(reference, stem + "-rsvg.png");
        }
    }
    std::cout << table.str();
    std::filesystem::remove_all(scratch);
}
