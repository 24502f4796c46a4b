// Fonts for a build without fontconfig (the WebAssembly program): the faces
// of a list of font files, matched as fontconfig matches the same files on
// a Debian system: generic families as its defaults name them, the metric
// aliases it knows, then the nearest width, slant and weight; bold and slant
// made where no face has them, as fontconfig asks; characters a face lacks
// drawn in the faces fontconfig ranks next.
#include "FontFace.h"

#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>

namespace sorvel::text {

namespace {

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

// The aliases fontconfig binds weakly: a generic family later in the list
// wins over them.
bool weakAlias(const std::string& lowerName) {
    return lowerName == "helvetica" || lowerName == "times" || lowerName == "courier";
}

// The generic family fontconfig files a family under, for the families
// that come after it in its ranking.
std::string genericOf(const std::string& lowerName) {
    static const char* const kSerif[] = {"serif", "dejavu serif", "liberation serif", "times", "times new roman"};
    static const char* const kMonospace[] = {"monospace", "dejavu sans mono", "liberation mono", "courier",
                                             "courier new"};
    auto in = [&](const auto& names) {
        return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return lowerName == n; });
    };
    if (in(kSerif)) return "serif";
    if (in(kMonospace)) return "monospace";
    return "sans-serif";
}

// The families fontconfig prefers for a generic family, after the ones
// asked for: its default and the faces of other scripts it lists there.
const std::vector<std::string>& preferred(const std::string& generic) {
    static const std::map<std::string, std::vector<std::string>> kPreferred = {
        {"serif", {"dejavu serif", "lohit devanagari"}},
        {"sans-serif", {"dejavu sans", "wenquanyi micro hei", "lohit devanagari"}},
        {"monospace", {"dejavu sans mono", "wenquanyi micro hei mono", "lohit devanagari"}},
    };
    return kPreferred.at(generic);
}

struct FaceFile {
    std::string file;
    int index = 0;
    std::string family;  // as the face names itself
    int weight = 400;    // 1 … 1000
    bool slanted = false;
    bool oblique = false;  // slanted, and not an italic of its own
    int width = 100;  // percent
};

class FolderLibrary : public FontLibrary {
public:
    explicit FolderLibrary(std::vector<std::string> files) {
        if (FT_Init_FreeType(&freetype_) != 0) {
            freetype_ = nullptr;
            return;
        }
        // The same order whatever order the files come in.
        std::sort(files.begin(), files.end());
        for (const std::string& file : files) {
            FT_Face first = nullptr;
            if (FT_New_Face(freetype_, file.c_str(), -1, &first) != 0) continue;
            const FT_Long count = first->num_faces;
            FT_Done_Face(first);
            for (FT_Long index = 0; index < count; ++index) addFace(file, static_cast<int>(index));
        }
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
        const std::string family = matchedFamily(request, generic, missing);
        match.face = faceOf(request, family);
        if (!generic && !missing.empty()) match.missingFamily = missing;
        matches_.emplace(request, match);
        return match;
    }

    const Face* fallback(const FontRequest& request, char32_t code) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!available()) return nullptr;
        const auto key = std::make_pair(request, code);
        const auto known = fallbacks_.find(key);
        if (known != fallbacks_.end()) return known->second;
        const Face* found = nullptr;
        for (const FaceFile* f : ranked(request)) {
            const Face* face = opened(request, *f);
            if (face && face->covers(code)) {
                found = face;
                break;
            }
        }
        fallbacks_.emplace(key, found);
        return found;
    }

