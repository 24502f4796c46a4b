// Checks the plug-in's glow through the real module file without the host:
// the harness loads the installed module, starts it and acquires
// "ZT Sorvel Suite" as the host would, then the glow is made around a curve
// in the harness's document and written as a PNG.
//
//   glow_check OUT.png [MODULE]    exits 0 when the glow is as promised
#include "Glow.h"

#include <sorvel-harness/Host.h>
#include <sorvel-harness/client/PathBuilders.h>
#include <sorvel-harness/client/SorvelClient.h>
#include <sorvel-harness/render/PngExport.h>

#include <cstdio>
#include <exception>
#include <string>

namespace {

int fail(const std::string& why) {
    std::fprintf(stderr, "glow_check: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return fail("usage: glow_check OUT.png [MODULE]");
    const std::string module = argc > 2 ? argv[2] : SORVEL_MODULE;
    std::printf("module: %s\n", module.c_str());
    try {
        harness::Host host;
        harness::SorvelClient client(host, module);

        // An arch from (0, 0) over (30, 20) to (60, 0), glowing 10 points wide.
        const ArtHandle path = harness::addSmoothPath(host.document(), {{0, 0}, {30, 20}, {60, 0}});
        ArtHandle glow = nullptr;
        const ResultCode code = makeGlow(&client.suite(), path, 10.0f, &glow);
        if (code == kSorvelErrNoMemory) return fail("diffusePaths ran out of host memory");
        if (code == kSorvelErrCant) return fail("diffusePaths refused the glow's arguments");
        if (code != kSorvelOK) return fail("diffusePaths answered " + std::to_string(code));

        // One gray plane over the arch's bounds (x 0 ... 60, y 0 ... 20) grown
        // by 1.2 x 10 on every side.
        const harness::Picture picture = harness::orientedPixels(host.document(), glow);
        if (picture.channels != 1 || picture.width != 84 || picture.height != 44)
            return fail("the glow is not one plane of 84 x 44 pixels");
        // The bottom row lies at y = -12 and the left column at x = -12; both
        // ends of the arch are full white, and the bottom corner far below the
        // arch's middle is darker than they are.
        auto at = [&](int x, int y) {
            const int row = picture.height - 1 - (y + 12);
            return picture.bytes[static_cast<size_t>(row * picture.width + x + 12)];
        };
        if (at(0, 0) != 255 || at(60, 0) != 255) return fail("the arch's ends are not white");
        if (at(30, -12) >= 255) return fail("the glow does not fade away from the arch");

        if (!harness::exportPng(host.document(), glow, argv[1]))
            return fail("cannot write " + std::string(argv[1]));
        if (!host.leakReport().empty()) return fail("blocks left live: " + host.leakReport());
        std::printf("wrote %s (%d x %d)\n", argv[1], picture.width, picture.height);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    return 0;
}
