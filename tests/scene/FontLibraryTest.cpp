// The page's font library, which matches and ranks faces without
// fontconfig, held against fontconfig over the same font files: the same
// face for every request and character, so that the page draws the text the
// command line draws.
#include "FontFace.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace sorvel::text;

namespace {

std::vector<std::string> projectFonts() {
    std::vector<std::string> files;
    std::stringstream list(SORVEL_FONT_FILES);
    std::string file;
    while (std::getline(list, file, ':')) files.push_back(file);
    return files;
}

// fontconfig sees the project's fonts and no other, as the page's program
// does, set before the process's library is first made.
struct PinnedFonts {
    fs::path folder = fs::temp_directory_path() / ("sorvel-font-test-" + std::to_string(getpid()));
    PinnedFonts() {
        fs::create_directories(folder / "files");
        for (const std::string& file : projectFonts())
            fs::create_symlink(file, folder / "files" / fs::path(file).filename());
        std::ofstream(folder / "fonts.conf")
            << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
            << "<fontconfig><dir>" << (folder / "files").string() << "</dir><cachedir>"
            << (folder / "cache").string()
            << "</cachedir><include ignore_missing=\"yes\">/etc/fonts/conf.d</include></fontconfig>\n";
        setenv("FONTCONFIG_FILE", (folder / "fonts.conf").c_str(), 1);
    }
    ~PinnedFonts() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};
const PinnedFonts pinned;

// The face that draws `code` for the request, as text layout picks it.
const Face* drawing(FontLibrary& fonts, const FontRequest& request, char32_t code) {
    const Face* matched = fonts.match(request).face;
    if (!matched) return nullptr;
    return matched->covers(code) ? matched : fonts.fallback(request, code);
}

// What tells two faces apart where it matters: the family, and the glyph's
// advance and outline.
std::string fingerprint(const Face* face, char32_t code) {
    if (!face) return "none";
    std::ostringstream out;
    out << lowered(face->family());
    for (const ShapedGlyph& g : face->shape(std::u32string(1, code))) {
        out << " " << g.advanceX;
        for (const sorvel::svg::Subpath& s : face->outline(g.glyph)) {
            out << " [" << s.anchors.size();
            if (!s.anchors.empty()) out << " " << s.anchors[0].anchor.x << "," << s.anchors[0].anchor.y;
            out << "]";
        }
    }
    return out.str();
}

}  // namespace

TEST(FontLibrary, ThePagesLibraryDrawsEachCharacterInFontconfigsFace) {
    FontLibrary& fontconfig = FontLibrary::instance();
    ASSERT_TRUE(fontconfig.available());
    const std::unique_ptr<FontLibrary> page = openFontFiles(projectFonts());
    ASSERT_TRUE(page->available());
    struct Case {
        std::vector<std::string> families;
        int weight;
        FontStyle style;
        int stretch;
    } requests[] = {
        {{"serif"}, 400, FontStyle::normal, 100},
        {{"sans-serif"}, 700, FontStyle::normal, 100},
        {{"monospace"}, 400, FontStyle::italic, 100},
        {{"Times New Roman", "serif"}, 400, FontStyle::normal, 100},  // the text's initial family
        {{"Times", "serif"}, 400, FontStyle::normal, 100},  // a weak alias gives way to the generic family
        {{"Helvetica", "sans-serif"}, 700, FontStyle::normal, 100},
        {{"Helvetica"}, 400, FontStyle::normal, 100},  // and holds without one
        {{"Courier", "monospace"}, 400, FontStyle::normal, 100},
        {{"Courier New", "monospace"}, 400, FontStyle::normal, 100},
        {{"Arial"}, 400, FontStyle::oblique, 100},
        {{"Liberation Serif"}, 700, FontStyle::italic, 100},
        {{"DejaVu Sans"}, 400, FontStyle::normal, 75},
        {{"No Such Family"}, 400, FontStyle::normal, 100},
        {{"WenQuanYi Micro Hei"}, 400, FontStyle::normal, 100},
    };
    const char32_t characters[] = {
        U'A',      U'\u03A9', U'\u0416', U'\u05D0', U'\u0628', U'\u0915',
        U'\u4E94', U'\u3042', U'\uAC00', U'\u0378',  // Latin, Greek, Cyrillic, Hebrew, Arabic,
                                                     // Devanagari, Han, kana, Hangul, unassigned
    };
    for (const Case& c : requests) {
        FontRequest request;
        request.families = c.families;
        request.weight = c.weight;
        request.style = c.style;
        request.stretch = c.stretch;
        std::string name;
        for (const std::string& f : c.families) name += f + ",";
        EXPECT_EQ(page->match(request).missingFamily, fontconfig.match(request).missingFamily) << name;
        for (char32_t code : characters) {
            EXPECT_EQ(fingerprint(drawing(*page, request, code), code),
                      fingerprint(drawing(fontconfig, request, code), code))
                << name << " U+" << std::hex << static_cast<unsigned>(code);
        }
    }
}
