// The reader's images: pictures from data: URIs and from files beside the
// scene, placed by their viewport and aspect ratio, smoothed or not, and
// every reference it may not or cannot read skipped with a warning naming it.
#include "ReadSvg.h"

#include "render/PngExport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A 4 × 2 PNG, opaque red.
std::string pngBytes(int32_t width = 4, int32_t height = 2) {
    harness::Picture picture{width, height, 4, {}};
    for (int32_t k = 0; k < width * height; ++k) picture.bytes.insert(picture.bytes.end(), {255, 0, 0, 255});
    const std::vector<uint8_t> png = harness::encodePng(picture);
    return std::string(png.begin(), png.end());
}

std::string base64(const std::string& bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t k = 0; k < bytes.size(); k += 3) {
        unsigned v = static_cast<uint8_t>(bytes[k]) << 16;
        if (k + 1 < bytes.size()) v |= static_cast<uint8_t>(bytes[k + 1]) << 8;
        if (k + 2 < bytes.size()) v |= static_cast<uint8_t>(bytes[k + 2]);
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += k + 1 < bytes.size() ? digits[(v >> 6) & 63] : '=';
        out += k + 2 < bytes.size() ? digits[v & 63] : '=';
    }
    return out;
}

std::string dataUri(const std::string& bytes) { return "data:image/png;base64," + base64(bytes); }

GridBounds boundsOf(const Svg& svg, ArtHandle art) {
    GridBounds b{};
    EXPECT_EQ(svg.document.readArtBounds(art, &b), 0);
    return b;
}

}  // namespace

TEST(SvgImage, ADataUriPictureFillsItsViewportAsTheAspectRatioSays) {
    struct Case {
        const char* attributes;
        GridBounds expected;  // the picture's box in the document (y up, 100 high)
        bool clipped;
    } cases[] = {
        // A 4 × 2 picture in 40 × 40: meet keeps 40 × 20 in the middle.
        {"x='10' y='10' width='40' height='40'", {10, 80, 50, 60}, false},
        {"x='10' y='10' width='40' height='40' preserveAspectRatio='xMinYMin'", {10, 90, 50, 70}, false},
        {"x='10' y='10' width='40' height='40' preserveAspectRatio='none'", {10, 90, 50, 50}, false},
        // Sliced: 80 × 40, cut to the viewport by a clip.
        {"x='10' y='10' width='40' height='40' preserveAspectRatio='xMidYMid slice'",
         {-10, 90, 70, 50},
         true},
        // No size: the picture's own; one side: the other by its ratio.
        {"x='10' y='10'", {10, 90, 14, 88}, false},
        {"x='10' y='10' width='20'", {10, 90, 30, 80}, false},
    };
    for (const Case& c : cases) {
        const Svg svg(std::string("<image ") + c.attributes + " href='" + dataUri(pngBytes()) + "'/>");
        ASSERT_EQ(svg.scene.artwork.size(), 1u) << c.attributes;
        ASSERT_TRUE(svg.scene.warnings.empty()) << svg.scene.warnings[0];
        const harness::GroupArt* group = svg.document.groupArt(svg.art(0));
        EXPECT_EQ(group != nullptr, c.clipped) << c.attributes;
        const ArtHandle image = group ? group->children.at(0) : svg.art(0);
        ASSERT_NE(svg.document.imageArt(image), nullptr) << c.attributes;
        EXPECT_EQ(svg.document.imageArt(image)->width, 4);
        const GridBounds b = boundsOf(svg, image);
        EXPECT_FLOAT_EQ(b.left, c.expected.left) << c.attributes;
        EXPECT_FLOAT_EQ(b.top, c.expected.top) << c.attributes;
        EXPECT_FLOAT_EQ(b.right, c.expected.right) << c.attributes;
        EXPECT_FLOAT_EQ(b.bottom, c.expected.bottom) << c.attributes;
    }
}

