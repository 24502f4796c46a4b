#include "FontFace.h"

#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <hb.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <tuple>

namespace sorvel::text {

bool FontRequest::operator<(const FontRequest& other) const {
    return std::tie(families, weight, style, stretch) <
           std::tie(other.families, other.weight, other.style, other.stretch);
}

std::string lowered(const std::string& text) {
    std::string out = text;
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool isGeneric(const std::string& family) {
    static const char* const kGeneric[] = {"serif",    "sans-serif",    "monospace",
                                           "cursive",  "fantasy",       "system-ui",
                                           "ui-serif", "ui-sans-serif", "ui-monospace"};
    const std::string name = lowered(family);
    return std::any_of(std::begin(kGeneric), std::end(kGeneric), [&](const char* g) { return name == g; });
}

std::string genericFamily(const std::string& family) {
    const std::string name = lowered(family);
    if (name == "system-ui" || name == "ui-sans-serif") return "sans-serif";
    if (name == "ui-serif") return "serif";
    if (name == "ui-monospace") return "monospace";
    return family;
}

namespace {

// Section - Outlines
// ==================

// FreeType's contours as the document's subpaths: cubic segments, the
// quadratic ones raised, in em units.
struct OutlineBuilder {
    std::vector<svg::Subpath> subpaths;
    double scale = 1;  // em per font unit
    PathPoint last{};

    PathPoint point(const FT_Vector* v) const {
        return {static_cast<float>(v->x * scale), static_cast<float>(v->y * scale)};
    }
    void start(PathPoint p) {
        close();
        subpaths.push_back({{{p, p, p, 0}}, true});
        last = p;
    }
    void cubic(PathPoint c1, PathPoint c2, PathPoint p) {
        svg::Subpath& s = subpaths.back();
        s.anchors.back().outHandle = c1;
        s.anchors.push_back({p, c2, p, 0});
        last = p;
    }
    // The closing point lands on the first: its in handle moves there.
    void close() {
        if (subpaths.empty()) return;
        svg::Subpath& s = subpaths.back();
        if (s.anchors.size() > 1) {
            const PathSegment& end = s.anchors.back();
            PathSegment& first = s.anchors.front();
            if (end.anchor.x == first.anchor.x && end.anchor.y == first.anchor.y) {
                first.inHandle = end.inHandle;
                s.anchors.pop_back();
            }
        }
    }

    static int moveTo(const FT_Vector* to, void* user) {
        auto* b = static_cast<OutlineBuilder*>(user);
        b->start(b->point(to));
        return 0;
    }
    static int lineTo(const FT_Vector* to, void* user) {
        auto* b = static_cast<OutlineBuilder*>(user);
        const PathPoint from = b->last, p = b->point(to);
        b->cubic(from, p, p);
        return 0;
    }
    static int conicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
        auto* b = static_cast<OutlineBuilder*>(user);
        const PathPoint p0 = b->last, q = b->point(control), p = b->point(to);
        auto third = [](float a, float c) { return static_cast<float>(a + 2.0 / 3.0 * (c - a)); };
        b->cubic({third(p0.x, q.x), third(p0.y, q.y)}, {third(p.x, q.x), third(p.y, q.y)}, p);
        return 0;
    }
    static int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
        auto* b = static_cast<OutlineBuilder*>(user);
        b->cubic(b->point(c1), b->point(c2), b->point(to));
        return 0;
    }
};

// Section - Faces
// ===============

class FreeTypeFace : public Face {
public:
    FreeTypeFace(FT_Library library, const std::string& file, int index, const std::string& family,
                 bool embolden, double slant)
        : family_(family), embolden_(embolden) {
        if (FT_New_Face(library, file.c_str(), index, &face_) != 0) {
            face_ = nullptr;
            return;
        }
        slant_ = slant;
        unitsPerEm_ = face_->units_per_EM > 0 ? face_->units_per_EM : 1000;
        hb_blob_t* blob = hb_blob_create_from_file(file.c_str());
        hb_face_t* face = hb_face_create(blob, static_cast<unsigned>(index));
        hb_blob_destroy(blob);
        font_ = hb_font_create(face);
        hb_face_destroy(face);
        hb_font_set_scale(font_, static_cast<int>(unitsPerEm_), static_cast<int>(unitsPerEm_));
        const double em = 1.0 / unitsPerEm_;
        FontMetrics& m = metrics_;
        const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
        // The horizontal header's ascent and descent, as text layout takes
        // them for a line's extent (overlines lie on the ascent).
        m.ascent = face_->ascender * em;
        m.descent = face_->descender * em;
        if (os2 && os2->version >= 2 && os2->sxHeight > 0) {
            m.xHeight = os2->sxHeight * em;
        } else if (const FT_UInt x = FT_Get_Char_Index(face_, 'x');
                   x != 0 && FT_Load_Glyph(face_, x, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0) {
            // Older tables have no x-height: the top of the x's outline.
            FT_BBox box{};
            FT_Outline_Get_CBox(&face_->glyph->outline, &box);
            if (box.yMax > 0) m.xHeight = box.yMax * em;
        }
        if (os2 && os2->yStrikeoutSize > 0) {
            m.strikeoutPosition = os2->yStrikeoutPosition * em;
            m.strikeoutThickness = os2->yStrikeoutSize * em;
        } else {
            m.strikeoutPosition = m.xHeight / 2;
        }
        if (face_->underline_thickness > 0) {
            m.underlinePosition = face_->underline_position * em;
            m.underlineThickness = face_->underline_thickness * em;
            m.strikeoutThickness =
                os2 && os2->yStrikeoutSize > 0 ? m.strikeoutThickness : m.underlineThickness;
        }
    }
    ~FreeTypeFace() override {
        if (font_) hb_font_destroy(font_);
        if (face_) FT_Done_Face(face_);
    }
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;

    bool loaded() const { return face_ != nullptr && font_ != nullptr; }
    const std::string& family() const override { return family_; }
    const FontMetrics& metrics() const override { return metrics_; }

    std::vector<ShapedGlyph> shape(const std::u32string& text, bool rightToLeft) const override {
        hb_buffer_t* buffer = hb_buffer_create();
        hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(text.data()),
                            static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
        hb_buffer_guess_segment_properties(buffer);
        hb_buffer_set_direction(buffer, rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_shape(font_, buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* at = hb_buffer_get_glyph_positions(buffer, &count);
        const double em = 1.0 / unitsPerEm_;
        std::vector<ShapedGlyph> glyphs(count);
        for (unsigned k = 0; k < count; ++k) {
            glyphs[k] = {info[k].codepoint,    info[k].cluster,     at[k].x_advance * em,
                         at[k].y_advance * em, at[k].x_offset * em, at[k].y_offset * em};
        }
        hb_buffer_destroy(buffer);
        return glyphs;
    }

    bool covers(char32_t code) const override {
        std::lock_guard<std::mutex> lock(mutex_);
        return FT_Get_Char_Index(face_, code) != 0;
    }

    std::vector<svg::Subpath> outline(uint32_t glyph) const override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (FT_Load_Glyph(face_, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
            face_->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
            return {};
        }
        FT_Outline& outline = face_->glyph->outline;
        // A bold face fontconfig makes from a regular one, as FreeType's own
        // emboldening does: the outline grown by a 24th of the em.
        if (embolden_) FT_Outline_Embolden(&outline, static_cast<FT_Pos>(unitsPerEm_ / 24));
        if (slant_ != 0) {
            FT_Matrix shear{0x10000, static_cast<FT_Fixed>(slant_ * 0x10000), 0, 0x10000};
            FT_Outline_Transform(&outline, &shear);
        }
        FT_Outline_Funcs funcs{};
        funcs.move_to = OutlineBuilder::moveTo;
        funcs.line_to = OutlineBuilder::lineTo;
        funcs.conic_to = OutlineBuilder::conicTo;
        funcs.cubic_to = OutlineBuilder::cubicTo;
        OutlineBuilder builder;
        builder.scale = 1.0 / unitsPerEm_;
        if (FT_Outline_Decompose(&outline, &funcs, &builder) != 0) return {};
        builder.close();
        return builder.subpaths;
    }

private:
    std::string family_;
    bool embolden_ = false;
    double slant_ = 0;
    FT_Face face_ = nullptr;
    hb_font_t* font_ = nullptr;
    double unitsPerEm_ = 1000;
    FontMetrics metrics_;
    mutable std::mutex mutex_;
};

// Section - Runs of faces
// =======================

// Characters that never choose a face: a face is never picked only to draw
// a control or a joiner, nor changed for a variation selector.
bool keepsFace(char32_t code) {
    if (code >= 0xfe00 && code <= 0xfe0f) return true;
    if (code >= 0xe0100 && code <= 0xe01ef) return true;
    switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), code)) {
    case HB_UNICODE_GENERAL_CATEGORY_CONTROL:
    case HB_UNICODE_GENERAL_CATEGORY_FORMAT:
    case HB_UNICODE_GENERAL_CATEGORY_SURROGATE:
    case HB_UNICODE_GENERAL_CATEGORY_LINE_SEPARATOR:
    case HB_UNICODE_GENERAL_CATEGORY_PARAGRAPH_SEPARATOR:
        return true;
    default:
        return false;
    }
}

bool isSpace(char32_t code) {
    return code != 0x1680 &&  // the ogham space is a visible mark
           hb_unicode_general_category(hb_unicode_funcs_get_default(), code) ==
               HB_UNICODE_GENERAL_CATEGORY_SPACE_SEPARATOR;
}

// Whether the first character after the spaces at `k` is a letter of a
// script (not a digit, a symbol or punctuation, which all scripts share).
bool beforeLetter(const std::u32string& text, std::size_t k) {
    while (k < text.size() && isSpace(text[k])) ++k;
    if (k == text.size()) return true;
    const hb_script_t script = hb_unicode_script(hb_unicode_funcs_get_default(), text[k]);
    return script != HB_SCRIPT_COMMON && script != HB_SCRIPT_INHERITED;
}

bool isMark(char32_t code) {
    switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), code)) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
        return true;
    default:
        return false;
    }
}

