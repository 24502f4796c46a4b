// Colour curves through the art pipeline's colour set: every pixel the set
// keeps is a side's own colour, so that each side's colour fills its side
// of the picture unmixed with the background.
#include "Session.h"

#include "loader/ModuleLoader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <tuple>
#include <string>

namespace {

// The colour set's picture of a colour scene on its canvas of 120 x 60
// points, RGBA; empty when the module refused it.
harness::Picture colourPicture(const char* text) {
    sorvel::Session session(harness::executableFolder() + "Sorvel.ztp");
    const sorvel::Scene scene = sorvel::readJsonScene("s.json", text, session.host().document());
    sorvel::ArtRequest request;
    request.preset = "color";
    request.distance = 1000;
    request.onCanvas = true;
    const sorvel::CallOutcome outcome = session.diffuseArt(scene, request);
    if (outcome.code != 0) return {};
    return sorvel::pictureOf(session.host().document(), outcome);
}

}  // namespace

TEST(ColourCurves, EachSideOfACurveAcrossTheCanvasTakesItsOwnColour) {
    // A wavy curve across the whole canvas, red above it (side A, to its
    // left going right), blue below.
    const harness::Picture picture = colourPicture(R"({
        "canvas": {"x": 0, "y": 0, "width": 120, "height": 60},
        "art": {"preset": "color", "distance": 1000},
        "paths": [{"anchors": [[-10, 30], {"at": [40, 38], "in": [25, 38], "out": [55, 38]},
                               {"at": [80, 22], "in": [65, 22], "out": [95, 22]}, [130, 30]],
                   "colorA": "#ff0000", "colorB": "#0000ff"}]})");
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

// Colours at anchors: each side's colour blends by length along the path
// between the anchors that have one (an anchor without one takes the blend),
// holds the nearest past the last at an open path's ends and blends across
// the closing point of a closed one. The colour set keeps the strokes'
// pixels, so the picture beside the curve shows the blend itself, within
// what half a piece of stroke of one colour spans (a chord of at most 2.9
// points, the colour changing by at most 2.7 a point here: 4) and the
// set's rounding.
TEST(ColourCurves, ColoursAtAnchorsBlendAlongEachSide) {
    // A straight curve left to right at y 30: side A from red at x 0 to blue
    // at x 120 (the anchor at x 30 has none, so length and not anchors
    // decides the blend); side B green from x 30, blue at x 120, green held
    // before x 30.
    const char* open = R"({
        "canvas": {"x": 0, "y": 0, "width": 120, "height": 60},
        "art": {"preset": "color", "distance": 1000},
        "paths": [{"anchors": [{"at": [0, 30], "colorA": [240, 0, 0]},
                               {"at": [30, 30], "colorB": [0, 240, 0]},
                               {"at": [120, 30], "colorA": [0, 0, 240], "colorB": [0, 0, 240]}]}]})";
    // A rectangle counter-clockwise from its bottom left corner, side A
    // inside: red at its bottom right corner (80 points round), blue at its
    // top left (200 of 240), so that the bottom and left edges blend across
    // the closing point.
    const char* closed = R"({
        "canvas": {"x": 0, "y": 0, "width": 120, "height": 60},
        "art": {"preset": "color", "distance": 1000},
        "paths": [{"closed": true, "anchors": [[20, 10], {"at": [100, 10], "colorA": [240, 0, 0]}, [100, 50],
                                               {"at": [20, 50], "colorA": [0, 0, 240]}]}]})";
    struct Case {
        const char* scene;
        int x, y;  // a pixel, from the picture's top left
        int red, green, blue;
        const char* why;
    };
    const Case cases[] = {
        {open, 0, 29, 239, 0, 1, "side A (above) at its red end"},
        {open, 60, 29, 119, 0, 121, "side A half way, past the anchor without a colour"},
        {open, 90, 29, 59, 0, 181, "side A three quarters of the way"},
        {open, 119, 29, 1, 0, 239, "side A at its blue end"},
        {open, 5, 30, 0, 240, 0, "side B (below) holds its first colour toward the end"},
        {open, 75, 30, 0, 119, 121, "side B half way from green to blue"},
        {closed, 99, 29, 199, 0, 41, "the right edge, a sixth of the way from red to blue"},
        {closed, 60, 10, 81, 0, 159, "the top edge, two thirds of the way to blue"},
        {closed, 20, 29, 39, 0, 201, "the left edge, past blue toward red across the closing point"},
        {closed, 60, 49, 161, 0, 79, "the bottom edge, on from the closing point, nearly red"},
    };
    for (const Case& c : cases) {
        const harness::Picture picture = colourPicture(c.scene);
        ASSERT_EQ(picture.width, 120);
        ASSERT_EQ(picture.channels, 4);
        const uint8_t* p = &picture.bytes[(std::size_t(c.y) * picture.width + c.x) * 4];
        EXPECT_NEAR(p[0], c.red, 6) << c.why;
        EXPECT_NEAR(p[1], c.green, 6) << c.why;
        EXPECT_NEAR(p[2], c.blue, 6) << c.why;
    }
}
