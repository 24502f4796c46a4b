// Compound paths and groups in the document: what a container may hold,
// removal of containers and of what they hold, the path suite's answer for
// them, visible bounds (strokes, clips, masks) through the art suite and the
// rasterize suite, and the paint a member path is rendered with.
#include "ArtworkFixture.h"

#include "document/ArtBounds.h"
#include "document/ArtMatrixMath.h"

#include <stdexcept>
#include <string>

namespace {

constexpr harness::Rgb kBlack{0, 0, 0};

void expectBounds(const GridBounds& got, const GridBounds& want, const std::string& reason) {
    EXPECT_NEAR(got.left, want.left, 1e-3f) << reason << ": left";
    EXPECT_NEAR(got.top, want.top, 1e-3f) << reason << ": top";
    EXPECT_NEAR(got.right, want.right, 1e-3f) << reason << ": right";
    EXPECT_NEAR(got.bottom, want.bottom, 1e-3f) << reason << ": bottom";
}

}  // namespace

TEST_F(ArtworkTest, AContainerTakesOnlyLiveArtsThatNoOtherHolds) {
    const ArtHandle held = addShape(rectangle(0, 0, 1, 1), true, {});
    document.addCompoundPath({held}, filled(kBlack));
    const ArtHandle gone = addShape(rectangle(0, 0, 1, 1), true, {});
    document.removeArt(gone);
    const ArtHandle raster = document.addRaster(1, 1, {{0}}, harness::kIdentityMatrix);
    auto path = [&] { return addShape(rectangle(0, 0, 1, 1), true, {}); };
    struct Case {
        const char* reason;
        std::function<std::vector<ArtHandle>()> members;
        bool compoundTakes, groupTakes;
    } cases[] = {
        {"a free path", [&] { return std::vector<ArtHandle>{path()}; }, true, true},
        {"two free paths",
         [&] {
             return std::vector<ArtHandle>{path(), path()};
         },
         true, true},
        {"a path another container holds", [&] { return std::vector<ArtHandle>{held}; }, false, false},
        {"a removed art", [&] { return std::vector<ArtHandle>{gone}; }, false, false},
        {"a handle never made",
         [&] { return std::vector<ArtHandle>{reinterpret_cast<ArtHandle>(uintptr_t{0x5EE})}; }, false, false},
        {"a raster art", [&] { return std::vector<ArtHandle>{raster}; }, false, false},
        {"the same path twice",
         [&] {
             const ArtHandle twice = path();
             return std::vector<ArtHandle>{twice, twice};
         },
         false, false},
        {"a compound path", [&] { return std::vector<ArtHandle>{document.addCompoundPath({path()}, {})}; },
         false, true},
        {"a group", [&] { return std::vector<ArtHandle>{addGroup({path()})}; }, false, true},
    };
    for (const Case& c : cases) {
        std::vector<ArtHandle> members = c.members();
        std::size_t arts = document.artCount();
        if (c.compoundTakes) {
            const ArtHandle made = document.addCompoundPath(members, {});
            EXPECT_EQ(document.containerOf(members[0]), made) << c.reason;
        } else {
            EXPECT_THROW(document.addCompoundPath(members, {}), std::invalid_argument) << c.reason;
            EXPECT_EQ(document.artCount(), arts) << c.reason << ": a refused container adds nothing";
        }
        members = c.members();
        arts = document.artCount();
        harness::GroupArt record;
        record.children = members;
        if (c.groupTakes) {
            const ArtHandle made = document.addGroup(record);
            EXPECT_EQ(document.containerOf(members.back()), made) << c.reason;
        } else {
            EXPECT_THROW(document.addGroup(record), std::invalid_argument) << c.reason;
            EXPECT_EQ(document.artCount(), arts) << c.reason;
        }
    }
    struct Place {
        const char* reason;
        ArtHandle clip, mask;
    } places[] = {
        {"a raster as the clip", raster, nullptr},
        {"a held path as the mask", nullptr, held},
        {"a removed art as the mask", nullptr, gone},
    };
    for (const Place& p : places) {
        harness::GroupArt record;
        record.children = {path()};
        record.clip = p.clip;
        record.mask = p.mask;
        EXPECT_THROW(document.addGroup(record), std::invalid_argument) << p.reason;
    }
    harness::GroupArt both;
    const ArtHandle again = addShape(rectangle(0, 0, 1, 1), true, {});
    both.children = {again};
    both.clip = again;
    EXPECT_THROW(document.addGroup(both), std::invalid_argument) << "a child that is also the clip";

    // Nesting: a group is one deeper than what it holds, at most kDeepestNesting.
    ArtHandle inner = addShape(rectangle(0, 0, 1, 1), true, filled(kBlack));
    for (int depth = 1; depth <= harness::kDeepestNesting; ++depth) inner = addGroup({inner});
    EXPECT_THROW(addGroup({inner}), std::invalid_argument) << "one level too deep";
    GridBounds bounds{};
    EXPECT_EQ(art.readArtBounds(inner, &bounds), 0) << "the deepest allowed still has bounds";
    const GridBounds frame{0, 1, 1, 0};
    EXPECT_EQ(probe(*render({inner}, frame, kOnePlane, 72, kOverWhite), 0, 0.5f, 0.5f, 1, 0, 1), 0)
        << "and renders";
}

