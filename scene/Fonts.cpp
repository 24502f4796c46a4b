#include "FontFace.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>
#include <sstream>
#include <tuple>

namespace sorvel::text {

namespace {

// Section - Matching
// ==================

int fontconfigWeight(int weight) {
    return static_cast<int>(FcWeightFromOpenTypeDouble(std::clamp(weight, 1, 1000)));
}

class FontconfigLibrary : public FontLibrary {
public:
    FontconfigLibrary() {
        ok_ = FcInit() && FT_Init_FreeType(&freetype_) == 0;
        if (!ok_) return;
        if (const char* folders = std::getenv("SORVEL_FONT_PATH")) {
            std::stringstream list(folders);
            std::string folder;
            while (std::getline(list, folder, ':')) {
                if (!folder.empty()) {
                    FcConfigAppFontAddDir(nullptr, reinterpret_cast<const FcChar8*>(folder.c_str()));
                }
            }
        }
    }
    ~FontconfigLibrary() override {
        sorted_.clear();
        faces_.clear();
        if (freetype_) FT_Done_FreeType(freetype_);
        // What fontconfig holds for the process, given back at its end.
        if (ok_) FcFini();
    }

    bool available() const override { return ok_; }

    FontMatch match(const FontRequest& request) override {
        std::lock_guard<std::mutex> lock(mutex_);
        FontMatch match;
        if (!ok_) return match;
        const auto known = matches_.find(request);
        if (known != matches_.end()) return known->second;
        std::vector<std::string> matched;
        match.face = faceFor(request, matched);
        // A named family no font has is said, unless the list names a
        // generic family to fall back on, or fontconfig found one of the
        // names (under an alias it has for it).
        bool generic = false, found = false;
        std::string missing;
        for (const std::string& family : request.families) {
            if (isGeneric(family)) {
                generic = true;
            } else if (std::any_of(matched.begin(), matched.end(), [&](const std::string& name) {
                           return lowered(name) == lowered(family);
                       })) {
                found = true;
            } else if (missing.empty()) {
                missing = family;
            }
        }
        if (!generic && !found) match.missingFamily = missing;
        matches_.emplace(request, match);
        return match;
    }

    const Face* fallback(const FontRequest& request, char32_t code) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!ok_) return nullptr;
        const auto key = std::make_pair(request, code);
        const auto known = fallbacks_.find(key);
        if (known != fallbacks_.end()) return known->second;
        Sorted& sorted = sorted_[request];
        if (!sorted.fonts) {
            sorted.pattern = patternFor(request);
            FcResult result = FcResultNoMatch;
            // Trimmed: a font adding nothing to the ones before it cannot be
            // the first to have a character.
            sorted.fonts = FcFontSort(nullptr, sorted.pattern, FcTrue, nullptr, &result);
        }
        const Face* face = nullptr;
        for (int k = 0; sorted.fonts && k < sorted.fonts->nfont && !face; ++k) {
            FcCharSet* characters = nullptr;
            if (FcPatternGetCharSet(sorted.fonts->fonts[k], FC_CHARSET, 0, &characters) != FcResultMatch ||
                !FcCharSetHasChar(characters, code)) {
                continue;
            }
            // The font as drawn for the request: fontconfig's edits for it
            // (synthetic bold and slant among them) applied.
            FcPattern* font = FcFontRenderPrepare(nullptr, sorted.pattern, sorted.fonts->fonts[k]);
            if (!font) continue;
            std::vector<std::string> ignored;
            face = faceOf(font, request, ignored);
            FcPatternDestroy(font);
        }
        fallbacks_.emplace(key, face);
        return face;
    }

private:
    // The fonts fontconfig ranks for a request, best first.
    struct Sorted {
        FcPattern* pattern = nullptr;
        FcFontSet* fonts = nullptr;
        Sorted() = default;
        Sorted(const Sorted&) = delete;
        Sorted& operator=(const Sorted&) = delete;
        ~Sorted() {
            if (fonts) FcFontSetDestroy(fonts);
            if (pattern) FcPatternDestroy(pattern);
        }
    };

