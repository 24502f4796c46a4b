// Fonts for text: faces found through fontconfig (generic families and named
// ones, weight, style, stretch), runs of text shaped by HarfBuzz and glyphs
// turned into outlines by FreeType, in the units of the text's user space.
// One library per process, since fontconfig's configuration is the
// process's; the folders of SORVEL_FONT_PATH (separated by ':') are added
// to the system's fonts.
#pragma once

#include "Svg.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sorvel::text {

enum class FontStyle { normal, italic, oblique };

// What a text's properties ask of its font.
struct FontRequest {
    std::vector<std::string> families;  // in order, generic names (serif, sans-serif, …) among them
    int weight = 400;                   // 1 … 1000, as CSS weights are
    FontStyle style = FontStyle::normal;
    int stretch = 100;  // percent of the normal width, 50 … 200
    bool operator<(const FontRequest& other) const;
};

// A glyph placed by shaping: its advance and offset in em units (1 em = the
// font size), and the index of the first character of its cluster.
struct ShapedGlyph {
    uint32_t glyph = 0;
    std::size_t cluster = 0;
    double advanceX = 0, advanceY = 0, offsetX = 0, offsetY = 0;
};

// A face's metrics in em units, y up from the baseline.
struct FontMetrics {
    double ascent = 0.8, descent = -0.2;  // descent below the baseline, negative
    double xHeight = 0.5;
    double underlinePosition = -0.1, underlineThickness = 0.05;
    double strikeoutPosition = 0.3, strikeoutThickness = 0.05;
};

class Face {
public:
    virtual ~Face() = default;
    // The family fontconfig matched (what the face calls itself).
    virtual const std::string& family() const = 0;
    virtual const FontMetrics& metrics() const = 0;
    // `text` (code points) shaped, its glyphs in the order they lie from
    // left to right (a right-to-left text's first character last); clusters
    // index `text`.
    virtual std::vector<ShapedGlyph> shape(const std::u32string& text, bool rightToLeft = false) const = 0;
    // The glyph's outline in em units, y up, its origin on the baseline: cubic
    // subpaths, closed.
    virtual std::vector<svg::Subpath> outline(uint32_t glyph) const = 0;
    // Whether the face has a glyph of its own for `code`.
    virtual bool covers(char32_t code) const = 0;
};

struct FontMatch {
    const Face* face = nullptr;  // null where this build draws no text
    // A named family asked for that no font has: fontconfig's fallback is drawn.
    std::string missingFamily;
};

class FontLibrary {
public:
    // The process's library, made on first use.
    static FontLibrary& instance();
    virtual ~FontLibrary() = default;
    // Whether this build draws text at all.
    virtual bool available() const = 0;
    // The face for a request: the first of its families that a font has
    // (generic names as fontconfig resolves them), else fontconfig's best
    // match, with the family that was missing named.
    virtual FontMatch match(const FontRequest& request) = 0;
    // The face that draws `code` for a request whose matched face lacks it:
    // the first face fontconfig ranks for the request that has it; null
    // where no face has it.
    virtual const Face* fallback(const FontRequest& request, char32_t code) = 0;
};

// A stretch of a text drawn in one face, in one direction.
struct FaceRun {
    const Face* face = nullptr;
    std::size_t begin = 0, end = 0;
    bool rightToLeft = false;
};

// `text` cut where the face that draws it changes: each character in the
// matched face where it has it, else in the library's fallback for it (the
// matched face again where no face has it, for its missing-glyph box).
// Controls, joiners and variation selectors never change the face, a mark
// stays in its base's face where that face has it, and a space stays in the
// face before it where a letter follows (before a digit, a symbol or
// punctuation, which every script shares, it is the matched face's). It is cut too where the direction changes: the
// characters of right-to-left scripts (Hebrew, Arabic…) and the spaces and
// punctuation between two of them run right to left, everything else left
// to right, as in a left-to-right paragraph.
std::vector<FaceRun> faceRuns(FontLibrary& fonts, const FontRequest& request, const Face& matched,
                              const std::u32string& text);

}  // namespace sorvel::text