TEST_F(ArtworkTest, RemovingAContainerRemovesWhatItHoldsAndRemovingAMemberTakesItOut) {
    const ArtHandle a = addShape(rectangle(0, 0, 1, 1), true, {});
    const ArtHandle b = addShape(rectangle(0, 0, 1, 1), true, {});
    const ArtHandle compound = document.addCompoundPath({a, b}, filled(kBlack));
    const ArtHandle child = addShape(rectangle(0, 0, 1, 1), true, filled(kBlack));
    const ArtHandle clip = addShape(rectangle(0, 0, 1, 1), true, {});
    const ArtHandle mask = addShape(rectangle(0, 0, 1, 1), true, filled(kBlack));
    const ArtHandle inner = addGroup({child}, 1, clip, mask);
    const ArtHandle outer = addGroup({compound, inner});
    const ArtHandle bystander = addShape(rectangle(0, 0, 1, 1), true, {});
    EXPECT_EQ(document.artCount(), 9u);

    ASSERT_EQ(document.removeArt(b), 0) << "a member of a compound path";
    EXPECT_EQ(document.compoundPathArt(compound)->paths, (std::vector<ArtHandle>{a}));
    ASSERT_EQ(document.removeArt(clip), 0) << "a group's clip";
    EXPECT_EQ(document.groupArt(inner)->clip, nullptr) << "the group is no longer clipped";
    EXPECT_EQ(document.groupArt(inner)->mask, mask);
    EXPECT_EQ(document.containerOf(clip), nullptr);

    ASSERT_EQ(document.removeArt(outer), 0);
    EXPECT_EQ(document.arts(), (std::vector<ArtHandle>{bystander})) << "everything it held is gone";
    for (ArtHandle removed : {a, compound, child, mask, inner, outer}) {
        GridBounds bounds{};
        EXPECT_EQ(art.readArtBounds(removed, &bounds), harness::kRemovedArt);
        EXPECT_EQ(document.containerOf(removed), nullptr);
    }
    EXPECT_EQ(document.removeArt(inner), harness::kRemovedArt);
}

TEST_F(ArtworkTest, ThePathSuiteAnswersWrongKindForAContainerAndTheRasterizerDrawsBoth) {
    const ArtHandle compound =
        document.addCompoundPath({addShape(rectangle(0, 0, 10, 10), true, {})}, filled(kBlack));
    const ArtHandle group = addGroup({addShape(rectangle(10, 0, 20, 10), true, filled(kBlack))});
    for (ArtHandle container : {compound, group}) {
        int16_t count = -7;
        int32_t closed = -7;
        PathSegment segment{};
        EXPECT_EQ(paths.readSegmentCount(container, &count), harness::kWrongArtKind);
        EXPECT_EQ(paths.readClosed(container, &closed), harness::kWrongArtKind);
        EXPECT_EQ(paths.readSegments(container, 0, 1, &segment), harness::kWrongArtKind);
        EXPECT_EQ(count, -7);
        RasterInfo info{};
        EXPECT_EQ(rasters.readRasterInfo(container, &info), harness::kWrongArtKind);
    }
    const harness::RasterArt& raster =
        *render({compound, group}, GridBounds{0, 10, 20, 0}, kOnePlane, 72, kOverWhite);
    EXPECT_EQ(pixelAt(raster, 0, 5, 5), 0);
    EXPECT_EQ(pixelAt(raster, 0, 15, 5), 0);
}

