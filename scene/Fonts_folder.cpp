// Fonts for a build without fontconfig (the WebAssembly program): the faces
// of the font files in one folder, matched as fontconfig matches the same
// files: generic families as its defaults name them, the metric aliases it
// knows, then the nearest width, slant and weight; bold and slant made
// where no face has them, as fontconfig asks.
#include "FontFace.h"

#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

namespace sorvel::text {

namespace {

#ifndef SORVEL_FONT_FOLDER
#define SORVEL_FONT_FOLDER "/fonts"
#endif

// Families fontconfig answers with in place of others: its defaults for the
// generic families and its metric-compatible aliases.
const std::map<std::string, std::string>& substitutes() {
    static const std::map<std::string, std::string> kSubstitutes = {
        {"serif", "dejavu serif"},
        {"sans-serif", "dejavu sans"},
        {"monospace", "dejavu sans mono"},
        {"cursive", "dejavu sans"},
        {"fantasy", "dejavu sans"},
        {"arial", "liberation sans"},
        {"helvetica", "liberation sans"},
        {"times", "liberation serif"},
        {"times new roman", "liberation serif"},
        {"courier", "liberation mono"},
        {"courier new", "liberation mono"},
    };
    return kSubstitutes;
}

struct FaceFile {
    std::string file;
    int index = 0;
    std::string family;  // as the face names itself
    int weight = 400;    // 1 … 1000
    bool slanted = false;
    int width = 100;  // percent
};

class FolderLibrary : public FontLibrary {
public:
    FolderLibrary() {
        if (FT_Init_FreeType(&freetype_) != 0) return;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(SORVEL_FONT_FOLDER, error)) {
            FT_Face face = nullptr;
            if (FT_New_Face(freetype_, entry.path().c_str(), 0, &face) != 0) continue;
            FaceFile f;
            f.file = entry.path().string();
            f.family = face->family_name ? face->family_name : "";
            f.slanted = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
            f.weight = (face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400;
            if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
                if (os2->usWeightClass >= 1 && os2->usWeightClass <= 1000) f.weight = os2->usWeightClass;
                static const int kWidths[] = {50, 62, 75, 87, 100, 112, 125, 150, 200};
                if (os2->usWidthClass >= 1 && os2->usWidthClass <= 9)
                    f.width = kWidths[os2->usWidthClass - 1];
            }
            FT_Done_Face(face);
            files_.push_back(f);
        }
        // The same order whatever the folder lists first.
        std::sort(files_.begin(), files_.end(),
                  [](const FaceFile& a, const FaceFile& b) { return a.file < b.file; });
    }
    ~FolderLibrary() override {
        faces_.clear();
        if (freetype_) FT_Done_FreeType(freetype_);
    }

    bool available() const override { return freetype_ != nullptr && !files_.empty(); }

    FontMatch match(const FontRequest& request) override {
        std::lock_guard<std::mutex> lock(mutex_);
        FontMatch match;
        if (!available()) return match;
        const auto known = matches_.find(request);
        if (known != matches_.end()) return known->second;
        bool generic = false;
        std::string missing;
        std::string family;
        for (const std::string& asked : request.families) {
            std::string name = lowered(genericFamily(asked));
            generic = generic || isGeneric(asked);
            if (hasFamily(name)) {
                family = name;
                break;
            }
            const auto alias = substitutes().find(name);
            if (alias != substitutes().end() && hasFamily(alias->second)) {
                family = alias->second;
                if (!isGeneric(asked) && missing.empty()) missing = asked;
                break;
            }
            if (!isGeneric(asked) && missing.empty()) missing = asked;
        }
        if (family.empty()) family = substitutes().at("sans-serif");
        match.face = faceOf(request, family);
        if (!generic && !missing.empty()) match.missingFamily = missing;
        matches_.emplace(request, match);
        return match;
    }

private:
    bool hasFamily(const std::string& lowerName) const {
        return std::any_of(files_.begin(), files_.end(),
                           [&](const FaceFile& f) { return lowered(f.family) == lowerName; });
    }

    // The family's face nearest the request: width first, then slant, then
    // weight (heavier ones first from 400 up, lighter ones below).
    const Face* faceOf(const FontRequest& request, const std::string& family) {
        const FaceFile* best = nullptr;
        auto cost = [&](const FaceFile& f) {
            const double width = std::abs(f.width - request.stretch);
            const double slant = (f.slanted != (request.style != FontStyle::normal)) ? 1 : 0;
            const double weight = std::abs(f.weight - request.weight) +
                                  ((request.weight >= 400) == (f.weight >= request.weight) ? 0 : 0.5);
            return width * 1e6 + slant * 1e4 + weight;
        };
        for (const FaceFile& f : files_) {
            if (lowered(f.family) != family) continue;
            if (!best || cost(f) < cost(*best)) best = &f;
        }
        if (!best) return nullptr;
        const bool embolden = request.weight >= 600 && best->weight < 600;
        const double slant = request.style != FontStyle::normal && !best->slanted ? 0.2 : 0.0;
        const std::string key = best->file + (embolden ? " bold" : "") + (slant != 0 ? " slant" : "");
        auto& held = faces_[key];
        if (!held) held = openFace(freetype_, best->file, best->index, best->family, embolden, slant);
        return held.get();
    }

    FT_Library freetype_ = nullptr;
    std::vector<FaceFile> files_;
    std::map<std::string, std::unique_ptr<Face>> faces_;
    std::map<FontRequest, FontMatch> matches_;
    std::mutex mutex_;
};

}  // namespace

FontLibrary& FontLibrary::instance() {
    static FolderLibrary library;
    return library;
}

}  // namespace sorvel::text
