// Styled artwork for the rasterizer's and the document's tests: paths with
// any paint, compound paths and groups, and probes of a rendering by the
// document point a pixel covers.
#pragma once

#include "ArtSetFixture.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

class ArtworkTest : public ArtSetTest {
protected:
    const ZTArtSuite& art = harness::artSuiteTable;
    const ZTPathSuite& paths = harness::pathSuiteTable;
    const ZTRasterSuite& rasters = harness::rasterSuiteTable;

    static std::vector<PathSegment> corners(const std::vector<PathPoint>& points) {
        std::vector<PathSegment> segments;
        for (const PathPoint& point : points) segments.push_back(harness::cornerAnchor(point));
        return segments;
    }
    // A rectangle, counterclockwise, or clockwise when `clockwise` is set.
    static std::vector<PathPoint> rectangle(float left, float bottom, float right, float top,
                                            bool clockwise = false) {
        if (clockwise) return {{left, bottom}, {left, top}, {right, top}, {right, bottom}};
        return {{left, bottom}, {right, bottom}, {right, top}, {left, top}};
    }
    ArtHandle addShape(const std::vector<PathPoint>& points, bool closed, const harness::ArtStyle& style) {
        return document.addPath(corners(points), closed, style);
    }
    // A circle of four cubic arcs with the given style.
    ArtHandle addCircle(PathPoint centre, float radius, const harness::ArtStyle& style) {
        const ArtHandle made = harness::addEllipse(document, centre, radius, radius, {});
        std::vector<PathSegment> segments = document.pathArt(made)->segments;
        document.removeArt(made);
        return document.addPath(std::move(segments), true, style);
    }
    static harness::ArtStyle filled(harness::Rgb colour, double opacity = 1) {
        harness::ArtStyle style;
        style.fill = harness::Paint::solidColour(colour, opacity);
        return style;
    }
    static harness::ArtStyle stroked(harness::Rgb colour, double width) {
        harness::ArtStyle style;
        style.stroke = harness::Paint::solidColour(colour);
        style.strokeStyle.width = width;
        return style;
    }
    static harness::Paint gradientPaint(const harness::Gradient& gradient) {
        harness::Paint paint;
        paint.kind = harness::PaintKind::gradient;
        paint.gradient = gradient;
        return paint;
    }
    ArtHandle addGroup(std::vector<ArtHandle> children, double opacity = 1, ArtHandle clip = nullptr,
                       ArtHandle mask = nullptr) {
        harness::GroupArt group;
        group.children = std::move(children);
        group.opacity = opacity;
        group.clip = clip;
        group.mask = mask;
        return document.addGroup(group);
    }
};

// The byte of `plane` at the pixel that covers the document point (x, y) of
// a raster rendered at `scale` pixels per unit inside bounds whose top left
// is (left, top).
inline int probe(const harness::RasterArt& raster, int plane, float x, float y, float scale = 1,
                 float left = 0, float top = 0) {
    const int32_t column = static_cast<int32_t>(std::floor((x - left) * scale));
    const int32_t row = static_cast<int32_t>(std::floor((top - y) * scale));
    return pixelAt(raster, plane, column, row);
}
