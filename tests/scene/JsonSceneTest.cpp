// JSON scenes: what each form of an anchor, a quantity and a flag reads as,
// and the place and expectation named for each kind of mistake.
#include "ReadScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string errorOf(const std::string& text) {
    try {
        ReadScene{sorvel::readJsonScene, "s.json", text};
    } catch (const sorvel::SceneError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(JsonScene, AnchorsQuantitiesAndFlagsReadAsTheHostHoldsThem) {
    const ReadScene read(sorvel::readJsonScene, "s.json", R"({
        "falloffA": 12, "spread": false,
        "paths": [{"closed": true, "fill": [1, 2, 3],
                   "anchors": [[0, 0], {"at": [10, 0], "in": [8, -1], "out": [12, 1]}],
                   "falloffB": [4, [1, 2, 3]]}],
        "art": {"preset": "color", "flags": ["kSorvelInvertMask", "threePlanes"], "maxDepth": 2}})");
    const sorvel::Scene& scene = read.scene;
    ASSERT_EQ(scene.paths.size(), 1u);
    const sorvel::ScenePath& path = scene.paths[0];
    const harness::PathArt& art = read.path(0);
    EXPECT_TRUE(art.closed);
    EXPECT_EQ(art.style.fill.colour.blue, 3);
    ASSERT_EQ(art.segments.size(), 2u);
    EXPECT_EQ(art.segments[0].inHandle.x, 0.0f) << "a bare point is a corner";
    EXPECT_EQ(art.segments[1].inHandle.x, 8.0f);
    EXPECT_EQ(art.segments[1].outHandle.y, 1.0f);
    EXPECT_EQ(scene.artwork, std::vector<ArtHandle>{path.art}) << "a filled path is artwork";
    ASSERT_TRUE(path.falloffB && path.falloffB->isProfile());
    EXPECT_EQ(path.falloffB->perAnchor[0].first, 4.0f) << "one number fills all three";
    EXPECT_EQ(path.falloffB->perAnchor[1].third, 3.0f);
    EXPECT_EQ(scene.falloffA.constant, 12.0f);
    EXPECT_FALSE(scene.spreadPathValue);
    EXPECT_EQ(scene.art.preset, "color");
    EXPECT_EQ(scene.art.flags, (std::vector<std::string>{"kSorvelInvertMask", "threePlanes"}))
        << "names as given: the session reads them";
    EXPECT_EQ(scene.art.maxDepth, int16_t{2});
}

TEST(JsonScene, MistakesNameTheirPlaceAndWhatWasExpected) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"{\n  \"paths\": [ }", "s.json: line 2, column 14: not valid JSON"},
        {R"({"paths": [1e906]})", "s.json: not valid JSON: number overflow parsing '1e906'"},
        {R"({"paths": [{"anchors": []}]})", "s.json: paths[0].anchors: expected at least one anchor"},
        {R"({"paths": [{}]})", "paths[0].anchors: expected an array of anchors"},
        {R"({"paths": [{"anchors": [[0]]}]})", "paths[0].anchors[0]: expected a point [x, y]"},
        {R"({"paths": [{"anchors": [[0, 0]], "falloffA": [1, 2]}]})",
         "paths[0].falloffA: expected 1 entries, one per anchor (got 2)"},
        {R"({"paths": [{"anchors": [[0, 0]], "fill": "chartreusish"}]})", "paths[0].fill: expected a colour"},
        {R"({"paths": [{"anchors": [[0, 0], {"at": [1, 0], "colorB": [0, 300, 0]}]}]})",
         "paths[0].anchors[1].colorB[1]: expected a channel from 0 to 255"},
        {R"({"paths": [], "art": {"flags": ["padBounds", 3]}})", "art.flags[1]: expected a flag name"},
        {R"({"paths": [], "art": {"preset": "sharp"}})", "art.preset: expected feather, color or falloff"},
        {R"({"paths": [], "iterations": 40000})", "iterations: expected an integer from -32768 to 32767"},
        {"[1, 2]", "the top level: expected an object"},
        // A misspelt key alone: the refusal names what it found.
        {R"({"falloffA": 10, "falloffB": 10, "value": 1.0, "pahts": []})",
         "s.json: paths: expected an array of paths; the top level has no \"paths\" but the unknown key "
         "'pahts'"},
        {R"({"path": [], "canvas": {"width": 5, "height": 5}, "Paths": []})",
         "paths: expected an array of paths; the top level has no \"paths\" but the unknown keys 'Paths', "
         "'path'"},
        {R"({"falloffA": 10})", "s.json: paths: expected an array of paths; the top level has no \"paths\""},
        {R"({"paths": {}})", "s.json: paths: expected an array of paths"},
    };
    for (const Case& c : cases) {
        EXPECT_NE(errorOf(c.text).find(c.message), std::string::npos)
            << c.text << "\n  gave: " << errorOf(c.text);
    }
}

