// Colour curves through the art pipeline's colour set: every pixel the set
// keeps is a side's own colour, so that each side's colour fills its side
// of the picture unmixed with the background.
#include "Session.h"

#include "loader/ModuleLoader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <tuple>
#include <string>

TEST(ColourCurves, EachSideOfACurveAcrossTheCanvasTakesItsOwnColour) {
    sorvel::Session session(harness::executableFolder() + "Sorvel.ztp");
    // A wavy curve across the whole canvas, red above it (side A, to its
    // left going right), blue below.
    const sorvel::Scene scene = sorvel::readJsonScene("s.json", R"({
        "canvas": {"x": 0, "y": 0, "width": 120, "height": 60},
        "art": {"preset": "color", "distance": 1000},
        "paths": [{"anchors": [[-10, 30], {"at": [40, 38], "in": [25, 38], "out": [55, 38]},
                               {"at": [80, 22], "in": [65, 22], "out": [95, 22]}, [130, 30]],
                   "colorA": "#ff0000", "colorB": "#0000ff"}]})",
                                                      session.host().document());
    sorvel::ArtRequest request;
    request.preset = "color";
    request.distance = 1000;
    request.onCanvas = true;
    const sorvel::CallOutcome outcome = session.diffuseArt(scene, request);
    ASSERT_EQ(outcome.code, 0);
    const harness::Picture picture = sorvel::pictureOf(session.host().document(), outcome);
    ASSERT_EQ(picture.width, 120);
    ASSERT_EQ(picture.height, 60);
    ASSERT_EQ(picture.channels, 4);
    auto pixel = [&](int x, int y) { return &picture.bytes[(std::size_t(y) * picture.width + x) * 4]; };
    int off = 0;
    for (int x = 0; x < picture.width; ++x) {
        // Rows well above the curve (it lies between y 22 and 38 up) and well below it.
        for (const auto& [y, red, blue] : {std::tuple{2, 255, 0}, std::tuple{12, 255, 0},
                                           std::tuple{48, 0, 255}, std::tuple{57, 0, 255}}) {
            const uint8_t* p = pixel(x, y);
            const int miss = std::abs(p[0] - red) + p[1] + std::abs(p[2] - blue);
            off += miss > 3;
            EXPECT_LE(miss, 3) << "pixel " << x << ", " << y << ": " << int(p[0]) << " " << int(p[1]) << " "
                               << int(p[2]);
            EXPECT_EQ(p[3], 255) << "the whole canvas is diffused";
            if (off > 8) return;
        }
    }
}
