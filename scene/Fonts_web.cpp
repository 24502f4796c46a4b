// The WebAssembly program's fonts: the files its page puts into the
// program's /fonts folder before the first scene is read.
#include "FontFace.h"

#include <filesystem>

namespace sorvel::text {

FontLibrary& FontLibrary::instance() {
    static const std::unique_ptr<FontLibrary> library = [] {
        std::vector<std::string> files;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("/fonts", error))
            files.push_back(entry.path().string());
        return openFontFiles(files);
    }();
    return *library;
}

}  // namespace sorvel::text