TEST(JsonScene, IntegersReadInEveryFormUpToTheirRangeAndNeverWrap) {
    for (const char* key : {"iterations", "maxDepth"}) {
        for (const bool art : {false, true}) {
            const std::string where = art ? std::string("art.") + key : key;
            auto scene = [&](const std::string& v) {
                const std::string field = "\"" + std::string(key) + "\": " + v;
                return art ? "{\"paths\": [], \"art\": {" + field + "}}" : "{\"paths\": [], " + field + "}";
            };
            for (const int16_t v : {int16_t{32767}, int16_t{-32768}}) {
                const ReadScene read(sorvel::readJsonScene, "s.json", scene(std::to_string(v)));
                const sorvel::Scene& s = read.scene;
                const std::optional<int16_t>& got =
                    art ? (std::string(key) == "iterations" ? s.art.iterations : s.art.maxDepth)
                        : (std::string(key) == "iterations" ? s.iterations : s.maxDepth);
                EXPECT_EQ(got, v) << where;
            }
            for (const char* v : {"32768", "-32769", "18446744073709551615", "9223372036854775808", "2.5"}) {
                const std::string message = errorOf(scene(v));
                EXPECT_NE(message.find(where + ": expected an integer from -32768 to 32767"),
                          std::string::npos)
                    << where << " = " << v << "\n  gave: " << message;
            }
        }
    }
    for (const char* fill :
         {"[4294967296, 4294967551, 255]", "[256, 0, 0]", "[-1, 0, 0]", "[18446744073709551615, 0, 0]"}) {
        const std::string message =
            errorOf(std::string(R"({"paths": [{"anchors": [[0, 0]], "fill": )") + fill + "}]}");
        EXPECT_NE(message.find("paths[0].fill[0]: expected a channel from 0 to 255"), std::string::npos)
            << fill << "\n  gave: " << message;
    }
}

TEST(JsonScene, UnknownKeysAreWarnedOnceEachWithTheirPlace) {
    const ReadScene read(sorvel::readJsonScene, "s.json",
                         R"({"paths": [{"anchors": [{"at": [0, 0], "inn": [1, 1]}],
        "fil": "red"}], "falloff": 3, "art": {"preset": "color", "distanse": 2}})");
    const std::vector<std::string>& w = read.scene.warnings;
    ASSERT_EQ(w.size(), 4u);
    for (const char* expected :
         {"s.json: the top level: unknown key 'falloff' is ignored (known: paths,",
          "s.json: paths[0]: unknown key 'fil'",
          "s.json: paths[0].anchors[0]: unknown key 'inn' is ignored (known: at, in, out, colorA, colorB)",
          "s.json: art: unknown key 'distanse'"}) {
        int n = 0;
        for (const std::string& one : w) n += one.find(expected) != std::string::npos;
        EXPECT_EQ(n, 1) << expected;
    }
    EXPECT_EQ(read.scene.art.preset, "color") << "the preset as read";
}

TEST(JsonScene, APathPastItsSegmentCountIsRefusedAsItsAnchorsAreRead) {
    auto path = [](int anchors, const char* rest) {
        std::string text = R"({"paths": [{"anchors": [[0, 0]]}, {"anchors": [)";
        for (int k = 0; k < anchors; ++k) text += k ? ",[1,2]" : "[1,2]";
        return text + "]" + rest + "}]}";
    };
    const ReadScene read(sorvel::readJsonScene, "s.json", path(32767, ""));
    EXPECT_EQ(read.path(1).segments.size(), 32767u) << "exactly 32767 is read";
    // The refusal comes at the 32768th anchor, before the text that follows
    // (here malformed) is parsed.
    EXPECT_NE(
        errorOf(path(32768, ", ]"))
            .find("s.json: paths[1]: 32768 segments, more than a path's 16-bit segment count holds (32767)"),
        std::string::npos);
}

