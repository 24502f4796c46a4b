// A client plug-in's view of art diffusion: filled shapes in the harness's
// document, the module's suite asked to diffuse them, the raster art it
// returns read back plane by plane.
#pragma once

#include "Host.h"
#include "client/PathBuilders.h"
#include "client/SorvelClient.h"
#include "document/Document.h"
#include "loader/ModuleLoader.h"

#include <sorvel/SorvelSuite.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

class ArtClientTest : public ::testing::Test {
protected:
    harness::Host host;
    harness::SorvelClient client{host, harness::executableFolder() + "Sorvel.ztp"};
    SorvelParams params{};
    ArtHandle lastResult = nullptr;

    void TearDown() override {
        EXPECT_EQ(host.leakReport(), "") << "blocks left live";
        EXPECT_EQ(host.document().artSetCount(), 0u) << "art sets left";
    }

    static ArtHandle sentinel() { return reinterpret_cast<ArtHandle>(uintptr_t{0x5EE}); }

    ArtHandle addEllipse(float cx, float cy, float rx, float ry, harness::Rgb fill) {
        return harness::addEllipse(host.document(), {cx, cy}, rx, ry, fill);
    }
    ArtHandle addStar(float cx, float cy, float outer, float inner, harness::Rgb fill) {
        return harness::addStar(host.document(), {cx, cy}, outer, inner, 5, fill);
    }
    // The small scene of these tests: an ellipse and a star beside it.
    std::vector<ArtHandle> scene() {
        return {addEllipse(0, 0, 40, 25, {200, 60, 30}), addStar(75, 0, 26, 11, {40, 90, 220})};
    }

    ResultCode diffuse(const std::vector<ArtHandle>& arts, ArtHandle* result) {
        return client.suite().diffuseArt(arts.data(), static_cast<int32_t>(arts.size()), &params, 0, nullptr,
                                         result);
    }
    // One successful call; its raster.
    const harness::RasterArt& diffuseOk(const std::vector<ArtHandle>& arts) {
        lastResult = nullptr;
        EXPECT_EQ(diffuse(arts, &lastResult), 0);
        const harness::RasterArt* raster = host.document().rasterArt(lastResult);
        EXPECT_NE(raster, nullptr);
        static const harness::RasterArt none{};
        return raster ? *raster : none;
    }
};

// The byte of plane `plane` at (column, row) of a raster, row 0 at the top.
inline uint8_t pixelAt(const harness::RasterArt& raster, int plane, int32_t column, int32_t row) {
    return raster.planes.at(static_cast<size_t>(plane))
        .at(static_cast<size_t>(row) * raster.width() + static_cast<size_t>(column));
}
