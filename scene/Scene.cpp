#include "Scene.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace sorvel {

namespace {

bool endsWith(const std::string& text, const std::string& end) {
    if (text.size() < end.size()) return false;
    for (std::size_t k = 0; k < end.size(); ++k) {
        const char c = text[text.size() - end.size() + k];
        if (std::tolower(static_cast<unsigned char>(c)) != end[k]) return false;
    }
    return true;
}

}  // namespace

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