TEST(JsonScene, ADirectoryGivenAsTheSceneIsNamedAsOne) {
    harness::Document document;
    const std::string folder = testing::TempDir();
    try {
        sorvel::readScene(folder, document);
        ADD_FAILURE() << "a directory was read";
    } catch (const sorvel::SceneError& e) {
        EXPECT_NE(std::string(e.what()).find(": a folder, not a scene file"), std::string::npos) << e.what();
    }
}

TEST(JsonScene, ATextPastTheLargestSceneIsRefusedBeforeItIsParsed) {
    const std::string text(sorvel::kMaxSceneBytes + 1, ' ');
    for (const auto reader : {sorvel::readJsonScene, sorvel::readSvgScene}) {
        harness::Document document;
        try {
            reader("big", text, document);
            ADD_FAILURE() << "read";
        } catch (const sorvel::SceneError& e) {
            EXPECT_NE(
                std::string(e.what()).find("big: 67108865 bytes, more than a scene may hold (67108864)"),
                std::string::npos)
                << e.what();
        }
    }
}

// A colour curve: the path itself paints nothing; beside it a stroke a side,
// side A's to the left of travel (y up) and under side B's, and over the
// canvas an unpainted frame that gives the picture its extent.
TEST(JsonScene, AColourCurveIsDrawnAsAStrokeBesideEachOfItsSides) {
    const ReadScene read(sorvel::readJsonScene, "s.json", R"({
        "canvas": {"x": -50, "y": -40, "width": 200, "height": 100},
        "art": {"preset": "color", "resolution": 2},
        "paths": [{"anchors": [[0, 0], [100, 0]], "colorA": "#ff0000", "colorB": [0, 0, 255]},
                  {"anchors": [[0, 30], [100, 30]], "colorB": "white"},
                  {"closed": true, "fill": "#00ff00", "anchors": [[0, 50], [10, 50], [10, 60]]}]})");
    const sorvel::Scene& scene = read.scene;
    EXPECT_TRUE(scene.warnings.empty());
    ASSERT_TRUE(scene.paths[0].colourA && scene.paths[0].colourB);
    EXPECT_EQ(scene.paths[0].colourA->red, 255);
    EXPECT_EQ(scene.paths[0].colourB->blue, 255);
    EXPECT_TRUE(scene.paths[0].paints) << "the path pipeline still takes the curve";
    EXPECT_EQ(read.path(0).style.fill.kind, harness::PaintKind::none);
    // The filled path, then the strokes: two for the first curve, one for the
    // second (side B only), then the frame.
    ASSERT_EQ(scene.artwork.size(), 5u);
    EXPECT_EQ(scene.artwork[0], scene.paths[2].art);
    const harness::PathArt& a = *read.document.pathArt(scene.artwork[1]);
    const harness::PathArt& b = *read.document.pathArt(scene.artwork[2]);
    EXPECT_EQ(a.style.stroke.colour.red, 255);
    EXPECT_EQ(b.style.stroke.colour.blue, 255);
    // 1.5 pixels at 2 pixels a point: side B's stroke 0.75 wide, below the
    // path by half that; side A's a quarter wider, above it, reaching over the path.
    EXPECT_DOUBLE_EQ(b.style.strokeStyle.width, 0.75);
    EXPECT_DOUBLE_EQ(a.style.strokeStyle.width, 0.9375);
    EXPECT_FLOAT_EQ(b.segments.front().anchor.y, -0.375f);
    EXPECT_FLOAT_EQ(a.segments.front().anchor.y, 0.28125f);
    EXPECT_FLOAT_EQ(a.segments.back().anchor.x, 100.0f);
    const harness::PathArt& second = *read.document.pathArt(scene.artwork[3]);
    EXPECT_EQ(second.style.stroke.colour.green, 255);
    const harness::PathArt& frame = *read.document.pathArt(scene.artwork[4]);
    EXPECT_EQ(frame.style.fill.kind, harness::PaintKind::none);
    EXPECT_EQ(frame.style.stroke.kind, harness::PaintKind::none);
    EXPECT_EQ(frame.segments[0].anchor.x, -50.0f);
    EXPECT_EQ(frame.segments[2].anchor.y, 60.0f);
}
