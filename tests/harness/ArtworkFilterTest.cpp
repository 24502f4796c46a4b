// Filters on groups: each primitive on a small picture where its effect is
// plain to see, the chaining of results and the two sources, regions that
// bound what is drawn, linear light against sRGB, and a filtered group's
// bounds.
#include "ArtworkFixture.h"

#include "render/Rasterizer.h"

#include <cmath>

namespace {

using harness::FilterKind;
using harness::FilterPrimitive;

constexpr harness::Rgb kRed{255, 0, 0};
constexpr harness::Rgb kBlue{0, 0, 255};
constexpr harness::Rgb kBlack{0, 0, 0};

FilterPrimitive primitive(FilterKind kind, std::vector<int32_t> inputs = {}) {
    FilterPrimitive p;
    p.kind = kind;
    p.inputs = std::move(inputs);
    p.region = {0, 0, 40, 20};
    p.linearRgb = false;
    return p;
}

}  // namespace

class FilterTest : public ArtworkTest {
protected:
    // A black square from (10, 5) to (20, 15) in a group with `primitives`
    // over the region (0, 0) … (40, 20), rendered at 1 pixel a unit.
    const harness::RasterArt& renderFiltered(std::vector<FilterPrimitive> primitives,
                                             harness::Rgb colour = kBlack, int32_t planes = kThreePlanes) {
        harness::GroupArt group;
        group.children = {addShape(rectangle(10, 5, 20, 15), true, filled(colour))};
        group.filter = harness::Filter{{0, 0, 40, 20}, std::move(primitives)};
        return *render({document.addGroup(group)}, {0, 20, 40, 0}, planes, 72, kOverWhite);
    }
    static int at(const harness::RasterArt& raster, int plane, float x, float y) {
        return probe(raster, plane, x, y, 1, 0, 20);
    }
};

TEST_F(FilterTest, AFloodFillsTheRegionAndAnOffsetMovesItsInput) {
    FilterPrimitive flood = primitive(FilterKind::flood);
    flood.colour = kRed;
    flood.region = {0, 0, 30, 20};
    const harness::RasterArt& flooded = renderFiltered({flood});
    EXPECT_EQ(at(flooded, 1, 2.5f, 2.5f), 0) << "red where nothing was drawn";
    EXPECT_EQ(at(flooded, 0, 2.5f, 2.5f), 255);
    EXPECT_EQ(at(flooded, 1, 35.5f, 2.5f), 255) << "past the primitive's region, nothing";

    FilterPrimitive offset = primitive(FilterKind::offset, {harness::kSourceGraphic});
    offset.dx = 15;
    offset.dy = -3;
    const harness::RasterArt& moved = renderFiltered({offset});
    EXPECT_EQ(at(moved, 0, 12.5f, 10.5f), 255) << "the square has left";
    EXPECT_EQ(at(moved, 0, 27.5f, 7.5f), 0) << "to 15 right and 3 down";
    EXPECT_EQ(at(moved, 0, 27.5f, 13.5f), 255);
}

TEST_F(FilterTest, ABlurSpreadsAnEdgeEvenlyAndKeepsTheMiddle) {
    for (double deviation : {1.0, 3.0}) {
        FilterPrimitive blur = primitive(FilterKind::gaussianBlur, {harness::kSourceGraphic});
        blur.deviationX = blur.deviationY = deviation;
        harness::GroupArt group;
        group.children = {addShape(rectangle(0, 0, 20, 20), true, filled(kBlack))};
        group.filter = harness::Filter{{0, 0, 40, 20}, {blur}};
        const harness::RasterArt& raster =
            *render({document.addGroup(group)}, {0, 20, 40, 0}, kOnePlane, 72, kOverWhite);
        // Pixels 19 and 20 straddle the edge at 20: their grays sum to 255.
        EXPECT_NEAR(pixelAt(raster, 0, 19, 10) + pixelAt(raster, 0, 20, 10), 255, 3) << deviation;
        EXPECT_GT(pixelAt(raster, 0, 20, 10), 60) << "dark spread past the edge, deviation " << deviation;
        EXPECT_EQ(pixelAt(raster, 0, 10, 10), 0) << "the middle stays black";
        EXPECT_EQ(pixelAt(raster, 0, 38, 10), 255) << "far from the edge stays white";
    }
}

