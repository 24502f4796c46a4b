#include "Scenes.h"

#include "client/PathBuilders.h"

#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
}

std::vector<ArtHandle> crossingCurves(harness::Document& document, float side) {
    const float inner = side - 2 * 1.2f * 24;
    std::vector<ArtHandle> paths;
    for (int k = 0; k < 6; ++k) {
        std::vector<PathPoint> points;
        for (int j = 0; j <= 8; ++j) {
            const float t = j / 8.0f;
            const float wave = 0.5f + 0.4f * static_cast<float>(std::sin(2 * kPi * (t * 1.5 + k / 6.0)));
            points.push_back(k % 2 ? PathPoint{t * inner, wave * inner} : PathPoint{wave * inner, t * inner});
        }
        paths.push_back(harness::addSmoothPath(document, points));
    }
    return paths;
}

PathProfiles crossingCurvesProfiles() {
    PathProfiles profiles{};
    profiles.falloffA.constant = 8;
    profiles.falloffB.constant = 24;
    profiles.pathValue.constant = 1;
    profiles.spreadPathValue = 1;
    return profiles;
}

std::vector<ArtHandle> filledShapes(harness::Document& document, float side) {
    const float r = (side - 4) / 2;
    std::vector<PathPoint> ellipse, star;
    for (int k = 0; k < 16; ++k) {
        const double a = k * kPi / 8;
        ellipse.push_back(
            {r + r * static_cast<float>(std::cos(a)), r + 0.7f * r * static_cast<float>(std::sin(a))});
    }
    for (int k = 0; k < 10; ++k) {
        const double a = kPi / 2 + k * kPi / 5;
        const float radius = (k % 2 ? 0.2f : 0.5f) * r;
        star.push_back(
            {r + radius * static_cast<float>(std::cos(a)), r + radius * static_cast<float>(std::sin(a))});
    }
    return {harness::addSmoothPath(document, ellipse, true, {255, 255, 255}),
            harness::addPolyline(document, star, true, {0, 0, 0})};
}