// Each character's direction in a left-to-right paragraph: right to left
// for the letters of right-to-left scripts, for the marks on them and for
// the spaces and punctuation between two of them; left to right for the rest
// (digits among them, which stay in the order they are written).
std::vector<bool> directions(const std::u32string& text) {
    enum Kind { kLeft, kRight, kNeutral };
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    std::vector<Kind> kinds(text.size(), kLeft);
    for (std::size_t k = 0; k < text.size(); ++k) {
        const hb_script_t script = hb_unicode_script(unicode, text[k]);
        if (script == HB_SCRIPT_INHERITED) {
            kinds[k] = k > 0 ? kinds[k - 1] : kLeft;
        } else if (script == HB_SCRIPT_COMMON) {
            const bool digit =
                hb_unicode_general_category(unicode, text[k]) == HB_UNICODE_GENERAL_CATEGORY_DECIMAL_NUMBER;
            kinds[k] = digit ? kLeft : kNeutral;
        } else {
            kinds[k] = hb_script_get_horizontal_direction(script) == HB_DIRECTION_RTL ? kRight : kLeft;
        }
    }
    std::vector<bool> rightToLeft(text.size(), false);
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (kinds[k] != kNeutral) {
            rightToLeft[k] = kinds[k] == kRight;
            continue;
        }
        std::size_t end = k;
        while (end < text.size() && kinds[end] == kNeutral) ++end;
        const bool between = k > 0 && kinds[k - 1] == kRight && end < text.size() && kinds[end] == kRight;
        for (; k < end; ++k) rightToLeft[k] = between;
        --k;
    }
    return rightToLeft;
}

}  // namespace