TEST_F(FilterTest, ResultsChainThroughInputsAndTheSourcesAlpha) {
    // The square's alpha, moved: a shadow, merged under the square itself.
    FilterPrimitive shadow = primitive(FilterKind::offset, {harness::kSourceAlpha});
    shadow.dx = 5;
    FilterPrimitive flood = primitive(FilterKind::flood);
    flood.colour = kBlue;
    FilterPrimitive tinted = primitive(FilterKind::composite, {1, 0});
    tinted.compositeOperator = harness::CompositeOperator::in;
    const FilterPrimitive merge = primitive(FilterKind::merge, {2, harness::kSourceGraphic});
    const harness::RasterArt& raster = renderFiltered({shadow, flood, tinted, merge}, kRed);
    EXPECT_EQ(at(raster, 0, 12.5f, 10.5f), 255) << "the red square on top";
    EXPECT_EQ(at(raster, 2, 12.5f, 10.5f), 0);
    EXPECT_EQ(at(raster, 2, 22.5f, 10.5f), 255) << "the blue shadow beside it";
    EXPECT_EQ(at(raster, 0, 22.5f, 10.5f), 0);
    EXPECT_EQ(at(raster, 0, 27.5f, 10.5f), 255) << "white past the shadow";
    EXPECT_EQ(at(raster, 2, 27.5f, 10.5f), 255);

    // A drop shadow is the same, in one primitive (unblurred).
    FilterPrimitive drop = primitive(FilterKind::dropShadow, {harness::kSourceGraphic});
    drop.dx = 5;
    drop.colour = kBlue;
    const harness::RasterArt& dropped = renderFiltered({drop}, kRed);
    for (int plane = 0; plane < 3; ++plane) {
        for (float x : {12.5f, 22.5f, 27.5f}) {
            EXPECT_EQ(at(dropped, plane, x, 10.5f), at(raster, plane, x, 10.5f)) << plane << " at " << x;
        }
    }
}

