// JSON scenes: what each form of an anchor, a quantity and a flag reads as,
// and the place and expectation named for each kind of mistake.
#include "ReadScene.h"

#include <gtest/gtest.h>

#include <string>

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
    EXPECT_EQ(scene.art.flags, uint16_t{kSorvelInvertMask | kSorvelThreePlanes});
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
        {R"({"paths": [], "art": {"flags": ["kSorvelBogus"]}})",
         "art.flags[0]: unknown flag 'kSorvelBogus'; expected one of kSorvelInvertMask"},
        {R"({"paths": [], "art": {"preset": "sharp"}})", "art.preset: expected feather, color or falloff"},
        {R"({"paths": [], "iterations": 40000})", "iterations: expected an integer from -32768 to 32767"},
        {"[1, 2]", "the top level: expected an object"},
    };
    for (const Case& c : cases) {
        EXPECT_NE(errorOf(c.text).find(c.message), std::string::npos)
            << c.text << "\n  gave: " << errorOf(c.text);
    }
}
