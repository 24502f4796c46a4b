// A build without fonts (the WebAssembly program): text is left undrawn,
// and the reader says so.
#include "Fonts.h"

namespace sorvel::text {

bool FontRequest::operator<(const FontRequest& other) const {
    return families < other.families;
}

namespace {

class NoFonts : public FontLibrary {
public:
    bool available() const override { return false; }
    FontMatch match(const FontRequest&) override { return {}; }
};

}  // namespace

FontLibrary& FontLibrary::instance() {
    static NoFonts library;
    return library;
}

}  // namespace sorvel::text
