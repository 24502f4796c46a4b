// Golden pictures: a raster art, as the document shows it, compared byte for
// byte with the picture kept in tests/golden/ (copied beside the test
// executable). To make them anew, after a change meant to alter them, run the
// tests with SORVEL_WRITE_GOLDEN set to the folder to write into, and look at
// every picture before it replaces the kept one.
#pragma once

#include "document/Document.h"
#include "loader/ModuleLoader.h"
#include "render/PngExport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

inline void expectGoldenPicture(const harness::Document& document, ArtHandle raster,
                                const std::string& name) {
    ASSERT_NE(raster, nullptr) << name;
    if (const char* folder = std::getenv("SORVEL_WRITE_GOLDEN")) {
        ASSERT_TRUE(harness::exportPng(document, raster, std::string(folder) + "/" + name + ".png")) << name;
    }
    const harness::Picture picture = harness::orientedPixels(document, raster);
    const harness::Picture golden = harness::loadPng(harness::executableFolder() + "golden/" + name + ".png");
    ASSERT_GT(golden.width, 0) << name << ": no golden picture";
    EXPECT_EQ(picture.width, golden.width) << name;
    EXPECT_EQ(picture.height, golden.height) << name;
    EXPECT_EQ(picture.channels, golden.channels) << name;
    EXPECT_TRUE(picture.bytes == golden.bytes) << name << ": the pixels differ from the golden picture";
}