TEST_F(ArtworkTest, AnArtsBoundsAreWhatItShows) {
    auto strokeOf = [](double width, harness::LineJoin join, harness::LineCap cap) {
        harness::ArtStyle style = stroked(kBlack, width);
        style.strokeStyle.join = join;
        style.strokeStyle.cap = cap;
        return style;
    };
    const auto miter = harness::LineJoin::miter;
    const auto butt = harness::LineCap::butt;
    struct Case {
        const char* reason;
        std::function<ArtHandle()> make;
        GridBounds bounds;  // left, top, right, bottom
    } cases[] = {
        {"a line, butt caps: half the width across, nothing along",
         [&] {
             return addShape({{0, 10}, {20, 10}}, false, strokeOf(4, miter, butt));
         },
         {0, 12, 20, 8}},
        {"a line, square caps: half the width along too",
         [&] {
             return addShape({{0, 10}, {20, 10}}, false, strokeOf(4, miter, harness::LineCap::square));
         },
         {-2, 12, 22, 8}},
        {"a diagonal line, square caps: the square's corners reach past the round cap's",
         [&] {
             return addShape({{0, 0}, {10, 10}}, false,
                             strokeOf(2, harness::LineJoin::round, harness::LineCap::square));
         },
         {-1.4142f, 11.4142f, 11.4142f, -1.4142f}},
        {"an odd dash list is repeated, on 3, off 1, on 3, off 3, on 1: the dash at 10 ends the line, "
         "its cap past it",
         [&] {
             harness::ArtStyle style = strokeOf(2, miter, harness::LineCap::square);
             style.strokeStyle.dashes = {3, 1, 3};
             return addShape({{0, 10}, {11, 10}}, false, style);
         },
         {-1, 11, 12, 9}},
        {"a line, round caps",
         [&] {
             return addShape({{0, 10}, {20, 10}}, false, strokeOf(4, miter, harness::LineCap::round));
         },
         {-2, 12, 22, 8}},
        {"a rectangle, miter joins: its corners, not the miter limit",
         [&] { return addShape(rectangle(0, 0, 20, 10), true, strokeOf(4, miter, butt)); },
         {-2, 12, 22, -2}},
        {"a sharp corner's miter reaches past half the width",
         [&] {
             return addShape({{0, 0}, {10, 20}, {20, 0}}, false, strokeOf(2, miter, butt));
         },
         // The tip lies 1 / sin(θ / 2) = √5 from the corner, θ = 2 atan(1 / 2).
         {-0.8944f, 22.2361f, 20.8944f, -0.4472f}},
        {"the same past its miter limit: a bevel",
         [&] {
             harness::ArtStyle style = strokeOf(2, miter, butt);
             style.strokeStyle.miterLimit = 2;
             return addShape({{0, 0}, {10, 20}, {20, 0}}, false, style);
         },
         {-0.8944f, 20.4472f, 20.8944f, -0.4472f}},
        {"a circle's stroke",
         [&] {
             return addCircle({50, 50}, 10, stroked(kBlack, 2));
         },
         {39, 61, 61, 39}},
        {"a pen stretched 4 times up: a line along x is 4 times as thick, its square caps as long",
         [&] {
             harness::ArtStyle style = strokeOf(2, miter, harness::LineCap::square);
             style.strokeStyle.pen = {{1, 0, 0, 4}};
             return addShape({{0, 10}, {20, 10}}, false, style);
         },
         {-1, 14, 21, 6}},
        {"a sheared pen: a vertical line's butt ends are slanted by the shear",
         [&] {
             harness::ArtStyle style = strokeOf(2, miter, butt);
             style.strokeStyle.pen = {{1, 0, 1, 1}};  // x' = x + y
             return addShape({{0, 0}, {0, 10}}, false, style);
         },
         // Back in the pen's space the line runs from (0, 0) to (-10, 10);
         // its corners, 1 off it at right angles, map to x ±√2, y ±√2 / 2.
         {-1.4142f, 10.7071f, 1.4142f, -0.7071f}},
        {"a fill of no paint and no stroke: still its geometry",
         [&] { return addShape(rectangle(1, 2, 3, 4), true, harness::ArtStyle{}); },
         {1, 4, 3, 2}},
        {"a compound path: its paths united, with its own stroke",
         [&] {
             return document.addCompoundPath(
                 {addShape(rectangle(0, 0, 10, 10), true, {}), addShape(rectangle(20, 5, 30, 8), true, {})},
                 strokeOf(2, harness::LineJoin::round, butt));
         },
         {-1, 11, 31, -1}},
        {"a group: its arts united",
         [&] {
             return addGroup({addShape(rectangle(0, 0, 10, 10), true, filled(kBlack)),
                              addShape(rectangle(20, 5, 30, 8), true, filled(kBlack))});
         },
         {0, 10, 30, 0}},
        {"a clipped group: cut to the clip's geometry (its stroke plays no part)",
         [&] {
             return addGroup({addShape(rectangle(0, 0, 40, 40), true, filled(kBlack))}, 1,
                             addShape(rectangle(10, 5, 20, 50), true, stroked(kBlack, 10)));
         },
         {10, 40, 20, 5}},
        {"a masked group: cut to the mask's art",
         [&] {
             return addGroup({addShape(rectangle(0, 0, 40, 40), true, filled(kBlack))}, 1, nullptr,
                             addShape(rectangle(-10, 30, 20, 50), true, filled(kBlack)));
         },
         {0, 40, 20, 30}},
    };
    for (const Case& c : cases) {
        const ArtHandle made = c.make();
        GridBounds bounds{};
        ASSERT_EQ(art.readArtBounds(made, &bounds), 0) << c.reason;
        expectBounds(bounds, c.bounds, c.reason);
        const ArtSetHandle set = setOf({made});
        GridBounds ofSet{};
        ASSERT_EQ(rasterize.readArtSetBounds(set, &ofSet, 0), 0) << c.reason;
        expectBounds(ofSet, c.bounds, std::string(c.reason) + ", through the art set");
        // The box the rasterizer relies on holds every pixel the art shows.
        harness::PathBox covered{};
        ASSERT_TRUE(harness::artBox(document, made, harness::BoxReach::covered, covered)) << c.reason;
        EXPECT_LE(covered.left, bounds.left + 1e-4) << c.reason << ": covered";
        EXPECT_LE(covered.bottom, bounds.bottom + 1e-4) << c.reason << ": covered";
        EXPECT_GE(covered.right, bounds.right - 1e-4) << c.reason << ": covered";
        EXPECT_GE(covered.top, bounds.top - 1e-4) << c.reason << ": covered";
    }

    // Arts that show nothing have no bounds.
    const ArtHandle clippedAway = addGroup({addShape(rectangle(0, 0, 10, 10), true, filled(kBlack))}, 1,
                                           addShape(rectangle(20, 20, 30, 30), true, {}));
    const ArtHandle empty = addGroup({});
    for (ArtHandle none : {clippedAway, empty, document.addCompoundPath({}, filled(kBlack))}) {
        GridBounds bounds{};
        EXPECT_EQ(art.readArtBounds(none, &bounds), harness::kEmptyPath);
        EXPECT_EQ(rasterize.readArtSetBounds(setOf({none}), &bounds, 0), harness::kEmptyPath);
    }
    GridBounds both{};
    ASSERT_EQ(rasterize.readArtSetBounds(
                  setOf({clippedAway, addShape({{0, 10}, {20, 10}}, false, stroked(kBlack, 4))}), &both, 0),
              0);
    expectBounds(both, {0, 12, 20, 8}, "a set: what shows, what does not adds nothing");
}

TEST_F(ArtworkTest, AMemberPathOnItsOwnIsPaintedAndBoundedByItsCompoundPath) {
    const ArtHandle member = addShape(rectangle(0, 0, 10, 10), true, harness::ArtStyle{});
    harness::ArtStyle style = filled({255, 0, 0});
    style.stroke = harness::Paint::solidColour(kBlack);
    style.strokeStyle.width = 2;
    document.addCompoundPath({member}, style);
    GridBounds bounds{};
    ASSERT_EQ(art.readArtBounds(member, &bounds), 0);
    expectBounds(bounds, {-1, 11, 11, -1}, "the compound's stroke");
    const harness::RasterArt& raster =
        *render({member}, GridBounds{-2, 12, 12, -2}, kThreePlanes, 72, kOverWhite);
    EXPECT_EQ(probe(raster, 1, 5.5f, 5.5f, 1, -2, 12), 0) << "the compound's red fill";
    EXPECT_EQ(probe(raster, 0, 5.5f, 5.5f, 1, -2, 12), 255);
    EXPECT_EQ(probe(raster, 0, -0.5f, 5.5f, 1, -2, 12), 0) << "its black stroke";
}
