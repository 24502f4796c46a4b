#include "render/PngExport.h"

#include "render/PngDeflate.h"
#include "render/PngRows.h"

#include <stb/stb_image.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

namespace harness {

namespace {

// Which raster pixel each picture pixel shows, for the matrices that only
// flip or swap rows and columns.
struct Orientation {
    bool swapped;      // picture columns follow raster rows
    bool flipColumns;  // the picture's first column is the last one it follows
    bool flipRows;
};

bool orientationOf(const ArtMatrix& m, Orientation& orientation) {
    // A step to the next column moves the document point by (a, b), a step to
    // the next row by (-c, -d) (row r stands at own y = -r).
    if (m.b == 0 && m.c == 0 && m.a != 0 && m.d != 0) {
        orientation = {false, m.a<0, -m.d> 0};
        return true;
    }
    if (m.a == 0 && m.d == 0 && m.b != 0 && m.c != 0) {
        // Rows run along x (by -c), columns along y (by b).
        orientation = {true, -m.c<0, m.b> 0};
        return true;
    }
    return false;
}

}  // namespace

Picture orientedPixels(const Document& document, ArtHandle art) {
    Picture picture;
    const RasterArt* raster = document.rasterArt(art);
    Orientation turn{};
    if (!raster || raster->planes.empty() || !orientationOf(raster->matrix, turn)) return picture;
    const int32_t width = raster->width();
    const int32_t height = raster->height();
    picture.width = turn.swapped ? height : width;
    picture.height = turn.swapped ? width : height;
    picture.channels = static_cast<int32_t>(raster->planes.size());
    picture.bytes.resize(static_cast<std::size_t>(width) * height * picture.channels);
    std::size_t byte = 0;
    for (int32_t y = 0; y < picture.height; ++y) {
        const int32_t along = turn.flipRows ? picture.height - 1 - y : y;
        for (int32_t x = 0; x < picture.width; ++x) {
            const int32_t across = turn.flipColumns ? picture.width - 1 - x : x;
            const int32_t row = turn.swapped ? across : along;
            const int32_t column = turn.swapped ? along : across;
            const std::size_t pixel = static_cast<std::size_t>(row) * width + column;
            for (const auto& plane : raster->planes) picture.bytes[byte++] = plane[pixel];
        }
    }
    return picture;
}

std::vector<uint8_t> encodePng(const Picture& picture) {
    std::vector<uint8_t> file;
    if (picture.width <= 0 || picture.height <= 0 || picture.channels < 1 || picture.channels > 4 ||
        picture.bytes.size() != std::size_t(picture.width) * picture.height * picture.channels) {
        return file;
    }
    // The file stb's writer makes, at its compression level 8: its filtered
    // rows, its stream (deflatePngData) and its chunks.
    const int rowBytes = picture.width * picture.channels;
    std::vector<unsigned char> rows =
        filteredPngRows(picture.bytes.data(), picture.height, rowBytes, picture.channels);
    int streamLength = 0;
    unsigned char* stream = deflatePngData(rows.data(), static_cast<int>(rows.size()), &streamLength, 8);
    if (!stream) return file;
    auto add32 = [&](uint32_t v) {
        for (int shift : {24, 16, 8, 0}) file.push_back(static_cast<uint8_t>(v >> shift));
    };
    // A chunk: its length, its tag and data, and the CRC of those two.
    auto chunk = [&](const char* tag, const unsigned char* data, std::size_t length) {
        add32(static_cast<uint32_t>(length));
        const std::size_t start = file.size();
        file.insert(file.end(), tag, tag + 4);
        file.insert(file.end(), data, data + length);
        add32(pngCrc(file.data() + start, length + 4));
    };
    static constexpr unsigned char kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    static constexpr unsigned char kColourType[5] = {0, 0, 4, 2, 6};  // by channels
    const auto width = static_cast<uint32_t>(picture.width), height = static_cast<uint32_t>(picture.height);
    const unsigned char header[13] = {static_cast<unsigned char>(width >> 24),
                                      static_cast<unsigned char>(width >> 16),
                                      static_cast<unsigned char>(width >> 8),
                                      static_cast<unsigned char>(width),
                                      static_cast<unsigned char>(height >> 24),
                                      static_cast<unsigned char>(height >> 16),
                                      static_cast<unsigned char>(height >> 8),
                                      static_cast<unsigned char>(height),
                                      8,
                                      kColourType[picture.channels],
                                      0,
                                      0,
                                      0};
    try {
        file.reserve(8 + 25 + 12 + static_cast<std::size_t>(streamLength) + 12);
        file.insert(file.end(), kSignature, kSignature + 8);
        chunk("IHDR", header, sizeof header);
        chunk("IDAT", stream, static_cast<std::size_t>(streamLength));
        chunk("IEND", nullptr, 0);
    } catch (...) {
        std::free(stream);
        throw;
    }
    std::free(stream);
    return file;
}

std::string writeStreamBytes(const std::vector<uint8_t>& bytes, std::FILE* stream) {
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size() || std::fflush(stream) != 0) {
        return std::string("cannot write: ") + std::strerror(errno ? errno : EIO);
    }
    return "";
}

std::string writeFileBytes(const std::vector<uint8_t>& bytes, const std::string& path) {
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return std::string("cannot create the file: ") + std::strerror(errno);
    std::string failed;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fflush(file) != 0) {
        failed = std::string("cannot write: ") + std::strerror(errno ? errno : EIO);
    }
    // The close is where a full disk or a network file system may first say so.
    errno = 0;
    if (std::fclose(file) != 0 && failed.empty()) {
        failed = std::string("cannot close the file: ") + std::strerror(errno ? errno : EIO);
    }
    // Only a regular file is removed: the path may name a device.
    struct stat status {};
    if (!failed.empty() && stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
        std::remove(path.c_str());
    }
    return failed;
}

bool writePng(const Picture& picture, const std::string& path) {
    const std::vector<uint8_t> file = encodePng(picture);
    return !file.empty() && writeFileBytes(file, path).empty();
}

bool exportPng(const Document& document, ArtHandle raster, const std::string& path) {
    return writePng(orientedPixels(document, raster), path);
}

Picture loadPng(const std::string& path) {
    Picture picture;
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 0);
    if (!pixels) return picture;
    picture.width = width;
    picture.height = height;
    picture.channels = channels;
    picture.bytes.assign(pixels, pixels + static_cast<std::size_t>(width) * height * channels);
    stbi_image_free(pixels);
    return picture;
}

}  // namespace harness