TEST(SvgImage, ImageRenderingSaysWhetherThePictureIsSmoothed) {
    const std::string uri = dataUri(pngBytes());
    const Svg svg("<image width='4' height='2' href='" + uri +
                  "'/>"
                  "<image width='4' height='2' style='image-rendering: pixelated' href='" +
                  uri +
                  "'/>"
                  "<g image-rendering='optimizeSpeed'><image width='4' height='2' href='" +
                  uri + "'/></g>");
    ASSERT_EQ(svg.scene.artwork.size(), 3u);
    EXPECT_TRUE(svg.document.imageArt(svg.art(0))->smooth);
    EXPECT_FALSE(svg.document.imageArt(svg.art(1))->smooth);
    EXPECT_FALSE(svg.document.imageArt(svg.art(2))->smooth) << "inherited";
}

TEST(SvgImage, WhatCannotBeDecodedIsSkippedWithAWarningNamingIt) {
    // A PNG header claiming 5000 × 5000 pixels: refused before any pixel is decoded.
    std::string huge = pngBytes();
    const unsigned char size[8] = {0, 0, 0x13, 0x88, 0, 0, 0x13, 0x88};
    huge.replace(16, 8, reinterpret_cast<const char*>(size), 8);
    struct Case {
        std::string href;
        const char* warning;
    } cases[] = {
        {"data:image/png;base64,%%%%", "broken base64 data"},
        {"data:image/png;base64,aGVsbG8=", "not a PNG, JPEG or GIF picture"},
        {"data:image/svg+xml,%3Csvg xmlns=%22http://www.w3.org/2000/svg%22/%3E",
         "an SVG drawing as a picture is not drawn"},
        {"data:image/png;base64", "a data: URI without its comma"},
        {dataUri(huge), "5000 x 5000 pixels, more than a picture may have"},
        {"http://example.com/a.png", "nothing from a network"},
        {"picture.png", "the scene was read from no file"},
    };
    for (const Case& c : cases) {
        const Svg svg("<image width='4' height='2' href='" + c.href + "'/>");
        EXPECT_TRUE(svg.scene.artwork.empty()) << c.href;
        ASSERT_EQ(svg.scene.warnings.size(), 1u) << c.href;
        EXPECT_NE(svg.scene.warnings[0].find("skipped: "), std::string::npos) << svg.scene.warnings[0];
        EXPECT_NE(svg.scene.warnings[0].find(c.warning), std::string::npos) << svg.scene.warnings[0];
        EXPECT_NE(svg.scene.warnings[0].find("line 1 <image> image '" + c.href.substr(0, 20)),
                  std::string::npos)
            << svg.scene.warnings[0];
    }
}

TEST(SvgImage, OnlyFilesInsideTheScenesFolderAreRead) {
    // scene/ holds the scene, a picture, sub/inner.png and a link to a
    // picture outside it; outside.png lies beside scene/.
    const fs::path root = fs::temp_directory_path() / ("sorvel-images-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "scene" / "sub");
    auto write = [](const fs::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    };
    write(root / "scene" / "inside.png", pngBytes());
    write(root / "scene" / "sub" / "inner.png", pngBytes());
    write(root / "outside.png", pngBytes());
    fs::create_symlink(root / "outside.png", root / "scene" / "link.png");
    fs::create_directory_symlink(root, root / "scene" / "up");
    struct Case {
        std::string href;
        bool drawn;
    } cases[] = {
        {"inside.png", true},
        {"sub/inner.png", true},
        {"sub/../inside.png", true},
        {"sub%2Finner.png", true},
        {"../outside.png", false},
        {(root / "outside.png").string(), false},
        {"link.png", false},
        {"up/outside.png", false},
        {"missing.png", false},
        {"file:///etc/passwd", false},
        {"sub", false},
    };
    for (const Case& c : cases) {
        write(root / "scene" / "scene.svg",
              "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><image width='4' height='2' "
              "href='" +
                  c.href + "'/></svg>");
        harness::Document document;
        const sorvel::Scene scene = sorvel::readScene((root / "scene" / "scene.svg").string(), document);
        EXPECT_EQ(scene.artwork.size(), c.drawn ? 1u : 0u) << c.href;
        EXPECT_EQ(scene.warnings.size(), c.drawn ? 0u : 1u) << c.href;
        if (!c.drawn && !scene.warnings.empty()) {
            EXPECT_NE(scene.warnings[0].find("image '" + c.href + "' skipped"), std::string::npos)
                << scene.warnings[0];
        }
    }
    fs::remove_all(root);
}
