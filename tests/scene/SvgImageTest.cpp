// The reader's images: pictures from data: URIs and from files beside the
// scene, placed by their viewport and aspect ratio, smoothed or not, SVG
// drawings among them drawn as their arts, and every reference it may not or
// cannot read skipped with a warning naming it.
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

std::string drawingUri(const std::string& attributes, const std::string& body) {
    return "data:image/svg+xml;base64," +
           base64("<svg xmlns='http://www.w3.org/2000/svg' " + attributes + ">" + body + "</svg>");
}

// A folder of its own, removed with everything in it at the end.
struct Folder {
    const fs::path root;
    explicit Folder(const std::string& name)
        : root(fs::temp_directory_path() / ("sorvel-" + name + "-" + std::to_string(::getpid()))) {
        fs::remove_all(root);
        fs::create_directories(root);
    }
    ~Folder() { fs::remove_all(root); }
    void write(const fs::path& path, const std::string& bytes) const {
        fs::create_directories((root / path).parent_path());
        std::ofstream(root / path, std::ios::binary) << bytes;
    }
};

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

TEST(SvgImage, AnSvgDrawingIsDrawnAsItsArtsPlacedAndCutToItsBox) {
    // A 20 × 10 drawing (its view box 2 × 1) in a 40 × 40 viewport: meet
    // shows it 40 × 20 in the middle; its circle overflows its own box.
    const std::string body = "<rect width='2' height='1' fill='#00f'/><circle cx='2' cy='1' r='0.5'/>";
    struct Case {
        std::string href;
        const char* attributes;
        GridBounds shown;  // the cut, in the document (y up, 100 high)
        double scale;      // of the drawing's user units
    } cases[] = {
        {drawingUri("width='20' height='10' viewBox='0 0 2 1'", body), "", {10, 80, 50, 60}, 20},
        // Percent-encoded, and sized by its view box alone.
        {"data:image/svg+xml;utf8,%3Csvg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 2 1'%3E" + body +
             "%3C/svg%3E",
         "",
         {10, 80, 50, 60},
         20},
        // Sliced: 80 × 40, cut to the viewport.
        {drawingUri("width='20' height='10' viewBox='0 0 2 1'", body),
         "preserveAspectRatio='xMinYMin slice'",
         {10, 90, 50, 50},
         40},
    };
    for (const Case& c : cases) {
        const Svg svg("<image x='10' y='10' width='40' height='40' " + std::string(c.attributes) +
                      " href=\"" + c.href + "\"/>");
        ASSERT_TRUE(svg.scene.warnings.empty()) << svg.scene.warnings[0];
        ASSERT_EQ(svg.scene.artwork.size(), 1u) << c.attributes;
        const harness::GroupArt& cut = svg.group(0);
        const GridBounds clip = boundsOf(svg, cut.clip);
        EXPECT_FLOAT_EQ(clip.left, c.shown.left) << c.attributes;
        EXPECT_FLOAT_EQ(clip.top, c.shown.top) << c.attributes;
        EXPECT_FLOAT_EQ(clip.right, c.shown.right) << c.attributes;
        EXPECT_FLOAT_EQ(clip.bottom, c.shown.bottom) << c.attributes;
        // The drawing's rectangle fills its own box, scaled.
        ASSERT_EQ(cut.children.size(), 2u);
        const GridBounds rect = boundsOf(svg, cut.children[0]);
        EXPECT_FLOAT_EQ(rect.left, 10) << c.attributes;
        EXPECT_FLOAT_EQ(rect.right - rect.left, 2 * c.scale) << c.attributes;
        EXPECT_FLOAT_EQ(rect.top - rect.bottom, c.scale) << c.attributes;
        EXPECT_EQ(svg.style(cut.children[0]).fill.colour.blue, 255);
        EXPECT_TRUE(svg.scene.paths.empty()) << "a picture's paths are not the scene's";
    }
}

TEST(SvgImage, WhatFailsInsideADrawingIsAWarningOfTheScene) {
    struct Case {
        std::string href;
        const char* warning;
    } cases[] = {
        {"data:image/svg+xml;base64," + base64("<svg><rect"), "not well-formed XML"},
        {"data:image/svg+xml," + std::string("<html/>"), "not an SVG file"},
        {drawingUri("viewBox='0 0 0 10'", ""), "viewBox"},
        {drawingUri("width='-4'", ""), "expected a length above 0"},
    };
    for (const Case& c : cases) {
        // A drawing after it, and the scene's own elements, are drawn.
        const std::string later = drawingUri("width='4' height='4'", "<rect width='4' height='4'/>");
        const Svg svg("<image width='4' height='4' href=\"" + c.href +
                      "\"/><image width='4' height='4' href=\"" + later + "\"/><rect width='1' height='1'/>");
        ASSERT_EQ(svg.scene.warnings.size(), 1u) << c.href;
        EXPECT_NE(svg.scene.warnings[0].find(c.warning), std::string::npos) << svg.scene.warnings[0];
        EXPECT_EQ(svg.scene.artwork.size(), 2u) << c.href;
    }
    // Its own warnings are the scene's, naming the image.
    const Svg svg("<image width='4' height='4' href=\"" +
                  drawingUri("width='4' height='4'", "<rect width='x' height='4'/><bogus/>") + "\"/>");
    ASSERT_EQ(svg.scene.warnings.size(), 2u);
    for (const std::string& w : svg.scene.warnings) {
        EXPECT_EQ(w.rfind("t.svg: line 1 <image> image 'data:image/svg+xml;base64,", 0), 0u) << w;
    }
    EXPECT_EQ(count(svg.scene.warnings, "line 1 <rect> width: expected a length"), 1);
    EXPECT_EQ(count(svg.scene.warnings, "<bogus> skipped"), 1);
}

