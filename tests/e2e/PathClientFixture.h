// A client plug-in's view of path diffusion: the built module file started
// through the harness, "ZT Sorvel Suite" 1 acquired from the host, paths made
// in the harness's document, and the raster art of a call read back.
#pragma once

#include "Host.h"
#include "client/PathBuilders.h"
#include "client/SorvelClient.h"
#include "document/Document.h"
#include "loader/ModuleLoader.h"

#include <sorvel/SorvelSuite.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// A raster art's one plane as the document holds it: row 0 first, and where
// the document places it.
struct Raster {
    int32_t width = 0;
    int32_t height = 0;
    ArtMatrix matrix{};
    std::vector<uint8_t> pixels;

    const uint8_t* row(int32_t r) const { return pixels.data() + static_cast<size_t>(r) * width; }
    // The pixel of the grid cell centred at document point (x, y), for a grid
    // whose rectangle has integral sides: the raster then starts where the
    // grid does, at the matrix's translation.
    uint8_t at(int32_t x, int32_t y) const {
        const int32_t column = x - static_cast<int32_t>(matrix.tx);
        const int32_t r = y - static_cast<int32_t>(matrix.ty);
        return pixels.at(static_cast<size_t>(r) * width + static_cast<size_t>(column));
    }
};

class PathClientTest : public ::testing::Test {
protected:
    harness::Host host;
    harness::SorvelClient client{host, harness::executableFolder() + "Sorvel.ztp"};
    SorvelParams params{};
    PathProfiles profiles{};
    ArtHandle lastResult = nullptr;

    void SetUp() override { ASSERT_EQ(client.suite().setFalloffDefaults(&params, 1.0f), 0); }

    void TearDown() override { EXPECT_EQ(host.leakReport(), "") << "blocks left live"; }

    static ArtHandle sentinel() { return reinterpret_cast<ArtHandle>(uintptr_t{0x5EE}); }

    ArtHandle addLine(float x0, float y0, float x1, float y1) {
        return harness::addPolyline(host.document(), {{x0, y0}, {x1, y1}});
    }
    ArtHandle addCurve(const std::vector<PathPoint>& points, bool closed = false) {
        return harness::addSmoothPath(host.document(), points, closed);
    }

    void setConstants(float a, float b, float value) {
        profiles.falloffAIsProfile = profiles.falloffBIsProfile = profiles.pathValueIsProfile = 0;
        profiles.falloffA.profile = profiles.falloffB.profile = profiles.pathValue.profile = nullptr;
        profiles.falloffA.constant = a;
        profiles.falloffB.constant = b;
        profiles.pathValue.constant = value;
    }
    void useProfile(ProfileQuantity& quantity, int32_t& isProfile, std::vector<AnchorValues>& entries) {
        quantity.profile = entries.data();
        isProfile = 1;
        profiles.anchorCount = static_cast<int16_t>(entries.size());
    }

    ResultCode diffuse(const std::vector<ArtHandle>& paths, int32_t count, ArtHandle* result) {
        return client.suite().diffusePaths(paths.data(), count, &params, &profiles, nullptr, nullptr, result);
    }

    // One successful call, its raster read back.
    Raster diffuseOk(const std::vector<ArtHandle>& paths) {
        lastResult = nullptr;
        EXPECT_EQ(diffuse(paths, static_cast<int32_t>(paths.size()), &lastResult), 0);
        Raster art;
        const harness::RasterArt* raster = host.document().rasterArt(lastResult);
        EXPECT_NE(raster, nullptr);
        if (!raster) return art;
        art.width = raster->width();
        art.height = raster->height();
        art.matrix = raster->matrix;
        EXPECT_EQ(raster->planes.size(), 1u);
        if (!raster->planes.empty()) art.pixels = raster->planes[0];
        return art;
    }

    // Turned over and moved: row r at y = bottom + r, column c at x = left + c.
    static void expectPlacedAt(const Raster& art, float left, float bottom) {
        EXPECT_EQ(art.matrix.a, 1.0f);
        EXPECT_EQ(art.matrix.b, 0.0f);
        EXPECT_EQ(art.matrix.c, 0.0f);
        EXPECT_EQ(art.matrix.d, -1.0f);
        EXPECT_EQ(art.matrix.tx, left);
        EXPECT_EQ(art.matrix.ty, bottom);
    }

    std::size_t labelCount(const std::string& label) const {
        std::size_t n = 0;
        for (const std::string& l : host.allocationLabels()) n += l == label;
        return n;
    }
};
