// Pattern paints: a tile of artwork repeated without gaps under the
// pattern's transform, at the paint's opacity, for fills and strokes, and a
// tile that paints with itself drawn to a bounded depth.
#include "ArtworkFixture.h"

#include "render/Rasterizer.h"

namespace {

constexpr harness::Rgb kRed{255, 0, 0};

}  // namespace

class PatternTest : public ArtworkTest {
protected:
    // A 10 × 10 tile from (0, 0) with a red square over its bottom left quarter.
    harness::Paint quarterPattern(const harness::Affine& transform = {}, double opacity = 1) {
        harness::Paint paint;
        paint.kind = harness::PaintKind::pattern;
        // Only 5 × 5 of the 10 × 10 period carries paint, so a point is red when both its
        // coordinates, taken back through the transform and modulo 10, are below 5. The rest of
        // the tile lets the background through.
        paint.pattern.tile = addGroup({addShape(rectangle(0, 0, 5, 5), true, filled(kRed))});
        paint.pattern.width = 10;
        paint.pattern.height = 10;
        paint.pattern.transform = transform;
        paint.opacity = opacity;
        return paint;
    }
    const harness::RasterArt& renderFilled(const harness::Paint& paint) {
        harness::ArtStyle style;
        style.fill = paint;
        return *render({addShape(rectangle(0, 0, 40, 20), true, style)}, {0, 20, 40, 0}, kThreePlanes, 72,
                       kOverWhite);
    }
};

TEST_F(PatternTest, ATileRepeatsOverTheShapeUnderItsTransform) {
    struct Case {
        const char* reason;
        harness::Affine transform;
        // A probe is checked by taking it back through the transform. At twice the size (7, 7)
        // becomes (3.5, 3.5), red, and (12, 2) becomes (6, 1), empty. Moved by 5, (2, 2) becomes
        // (-3, -3), which repeats as (7, 7), empty, so tiles must run to negative coordinates too.
        PathPoint red[2], white[2];
    } cases[] = {
        {"as drawn", {}, {{2, 2}, {32, 12}}, {{7, 7}, {17, 2}}},
        {"twice the size", {2, 0, 0, 2, 0, 0}, {{7, 7}, {22, 2}}, {{12, 2}, {2, 12}}},
        {"moved by half a tile", {1, 0, 0, 1, 5, 5}, {{7, 7}, {17, 17}}, {{2, 2}, {12, 2}}},
    };
    for (const Case& c : cases) {
        const harness::RasterArt& raster = renderFilled(quarterPattern(c.transform));
        for (const PathPoint& p : c.red) {
            // Red and white are both 255 in the red plane, so the green plane tells them apart;
            // the red plane only rules out a dark pixel.
            EXPECT_EQ(probe(raster, 1, p.x, p.y, 1, 0, 20), 0) << c.reason << " at " << p.x << ", " << p.y;
            EXPECT_EQ(probe(raster, 0, p.x, p.y, 1, 0, 20), 255) << c.reason;
        }
        for (const PathPoint& p : c.white) {
            EXPECT_EQ(probe(raster, 1, p.x, p.y, 1, 0, 20), 255) << c.reason << " at " << p.x << ", " << p.y;
        }
    }
}

TEST_F(PatternTest, APatternIsPaintedAtItsPaintsOpacity) {
    const harness::RasterArt& raster = renderFilled(quarterPattern({}, 0.5));
    EXPECT_EQ(probe(raster, 0, 2, 2, 1, 0, 20), 255);
    EXPECT_EQ(probe(raster, 1, 2, 2, 1, 0, 20), 127) << "red at half over white";
}

TEST_F(PatternTest, AStrokeTakesAPatternToo) {
    harness::ArtStyle style;
    style.stroke = quarterPattern();
    // The stroke reaches 2 to each side of the outline. The last probe, (22.5, 12.5), falls on
    // (2.5, 2.5) of its tile and would be red if the pattern also filled the shape.
    style.strokeStyle.width = 4;
    const harness::RasterArt& raster = *render({addShape(rectangle(2, 2, 38, 18), true, style)},
                                               {0, 20, 40, 0}, kThreePlanes, 72, kOverWhite);
    EXPECT_EQ(probe(raster, 1, 2.5f, 2.5f, 1, 0, 20), 0) << "on the stroke, in a red quarter";
    EXPECT_EQ(probe(raster, 1, 7.5f, 2.5f, 1, 0, 20), 255) << "on the stroke, in an empty quarter";
    EXPECT_EQ(probe(raster, 1, 22.5f, 12.5f, 1, 0, 20), 255) << "inside: no fill";
}

TEST_F(PatternTest, ATileThatPaintsWithItselfIsDrawnToABoundedDepth) {
    // The tile's square is painted with the very pattern it is the tile of.
    harness::ArtStyle style;
    style.fill.kind = harness::PaintKind::pattern;
    const ArtHandle square = addShape(rectangle(0, 0, 5, 5), true, style);
    const ArtHandle tile = addGroup({square});
    // The pattern needs the tile's handle and the tile contains the square, so the square is added
    // with an unfinished paint and the cycle is closed afterwards by writing through its const
    // pointer.
    harness::PathArt* path = const_cast<harness::PathArt*>(document.pathArt(square));
    path->style.fill.pattern = harness::Pattern{tile, 0, 0, 10, 10, {}};
    harness::ArtStyle outer;
    outer.fill = path->style.fill;
    const harness::RasterArt* raster = render({addShape(rectangle(0, 0, 40, 20), true, outer)},
                                              {0, 20, 40, 0}, kThreePlanes, 72, kOverWhite);
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(probe(*raster, 1, 7, 7, 1, 0, 20), 255) << "the empty quarter stays empty";
}