std::vector<FaceRun> faceRuns(FontLibrary& fonts, const FontRequest& request, const Face& matched,
                              const std::u32string& text) {
    std::vector<const Face*> faces(text.size(), nullptr);
    const Face* current = nullptr;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char32_t code = text[k];
        const Face* face = nullptr;
        if (keepsFace(code) || (current && isMark(code) && current->covers(code)) ||
            (current && isSpace(code) && beforeLetter(text, k) && current->covers(code))) {
            face = current ? current : &matched;
        } else if (matched.covers(code)) {
            face = &matched;
        } else {
            face = fonts.fallback(request, code);
            if (!face) face = &matched;
        }
        faces[k] = current = face;
    }
    const std::vector<bool> rightToLeft = directions(text);
    std::vector<FaceRun> runs;
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (runs.empty() || runs.back().face != faces[k] || runs.back().rightToLeft != rightToLeft[k]) {
            runs.push_back({faces[k], k, k + 1, rightToLeft[k]});
        } else {
            runs.back().end = k + 1;
        }
    }
    return runs;
}

std::unique_ptr<Face> openFace(FT_Library library, const std::string& file, int index,
                               const std::string& family, bool embolden, double slant) {
    auto face = std::make_unique<FreeTypeFace>(library, file, index, family, embolden, slant);
    if (!face->loaded()) return nullptr;
    return face;
}

}  // namespace sorvel::text
