// Golden pictures of path diffusion: whole scenes through the module,
// compared byte for byte on every platform (GoldenPicture.h).
#include "GoldenPicture.h"
#include "PathClientFixture.h"

#include <gtest/gtest.h>

#include <vector>

class GoldenPicturesTest : public PathClientTest {
protected:
    std::vector<AnchorValues> pathValues;

    void expectGolden(const std::string& name, const std::vector<ArtHandle>& paths) {
        diffuseOk(paths);
        expectGoldenPicture(host.document(), lastResult, name);
    }
};

TEST_F(GoldenPicturesTest, AnOpenCurveWithAValueThatChangesAlongIt) {
    setConstants(20, 20, 1.0f);
    profiles.spreadPathValue = 1;
    pathValues = {{0.3f, 0.3f, 0.2f}, {0.8f, 1.0f, 1.0f}, {0.6f, 0.5f, 0.5f}, {0.9f, 0.9f, 0.9f}};
    useProfile(profiles.pathValue, profiles.pathValueIsProfile, pathValues);
    expectGolden("open-curve", {addCurve({{0, 0}, {60, 50}, {120, -30}, {180, 20}})});
}

TEST_F(GoldenPicturesTest, AClosedShapeWithDifferentFalloffsOnItsTwoSides) {
    setConstants(12, 48, 1.0f);
    profiles.spreadPathValue = 1;
    expectGolden("closed-shape", {addCurve({{0, -80}, {80, 0}, {0, 80}, {-80, 0}}, true)});
}

TEST_F(GoldenPicturesTest, SeveralCrossingPaths) {
    setConstants(10, 30, 1.0f);
    profiles.spreadPathValue = 1;
    expectGolden("crossing-paths", {addLine(0, 0, 200, 160), addLine(0, 160, 200, 0),
                                    addCurve({{0, 80}, {70, 130}, {130, 30}, {200, 80}})});
}
