// Raster arts as pictures: oriented the way the document shows them, written
// to PNG files and read back, so that a person can look at what the module
// made and a test can compare it byte for byte with a kept picture.
#pragma once

#include "document/Document.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace harness {

// Pixels top row first, each pixel's channels together: 1 channel is gray,
// 3 are red, green, blue. An empty picture has width 0.
struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    int32_t channels = 0;
    std::vector<uint8_t> bytes;
};

// The raster art as the document shows it, y up: the picture's top row is
// the one at the highest document y, its left column the one at the lowest
// x. The raster's rows and columns are turned by its matrix
// (document/ArtMatrixMath.h): flipped by negative scales, swapped by a
// quarter turn. A matrix that would need resampling (a shear, a turn other
// than by quarters, a zero scale), an art that is not a raster, or a raster
// with no pixels gives an empty picture. The pixel size is kept: one
// picture pixel per raster pixel, whatever the matrix's scale.
Picture orientedPixels(const Document& document, ArtHandle raster);

// Writes orientedPixels to a PNG file (gray for one plane, RGB for three);
// false when there is no picture or the file cannot be written.
bool exportPng(const Document& document, ArtHandle raster, const std::string& path);
bool writePng(const Picture& picture, const std::string& path);

// The PNG file's bytes of a picture of 1 to 4 channels (gray, gray and
// alpha, RGB, RGBA), made in memory; empty when there is no picture.
std::vector<uint8_t> encodePng(const Picture& picture);
// Writes `bytes` to a new file at `path`, checking the open, every write and
// the close: "" when all of them succeeded, otherwise what failed and the
// system's reason ("cannot create the file: No such file or directory"). A
// regular file left half written is removed.
std::string writeFileBytes(const std::vector<uint8_t>& bytes, const std::string& path);
// The same on a stream already open (standard output): written and flushed.
std::string writeStreamBytes(const std::vector<uint8_t>& bytes, std::FILE* stream);

// A PNG file's pixels as stored (gray, gray with alpha, RGB or RGBA); an
// empty picture when the file cannot be read.
Picture loadPng(const std::string& path);

}  // namespace harness