TEST_F(FilterTest, ColoursAreRemappedByMatrixTransferAndBlend) {
    FilterPrimitive matrix = primitive(FilterKind::colorMatrix, {harness::kSourceGraphic});
    // Red into green, nothing into red and blue, alpha kept.
    matrix.matrix = {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    const harness::RasterArt& green = renderFiltered({matrix}, kRed);
    EXPECT_EQ(at(green, 0, 12.5f, 10.5f), 0);
    EXPECT_EQ(at(green, 1, 12.5f, 10.5f), 255);

    FilterPrimitive transfer = primitive(FilterKind::componentTransfer, {harness::kSourceGraphic});
    transfer.transfer[0].kind = harness::TransferKind::table;
    transfer.transfer[0].table = {1, 0};  // red inverted
    transfer.transfer[2].kind = harness::TransferKind::linear;
    transfer.transfer[2].slope = 0;
    transfer.transfer[2].intercept = 0.5;  // blue at half
    const harness::RasterArt& inverted = renderFiltered({transfer}, kRed);
    EXPECT_EQ(at(inverted, 0, 12.5f, 10.5f), 0);
    EXPECT_EQ(at(inverted, 2, 12.5f, 10.5f), 128);

    FilterPrimitive flood = primitive(FilterKind::flood);
    flood.colour = {128, 128, 128};
    FilterPrimitive multiply = primitive(FilterKind::blend, {harness::kSourceGraphic, 0});
    multiply.blend = harness::BlendMode::multiply;
    const harness::RasterArt& blended = renderFiltered({flood, multiply}, kRed);
    EXPECT_EQ(at(blended, 0, 12.5f, 10.5f), 128) << "red times gray";
    EXPECT_EQ(at(blended, 1, 12.5f, 10.5f), 0);
    EXPECT_EQ(at(blended, 1, 2.5f, 10.5f), 128) << "the gray alone beside it";
}

TEST_F(FilterTest, MorphologyGrowsOrShrinksTheShape) {
    FilterPrimitive dilate = primitive(FilterKind::morphology, {harness::kSourceGraphic});
    dilate.dilate = true;
    dilate.radiusX = dilate.radiusY = 2;
    const harness::RasterArt& grown = renderFiltered({dilate});
    EXPECT_EQ(at(grown, 0, 8.5f, 10.5f), 0) << "2 past the left edge";
    EXPECT_EQ(at(grown, 0, 7.5f, 10.5f), 255);
    FilterPrimitive erode = dilate;
    erode.dilate = false;
    const harness::RasterArt& shrunk = renderFiltered({erode});
    EXPECT_EQ(at(shrunk, 0, 11.5f, 10.5f), 255) << "2 inside the left edge";
    EXPECT_EQ(at(shrunk, 0, 12.5f, 10.5f), 0);
}

TEST_F(FilterTest, ABlurInLinearLightMixesBrighterThanInSrgb) {
    // Red beside blue, blurred across the border: half of each in linear
    // light is brighter (about 188) than half of each in sRGB (about 128).
    int middle[2] = {0, 0};
    for (bool linear : {false, true}) {
        FilterPrimitive blur = primitive(FilterKind::gaussianBlur, {harness::kSourceGraphic});
        blur.deviationX = 3;
        blur.linearRgb = linear;
        harness::GroupArt group;
        group.children = {addShape(rectangle(0, 0, 20, 20), true, filled(kRed)),
                          addShape(rectangle(20, 0, 40, 20), true, filled(kBlue))};
        group.filter = harness::Filter{{0, 0, 40, 20}, {blur}};
        const harness::RasterArt& raster =
            *render({document.addGroup(group)}, {0, 20, 40, 0}, kThreePlanes, 72, kOverWhite);
        middle[linear] = (pixelAt(raster, 0, 19, 10) + pixelAt(raster, 0, 20, 10)) / 2;
    }
    EXPECT_NEAR(middle[0], 128, 6);
    EXPECT_NEAR(middle[1], 188, 6);
}

TEST_F(FilterTest, AFilteredGroupsBoundsAreItsRegion) {
    harness::GroupArt group;
    group.children = {addShape(rectangle(10, 5, 20, 15), true, filled(kBlack))};
    group.filter = harness::Filter{{-5, -2, 30, 25}, {primitive(FilterKind::gaussianBlur)}};
    GridBounds bounds{};
    ASSERT_EQ(document.readArtBounds(document.addGroup(group), &bounds), 0);
    EXPECT_EQ(bounds.left, -5);
    EXPECT_EQ(bounds.bottom, -2);
    EXPECT_EQ(bounds.right, 30);
    EXPECT_EQ(bounds.top, 25);
}

TEST_F(FilterTest, LengthsPastThePictureActAsAcrossItWhole) {
    // A radius or a shift of a billion units reaches past the region on
    // every side: dilated, the square fills the region; moved, it is gone;
    // blurred that far, it fades to nothing.
    FilterPrimitive dilate = primitive(FilterKind::morphology, {harness::kSourceGraphic});
    dilate.dilate = true;
    dilate.radiusX = dilate.radiusY = 1e9;
    const harness::RasterArt& filled = renderFiltered({dilate});
    EXPECT_EQ(at(filled, 0, 0.5f, 0.5f), 0);
    EXPECT_EQ(at(filled, 0, 39.5f, 19.5f), 0);
    FilterPrimitive offset = primitive(FilterKind::offset, {harness::kSourceGraphic});
    offset.dx = 1e300;
    EXPECT_EQ(at(renderFiltered({offset}), 0, 12.5f, 10.5f), 255);
    FilterPrimitive blur = primitive(FilterKind::gaussianBlur, {harness::kSourceGraphic});
    blur.deviationX = blur.deviationY = 1e300;
    EXPECT_EQ(at(renderFiltered({blur}), 0, 15.5f, 10.5f), 255);
}

TEST_F(FilterTest, AConvexClipAroundAFilterCutsItsResultNotItsArts) {
    // A square at 25 … 35, outside the clip (0 … 20), moved 10 left by its
    // filter: the part now inside the clip shows. Cutting the square by the
    // clip before filtering would leave nothing to move.
    FilterPrimitive offset = primitive(FilterKind::offset, {harness::kSourceGraphic});
    offset.dx = -10;
    harness::GroupArt filtered;
    filtered.children.push_back(addShape(rectangle(25, 5, 35, 15), true, filled(kBlack)));
    filtered.filter = harness::Filter{{0, 0, 40, 20}, {offset}};
    const ArtHandle clip = addShape(rectangle(0, 0, 20, 20), true, filled(kBlack));
    const harness::RasterArt& raster = *render({addGroup({document.addGroup(filtered)}, 1, clip)},
                                               {0, 20, 40, 0}, kThreePlanes, 72, kOverWhite);
    EXPECT_EQ(at(raster, 0, 17.5f, 10.5f), 0) << "moved into the clip";
    EXPECT_EQ(at(raster, 0, 22.5f, 10.5f), 255) << "moved, but outside the clip";
    EXPECT_EQ(at(raster, 0, 27.5f, 10.5f), 255) << "where the square was";
}
