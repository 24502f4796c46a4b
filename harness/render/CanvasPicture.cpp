#include "render/CanvasPicture.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace harness {

Picture canvasPicture(const Document& document, ArtHandle art, const PixelFrame& frame) {
    Picture picture;
    const RasterArt* raster = document.rasterArt(art);
    if (!raster || raster->planes.empty() || raster->width() <= 0 || raster->height() <= 0 ||
        frame.width <= 0 || frame.height <= 0 || !(frame.scale > 0)) {
        return picture;
    }
    // Document point = M (column, -row) + t; its inverse, in double precision.
    const ArtMatrix& m = raster->matrix;
    const double det = double{m.a} * m.d - double{m.b} * m.c;
    if (!(std::fabs(det) > 0) || !std::isfinite(det)) return picture;
    const double ia = m.d / det, ib = -m.b / det, ic = -m.c / det, id = m.a / det;

    const int32_t planes = static_cast<int32_t>(raster->planes.size());
    picture.width = frame.width;
    picture.height = frame.height;
    picture.channels = planes + 1;
    picture.bytes.assign(static_cast<std::size_t>(frame.width) * frame.height * picture.channels, 0);
    const int32_t left = raster->info.left, top = raster->info.top;
    const int32_t width = raster->width(), height = raster->height();
    // ownX = ia x + ic y and ownY = ib x + id y, each product taken once for
    // its column or its row: the same roundings as per pixel.
    std::vector<double> columnX(static_cast<std::size_t>(frame.width)), columnY(columnX.size());
    for (int32_t column = 0; column < frame.width; ++column) {
        const double x = frame.left + (column + 0.5) / frame.scale - m.tx;
        columnX[static_cast<std::size_t>(column)] = ia * x;
        columnY[static_cast<std::size_t>(column)] = ib * x;
    }
    std::vector<const uint8_t*> plane;
    for (const auto& bytes : raster->planes) plane.push_back(bytes.data());
    // A raster neither turned nor sheared (ib = ic = 0, every x finite): a
    // pixel's column follows from its picture column alone and its row from
    // its row, on each row whose y is finite (the zero added changes no
    // floor), so each is found once.
    bool upright = ib == 0 && ic == 0;
    for (double product : columnY) upright = upright && product == 0.0;
    std::vector<int32_t> columnOf;
    if (upright) {
        columnOf.resize(columnX.size());
        for (std::size_t column = 0; column < columnX.size(); ++column) {
            const double c = std::floor(columnX[column]) - left;
            columnOf[column] = c >= 0 && c < width ? static_cast<int32_t>(c) : -1;
        }
    }
    std::size_t byte = 0;
    for (int32_t row = 0; row < frame.height; ++row) {
        const double y = frame.top - (row + 0.5) / frame.scale - m.ty;
        const double rowX = ic * y, rowY = id * y;
        if (upright && rowX == 0.0) {
            const double r = std::floor(-rowY) - top;
            if (!(r >= 0 && r < height)) {
                byte += static_cast<std::size_t>(frame.width) * picture.channels;
                continue;
            }
            const std::size_t first = static_cast<std::size_t>(r) * width;
            for (int32_t column = 0; column < frame.width; ++column, byte += picture.channels) {
                const int32_t c = columnOf[static_cast<std::size_t>(column)];
                if (c < 0) continue;
                for (int32_t p = 0; p < planes; ++p) picture.bytes[byte + p] = plane[p][first + c];
                picture.bytes[byte + planes] = 255;
            }
            continue;
        }
        for (int32_t column = 0; column < frame.width; ++column, byte += picture.channels) {
            const double ownX = columnX[static_cast<std::size_t>(column)] + rowX;
            const double ownY = columnY[static_cast<std::size_t>(column)] + rowY;
            // Pixel (c, r) covers own x from c to c + 1 and own y from -r - 1 to -r.
            const double c = std::floor(ownX) - left;
            const double r = std::floor(-ownY) - top;
            if (!(c >= 0 && c < width && r >= 0 && r < height)) continue;
            const std::size_t pixel = static_cast<std::size_t>(r) * width + static_cast<std::size_t>(c);
            for (int32_t p = 0; p < planes; ++p) picture.bytes[byte + p] = plane[p][pixel];
            picture.bytes[byte + planes] = 255;
        }
    }
    return picture;
}

}  // namespace harness
