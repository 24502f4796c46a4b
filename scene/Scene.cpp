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

SceneKind sceneKindOf(const std::string& name, const std::string& text) {
    if (endsWith(name, ".svg")) return SceneKind::svg;
    if (endsWith(name, ".json")) return SceneKind::json;
    const std::size_t first = text.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
    return first != std::string::npos && text[first] == '<' ? SceneKind::svg : SceneKind::json;
}

Scene readSceneText(const std::string& name, const std::string& text, harness::Document& document) {
    if (sceneKindOf(name, text) == SceneKind::svg) return readSvgScene(name, text, document);
    return readJsonScene(name, text, document);
}

Scene readScene(const std::string& file, harness::Document& document) {
    std::error_code error;
    if (std::filesystem::is_directory(file, error)) {
        throw SceneError(file + ": a folder, not a scene file (.json or .svg)");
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
    return readSceneText(file, text.str(), document);
}

}  // namespace sorvel