    // The request as fontconfig asks for it, its configuration applied.
    static FcPattern* patternFor(const FontRequest& request) {
        FcPattern* pattern = FcPatternCreate();
        for (const std::string& family : request.families) {
            const std::string name = genericFamily(family);
            FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
        }
        FcPatternAddInteger(pattern, FC_WEIGHT, fontconfigWeight(request.weight));
        FcPatternAddInteger(pattern, FC_SLANT,
                            request.style == FontStyle::italic    ? FC_SLANT_ITALIC
                            : request.style == FontStyle::oblique ? FC_SLANT_OBLIQUE
                                                                  : FC_SLANT_ROMAN);
        FcPatternAddInteger(pattern, FC_WIDTH, std::clamp(request.stretch, 50, 200));
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        return pattern;
    }

    // The face fontconfig matches for the request's families together, as
    // it would for any program asking with that list; `matched` gets the
    // names of the family it answered with.
    const Face* faceFor(const FontRequest& request, std::vector<std::string>& matched) {
        FcPattern* pattern = patternFor(request);
        FcResult result = FcResultNoMatch;
        FcPattern* found = FcFontMatch(nullptr, pattern, &result);
        FcPatternDestroy(pattern);
        if (!found) return nullptr;
        const Face* face = faceOf(found, request, matched);
        FcPatternDestroy(found);
        return face;
    }

    // The face of a font fontconfig answered with, bold and slant made where
    // the request asks for what the font lacks; `matched` gets its family's names.
    const Face* faceOf(FcPattern* found, const FontRequest& request, std::vector<std::string>& matched) {
        const Face* face = nullptr;
        FcChar8* file = nullptr;
        FcChar8* name = nullptr;
        int index = 0;
        FcBool embolden = FcFalse;
        FcMatrix* slant = nullptr;
        FcPatternGetString(found, FC_FAMILY, 0, &name);
        for (int k = 0;; ++k) {
            FcChar8* alias = nullptr;
            if (FcPatternGetString(found, FC_FAMILY, k, &alias) != FcResultMatch) break;
            matched.push_back(reinterpret_cast<const char*>(alias));
        }
        if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) {
            FcPatternGetInteger(found, FC_INDEX, 0, &index);
            FcPatternGetBool(found, FC_EMBOLDEN, 0, &embolden);
            if (FcPatternGetMatrix(found, FC_MATRIX, 0, &slant) != FcResultMatch) slant = nullptr;
            // A face lacking the slant asked for is slanted as fontconfig would.
            int gotSlant = FC_SLANT_ROMAN;
            FcPatternGetInteger(found, FC_SLANT, 0, &gotSlant);
            FcMatrix synthetic{1, 0.2, 0, 1};
            if (!slant && request.style != FontStyle::normal && gotSlant == FC_SLANT_ROMAN)
                slant = &synthetic;
            int gotWeight = FC_WEIGHT_REGULAR;
            FcPatternGetInteger(found, FC_WEIGHT, 0, &gotWeight);
            if (!embolden && request.weight >= 600 && gotWeight < FC_WEIGHT_DEMIBOLD) embolden = FcTrue;
            const std::string key = std::string(reinterpret_cast<const char*>(file)) + "\n" +
                                    std::to_string(index) + (embolden ? " bold" : "") +
                                    (slant ? " slant " + std::to_string(slant->xy) : "");
            auto& held = faces_[key];
            if (!held) {
                held = openFace(freetype_, reinterpret_cast<const char*>(file), index,
                                name ? reinterpret_cast<const char*>(name) : "", embolden == FcTrue,
                                slant ? slant->xy : 0.0);
            }
            face = held.get();
        }
        return face;
    }

    bool ok_ = false;
    FT_Library freetype_ = nullptr;
    std::map<std::string, std::unique_ptr<Face>> faces_;
    std::map<FontRequest, FontMatch> matches_;
    std::map<FontRequest, Sorted> sorted_;
    std::map<std::pair<FontRequest, char32_t>, const Face*> fallbacks_;
    std::mutex mutex_;
};

}  // namespace

FontLibrary& FontLibrary::instance() {
    static FontconfigLibrary library;
    return library;
}

}  // namespace sorvel::text
