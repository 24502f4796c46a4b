#include "Scene.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

namespace sorvel {

namespace {

// The flag names of the public header, in bit order.
const std::pair<const char*, uint16_t> kFlags[] = {
    {"kSorvelInvertMask", kSorvelInvertMask},
    {"kSorvelSwapRenderOptions", kSorvelSwapRenderOptions},
    {"kSorvelSeedFromPixels", kSorvelSeedFromPixels},
    {"kSorvelPositiveWeight", kSorvelPositiveWeight},
    {"kSorvelInvertOutput", kSorvelInvertOutput},
    {"kSorvelFeatherLow", kSorvelFeatherLow},
    {"kSorvelFeatherHigh", kSorvelFeatherHigh},
    {"kSorvelPadBounds", kSorvelPadBounds},
    {"kSorvelThreePlanes", kSorvelThreePlanes},
};

bool endsWith(const std::string& text, const std::string& end) {
    if (text.size() < end.size()) return false;
    for (std::size_t k = 0; k < end.size(); ++k) {
        const char c = text[text.size() - end.size() + k];
        if (std::tolower(static_cast<unsigned char>(c)) != end[k]) return false;
    }
    return true;
}

}  // namespace

std::optional<uint16_t> flagBit(const std::string& name) {
    for (const auto& [header, bit] : kFlags) {
        const std::string full = header;
        // kSorvelInvertMask, or invertMask: the rest with its first letter lowered.
        std::string shortName = full.substr(7);
        shortName[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(shortName[0])));
        if (name == full || name == shortName) return bit;
    }
    return std::nullopt;
}

std::string knownFlagNames() {
    std::string names;
    for (const auto& flag : kFlags) names += (names.empty() ? "" : ", ") + std::string(flag.first);
    return names;
}

uint16_t flagsFromList(const std::string& list, const std::string& where) {
    uint16_t bits = 0;
    std::stringstream items(list);
    std::string name;
    while (std::getline(items, name, ',')) {
        const std::size_t first = name.find_first_not_of(" \t");
        const std::size_t last = name.find_last_not_of(" \t");
        name = first == std::string::npos ? "" : name.substr(first, last - first + 1);
        if (name.empty()) continue;
        const auto bit = flagBit(name);
        if (!bit) {
            throw SceneError(where + ": unknown flag '" + name + "'; expected one of " +
                             knownFlagNames() + " (or the same without the kSorvel prefix)");
        }
        bits |= *bit;
    }
    return bits;
}

Scene readScene(const std::string& file, harness::Document& document) {
    std::error_code error;
    if (std::filesystem::is_directory(file, error)) {
        throw SceneError(file + ": a directory, expected a scene file (.json or .svg)");
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) throw SceneError(file + ": cannot open the file");
    const auto size = std::filesystem::file_size(file, error);
    if (!error && size > kMaxSceneBytes) {
        throw SceneError(file + ": " + std::to_string(size) + " bytes, more than a scene may hold (" +
                         std::to_string(kMaxSceneBytes) + ")");
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (endsWith(file, ".svg")) return readSvgScene(file, text.str(), document);
    return readJsonScene(file, text.str(), document);
}

}  // namespace sorvel
