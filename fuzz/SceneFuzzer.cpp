// The command line's scene readers, JSON and SVG, over any text: a file that
// cannot be read is answered with a SceneError and its message (an SVG file's
// malformed values are drawn around, with warnings), never a crash, a hang,
// another exception or an unbounded allocation.
#include "Scene.h"

#include "document/Document.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks the reader, so that one corpus serves both.
    const bool svg = bytes[0] & 1;
    const std::string text(reinterpret_cast<const char*>(bytes) + 1, size - 1);
    harness::Document document;
    try {
        if (svg) {
            sorvel::readSvgScene("fuzz.svg", text, document);
        } else {
            sorvel::readJsonScene("fuzz.json", text, document);
        }
    } catch (const sorvel::SceneError&) {
        // The answer to a malformed scene.
    }
    return 0;
}