TEST(SvgImage, ADrawingSpendsTheScenesLimits) {
    // Ten <use> of ten of ... of an empty group: two million elements drawn.
    std::string bomb = "<g id='a0'/>";
    for (int level = 1; level <= 6; ++level) {
        bomb += "<g id='a" + std::to_string(level) + "'>";
        for (int k = 0; k < 10; ++k) bomb += "<use href='#a" + std::to_string(level - 1) + "'/>";
        bomb += "</g>";
    }
    // The drawing fails and gives back what it spent: the scene's own
    // rectangle is drawn after it, but no other drawing is read.
    const std::string bombUri = drawingUri("width='4' height='4'", bomb);
    const std::string small = drawingUri("width='4' height='4'", "<rect width='4' height='4'/>");
    const Svg svg("<image width='4' height='4' href=\"" + bombUri + "\"/><rect width='1' height='1'/>" +
                  "<image width='4' height='4' href=\"" + small + "\"/>");
    ASSERT_EQ(svg.scene.warnings.size(), 2u);
    EXPECT_EQ(count(svg.scene.warnings, "elements drawn through <use>, more than the reader takes"), 1);
    EXPECT_EQ(count(svg.scene.warnings, "skipped: SVG pictures before it failed past the reader's limits"),
              1);
    EXPECT_EQ(svg.scene.artwork.size(), 1u);
}

TEST(SvgImage, DrawingsInsideDrawingsComeFromDataUrisOnlySoDeep) {
    // Eleven drawings, each a rectangle and the next.
    const std::string rect = "<rect width='4' height='4'/>";
    std::string uri = drawingUri("width='4' height='4'", rect);
    for (int k = 0; k < 10; ++k) {
        uri = drawingUri("width='4' height='4'", rect + "<image width='4' height='4' href='" + uri + "'/>");
    }
    const Svg svg("<image width='4' height='4' href=\"" + uri + "\"/>");
    ASSERT_EQ(svg.scene.warnings.size(), 1u);
    EXPECT_NE(svg.scene.warnings[0].find("SVG pictures nested deeper than 8 levels"), std::string::npos)
        << svg.scene.warnings[0];
    // Eight cut groups deep, each of a rectangle and the next but the last.
    ArtHandle art = svg.art(0);
    int depth = 0;
    while (const harness::GroupArt* g = svg.document.groupArt(art)) {
        ++depth;
        ASSERT_EQ(g->children.size(), depth < 8 ? 2u : 1u) << depth;
        EXPECT_NE(svg.document.pathArt(g->children[0]), nullptr) << depth;
        art = g->children.back();
    }
    EXPECT_EQ(depth, 8);
}

TEST(SvgImage, ADrawingFromAFileReadsNoFilesItself) {
    // folder/scene.svg shows itself and sub/drawing.svg, which shows
    // ../scene.svg and a picture beside it: each drawing is drawn once,
    // without what it shows from files; a drawing outside the folder is not
    // read at all.
    const Folder folder("drawings");
    const std::string rect = "<rect width='4' height='4'/>";
    folder.write("folder/scene.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>" +
                                         rect +
                                         "<image width='4' height='4' href='scene.svg'/>"
                                         "<image width='4' height='4' href='sub/drawing.svg'/>"
                                         "<image width='4' height='4' href='../outside.svg'/></svg>");
    folder.write("folder/sub/drawing.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'>" +
                                               rect +
                                               "<image width='4' height='4' href='../scene.svg'/>"
                                               "<image width='4' height='4' href='picture.png'/></svg>");
    folder.write("folder/sub/picture.png", pngBytes());
    folder.write("outside.svg",
                 "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'>" + rect + "</svg>");
    harness::Document document;
    const sorvel::Scene scene = sorvel::readScene((folder.root / "folder" / "scene.svg").string(), document);
    // The rectangle, and the two drawings, each a cut group of its rectangle.
    ASSERT_EQ(scene.artwork.size(), 3u);
    for (std::size_t k : {1, 2}) {
        const harness::GroupArt* cut = document.groupArt(scene.artwork[k]);
        ASSERT_NE(cut, nullptr);
        ASSERT_EQ(cut->children.size(), 1u);
        EXPECT_NE(document.pathArt(cut->children[0]), nullptr);
    }
    // The three images of scene.svg's copy, the two of drawing.svg.
    EXPECT_EQ(count(scene.warnings, "reads no files, only data: URIs"), 5);
    EXPECT_EQ(count(scene.warnings, "image '../outside.svg' skipped: only files inside the scene's folder"),
              1);
    EXPECT_EQ(scene.warnings.size(), 6u);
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
