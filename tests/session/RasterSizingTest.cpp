// The session sizes its refusals and its exact --width pictures by the
// module's own rules: the raster the module makes is the one predicted, for
// both pipelines, at every size and resolution asked for.
#include "Session.h"

#include "loader/ModuleLoader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Edges off the whole units, falloffs that are no whole multiple of 1/1.2, a
// curve whose bounds lie between its anchors', and a profile.
const char* const kScenes[] = {
    R"({"falloffA": 7.3, "falloffB": 3.1, "value": 1.0,
        "paths": [{"fill": "#000", "anchors": [[10.25, 5.5], [90.6, 17.1], [51.3, 70.45]], "closed": true}],
        "art": {"distance": 3}})",
    R"({"falloffA": 11, "falloffB": 11, "value": 1.0,
        "paths": [{"fill": "#204060", "smooth": true,
                   "anchors": [[-20.4, -3.3], [14.9, 41.7], [60.1, 2.2]]}]})",
    R"({"falloffA": 4, "falloffB": 4, "value": 1.0,
        "paths": [{"fill": "#808080", "anchors": [[0.1, 0.1], [33.3, 0.1], [33.3, 21.7]],
                   "falloffB": [2, [1, 9.7, 3], 5.5]}]})",
};

struct Size {
    std::optional<double> resolution;
    std::optional<int32_t> width, height;
};

const Size kSizes[] = {
    {}, {0.37, {}, {}}, {1.7, {}, {}}, {3.0, {}, {}}, {{}, 101, {}}, {{}, {}, 64}, {{}, 250, 80},
};

sorvel::PictureSize pictureSize(const Size& s) { return {s.resolution, s.width, s.height}; }

std::string describe(int scene, const Size& s, const char* pipeline) {
    return std::string(pipeline) + " scene " + std::to_string(scene) + " resolution " +
           (s.resolution ? std::to_string(*s.resolution) : "-") + " width " +
           (s.width ? std::to_string(*s.width) : "-") + " height " +
           (s.height ? std::to_string(*s.height) : "-");
}

}  // namespace

TEST(RasterSizing, TheModulesRastersAreTheOnesTheSessionPredicts) {
    const std::string module = harness::executableFolder() + "Sorvel.ztp";
    for (int k = 0; k < static_cast<int>(std::size(kScenes)); ++k) {
        for (const Size& size : kSizes) {
            for (const bool art : {false, true}) {
                for (const bool pad : {false, true}) {
                    if (!art && pad) continue;  // the path pipeline reads no flags
                    sorvel::Session session(module);
                    const sorvel::Scene scene =
                        sorvel::readJsonScene("s.json", kScenes[k], session.host().document());
                    sorvel::CallOutcome outcome;
                    if (art) {
                        sorvel::ArtRequest request;
                        request.size = pictureSize(size);
                        request.flags.replacement = pad ? kSorvelPadBounds : 0;
                        outcome = session.diffuseArt(scene, request);
                    } else {
                        sorvel::PathRequest request;
                        request.size = pictureSize(size);
                        outcome = session.diffusePaths(scene, request);
                    }
                    const std::string what = describe(k, size, art ? (pad ? "art, padded" : "art") : "paths");
                    ASSERT_EQ(outcome.code, 0) << what;
                    EXPECT_GT(outcome.predictedWidth, 0) << what;
                    EXPECT_EQ(outcome.width, outcome.predictedWidth) << what;
                    EXPECT_EQ(outcome.height, outcome.predictedHeight) << what;
                    // A size in pixels is met exactly, the aspect kept inside both.
                    const int32_t fitsWidth = size.width.value_or(outcome.width);
                    const int32_t fitsHeight = size.height.value_or(outcome.height);
                    EXPECT_LE(outcome.width, fitsWidth) << what;
                    EXPECT_LE(outcome.height, fitsHeight) << what;
                    EXPECT_TRUE(outcome.width == fitsWidth || outcome.height == fitsHeight) << what;
                }
            }
        }
    }
}