private:
    void addFace(const std::string& file, int index) {
        FT_Face face = nullptr;
        if (FT_New_Face(freetype_, file.c_str(), index, &face) != 0) return;
        FaceFile f;
        f.file = file;
        f.index = index;
        f.family = face->family_name ? face->family_name : "";
        f.slanted = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
        f.oblique = f.slanted && face->style_name && std::string(face->style_name).find("Oblique") != std::string::npos;
        f.weight = (face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400;
        if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
            if (os2->usWeightClass >= 1 && os2->usWeightClass <= 1000) f.weight = os2->usWeightClass;
            static const int kWidths[] = {50, 62, 75, 87, 100, 112, 125, 150, 200};
            if (os2->usWidthClass >= 1 && os2->usWidthClass <= 9) f.width = kWidths[os2->usWidthClass - 1];
        }
        FT_Done_Face(face);
        files_.push_back(f);
    }

    // Whether a generic family comes after the k-th family of the request.
    static bool genericAfter(const FontRequest& request, std::size_t k) {
        return std::any_of(request.families.begin() + static_cast<std::ptrdiff_t>(k) + 1, request.families.end(),
                           [](const std::string& f) { return isGeneric(f); });
    }

    // The family drawn for the request: the first of its families a font
    // has, or whose alias a font has (a weak alias only where no generic
    // family follows); `missing` gets the first named family no font has.
    std::string matchedFamily(const FontRequest& request, bool& generic, std::string& missing) const {
        generic = std::any_of(request.families.begin(), request.families.end(),
                              [](const std::string& f) { return isGeneric(f); });
        for (std::size_t k = 0; k < request.families.size(); ++k) {
            const std::string& asked = request.families[k];
            const std::string name = lowered(genericFamily(asked));
            if (hasFamily(name)) return name;
            const auto alias = substitutes().find(name);
            if (alias != substitutes().end() && hasFamily(alias->second) &&
                !(weakAlias(name) && genericAfter(request, k))) {
                if (!isGeneric(asked) && missing.empty()) missing = asked;
                return alias->second;
            }
            if (!isGeneric(asked) && missing.empty()) missing = asked;
        }
        return substitutes().at("sans-serif");
    }

    // The faces in the order fontconfig ranks them for the request: those of
    // the families asked for (as the fonts here have them; a weak alias after
    // the generic family's own), then of the families it prefers for the
    // list's generic family, each family's nearest the request first; then
    // every other face, nearest first, in file order where they tie.
    std::vector<const FaceFile*> ranked(const FontRequest& request) const {
        std::vector<std::string> families, deferred;
        auto add = [&](const std::string& name) {
            if (hasFamily(name) && std::find(families.begin(), families.end(), name) == families.end())
                families.push_back(name);
        };
        std::string generic;
        for (std::size_t k = 0; k < request.families.size(); ++k) {
            const std::string name = lowered(genericFamily(request.families[k]));
            if (generic.empty() && isGeneric(name)) generic = genericOf(name);
            add(name);
            const auto alias = substitutes().find(name);
            if (alias == substitutes().end()) continue;
            if (weakAlias(name) && genericAfter(request, k)) {
                deferred.push_back(alias->second);
                continue;
            }
            add(alias->second);
            if (isGeneric(name)) {
                for (const std::string& d : deferred) add(d);
                deferred.clear();
            }
        }
        for (const std::string& d : deferred) add(d);
        if (generic.empty()) generic = families.empty() ? "sans-serif" : genericOf(families.front());
        for (const std::string& name : preferred(generic)) add(name);
        std::vector<const FaceFile*> faces;
        for (const std::string& family : families) {
            const std::size_t first = faces.size();
            for (const FaceFile& f : files_)
                if (lowered(f.family) == family) faces.push_back(&f);
            std::stable_sort(faces.begin() + static_cast<std::ptrdiff_t>(first), faces.end(),
                             [&](const FaceFile* a, const FaceFile* b) { return cost(request, *a) < cost(request, *b); });
        }
        const std::size_t first = faces.size();
        for (const FaceFile& f : files_)
            if (std::find(families.begin(), families.end(), lowered(f.family)) == families.end()) faces.push_back(&f);
        std::stable_sort(faces.begin() + static_cast<std::ptrdiff_t>(first), faces.end(),
                         [&](const FaceFile* a, const FaceFile* b) { return cost(request, *a) < cost(request, *b); });
        return faces;
    }

    // How far a face is from the request, as fontconfig weighs it: slant
    // first, then weight, then width.
    static double cost(const FontRequest& request, const FaceFile& f) {
        auto slantOf = [](FontStyle style) { return style == FontStyle::italic ? 100 : style == FontStyle::oblique ? 110 : 0; };
        const int has = !f.slanted ? 0 : f.oblique ? 110 : 100;
        const double slant = std::abs(has - slantOf(request.style));
        const double weight = std::abs(f.weight - request.weight) +
                              ((request.weight >= 400) == (f.weight >= request.weight) ? 0 : 0.5);
        const double width = std::abs(f.width - request.stretch);
        return slant * 1e8 + weight * 1e3 + width;
    }

    bool hasFamily(const std::string& lowerName) const {
        return std::any_of(files_.begin(), files_.end(),
                           [&](const FaceFile& f) { return lowered(f.family) == lowerName; });
    }

    // The family's face nearest the request.
    const Face* faceOf(const FontRequest& request, const std::string& family) {
        const FaceFile* best = nullptr;
        for (const FaceFile& f : files_) {
            if (lowered(f.family) != family) continue;
            if (!best || cost(request, f) < cost(request, *best)) best = &f;
        }
        return best ? opened(request, *best) : nullptr;
    }

    // A face as drawn for the request: bold and slant made where it lacks them.
    const Face* opened(const FontRequest& request, const FaceFile& f) {
        const bool embolden = request.weight >= 600 && f.weight < 600;
        const double slant = request.style != FontStyle::normal && !f.slanted ? 0.2 : 0.0;
        const std::string key = f.file + "\n" + std::to_string(f.index) + (embolden ? " bold" : "") +
                                (slant != 0 ? " slant" : "");
        auto& held = faces_[key];
        if (!held) held = openFace(freetype_, f.file, f.index, f.family, embolden, slant);
        return held.get();
    }

    FT_Library freetype_ = nullptr;
    std::vector<FaceFile> files_;
    std::map<std::string, std::unique_ptr<Face>> faces_;
    std::map<FontRequest, FontMatch> matches_;
    std::map<std::pair<FontRequest, char32_t>, const Face*> fallbacks_;
    mutable std::mutex mutex_;
};

}  // namespace

std::unique_ptr<FontLibrary> openFontFiles(const std::vector<std::string>& files) {
    return std::make_unique<FolderLibrary>(files);
}

}  // namespace sorvel::text
