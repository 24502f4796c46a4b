// Art sets through "ZT Art Set Suite": handles checked before anything is
// touched, loads that leave the set alone when refused, removal that empties
// the place; the set's bounds; and every operation of both suites going
// through the one fault entry.
#include "ArtSetFixture.h"

#include "document/ArtMatrixMath.h"

#include <functional>
#include <string>

namespace {

ArtSetHandle handleAt(uintptr_t value) { return reinterpret_cast<ArtSetHandle>(value); }

}  // namespace

TEST_F(ArtSetTest, ASetHandleNeverMadeRemovedOrOfAnArtGetsItsCodeAndNothingIsMade) {
    const ArtHandle box = addBox(0, 0, 10, 10, {255, 0, 0});
    const ArtSetHandle live = setOf({box});
    ArtSetHandle removed = setOf({box});
    const ArtSetHandle removedHandle = removed;
    ASSERT_EQ(sets.removeArtSet(&removed), 0);
    EXPECT_EQ(removed, nullptr) << "the place holds null afterwards";
    const auto value = reinterpret_cast<uintptr_t>(live);

    struct Case {
        const char* reason;
        ArtSetHandle set;
        ResultCode code;
    } cases[] = {
        {"null", nullptr, harness::kUnknownArtSet},
        {"a small number", handleAt(0x5EE), harness::kUnknownArtSet},
        {"an art's handle", reinterpret_cast<ArtSetHandle>(box), harness::kUnknownArtSet},
        {"inside a handle's spacing", handleAt(value + 4), harness::kUnknownArtSet},
        {"the next handle, not made yet", handleAt(value + 32), harness::kUnknownArtSet},
        {"removed", removedHandle, harness::kRemovedArtSet},
    };
    const RasterizeSettings given = settings(kOnePlane, 72, kOverWhite);
    const GridBounds bounds{0, 10, 10, 0};
    for (const Case& c : cases) {
        EXPECT_EQ(sets.loadArtSet(c.set, &box, 1), c.code) << c.reason;
        GridBounds read{1, 2, 3, 4};
        EXPECT_EQ(rasterize.readArtSetBounds(c.set, &read, 0), c.code) << c.reason;
        EXPECT_EQ(read.left, 1) << c.reason << ": bounds untouched";
        ArtHandle raster = box;
        EXPECT_EQ(rasterize.rasterizeArtSet(c.set, &given, &bounds, 5, nullptr, &raster, 0), c.code)
            << c.reason;
        EXPECT_EQ(raster, nullptr) << c.reason << ": a refused call leaves no handle behind";
        ArtSetHandle place = c.set;
        EXPECT_EQ(sets.removeArtSet(&place), c.code) << c.reason;
        EXPECT_EQ(place, c.set) << c.reason << ": a refused removal keeps the place";
    }
    EXPECT_EQ(host.liveArtSetCount(), 1u);
    EXPECT_EQ(document.artCount(), 1u) << "nothing rendered";
    EXPECT_EQ(sets.createArtSet(nullptr), harness::kBadArgument);
    EXPECT_EQ(sets.removeArtSet(nullptr), harness::kBadArgument);
    EXPECT_EQ(host.liveArtSetCount(), 1u);
}

TEST_F(ArtSetTest, ALoadHoldsExactlyTheArtsGivenAndARefusedOneLeavesTheSetAsItWas) {
    const ArtHandle first = addBox(0, 0, 1, 1, {});
    const ArtHandle second = addBox(2, 2, 3, 3, {});
    const ArtHandle gone = addBox(4, 4, 5, 5, {});
    ASSERT_EQ(host.document().removeArt(gone), 0);
    ArtSetHandle set = nullptr;
    ASSERT_EQ(sets.createArtSet(&set), 0);
    EXPECT_TRUE(document.artSet(set)->arts.empty()) << "a new set is empty";
    const ArtHandle both[] = {second, first};
    ASSERT_EQ(sets.loadArtSet(set, both, 2), 0);
    EXPECT_EQ(document.artSet(set)->arts, (harness::ArtList{second, first})) << "in order";

    const ArtHandle withGone[] = {first, gone};
    const ArtHandle withUnknown[] = {first, reinterpret_cast<ArtHandle>(uintptr_t{0x5EE})};
    struct Case {
        const char* reason;
        const ArtHandle* arts;
        int64_t count;
        ResultCode code;
    } cases[] = {
        {"a removed art after a live one", withGone, 2, harness::kRemovedArt},
        {"an art never made", withUnknown, 2, harness::kUnknownArt},
        {"a negative count", both, -1, harness::kBadArgument},
        {"no array", nullptr, 0, harness::kBadArgument},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sets.loadArtSet(set, c.arts, c.count), c.code) << c.reason;
        EXPECT_EQ(document.artSet(set)->arts, (harness::ArtList{second, first})) << c.reason;
    }
    ASSERT_EQ(sets.loadArtSet(set, both, 0), 0);
    EXPECT_TRUE(document.artSet(set)->arts.empty()) << "a load replaces what the set held";
    ASSERT_EQ(sets.removeArtSet(&set), 0);
    EXPECT_EQ(host.liveArtSetCount(), 0u);
}

TEST_F(ArtSetTest, TheSetsBoundsUniteItsPathsTightBoundsAndItsRastersThroughTheirMatrices) {
    // An ellipse's bounds are its radii, short of nothing: the handles stay inside.
    const ArtHandle ellipse = harness::addEllipse(document, {0, 0}, 20, 10, {});
    // 4 x 2 pixels, 3 units each, row 0 at y = 50 going down: x 30 ... 42, y 44 ... 50.
    const ArtHandle raster =
        document.addRaster(4, 2, {std::vector<uint8_t>(8)}, ArtMatrix{3, 0, 0, 3, 30, 50});
    const ArtHandle noAnchors = document.addPath({}, false);
    const ArtSetHandle set = setOf({ellipse, raster, noAnchors});
    GridBounds bounds{};
    ASSERT_EQ(rasterize.readArtSetBounds(set, &bounds, 0), 0);
    EXPECT_EQ((std::vector<float>{bounds.left, bounds.top, bounds.right, bounds.bottom}),
              (std::vector<float>{-20, 50, 42, -10}))
        << "a path with no anchors adds nothing";

    struct Case {
        const char* reason;
        harness::ArtList arts;
        int32_t options;
        ResultCode code;
    } cases[] = {
        {"an empty set", {}, 0, harness::kEmptyPath},
        {"only a path with no anchors", {noAnchors}, 0, harness::kEmptyPath},
        {"an options word the harness does not know", {ellipse}, 1, harness::kBadArgument},
    };
    for (const Case& c : cases) {
        GridBounds untouched{1, 2, 3, 4};
        EXPECT_EQ(rasterize.readArtSetBounds(setOf(c.arts), &untouched, c.options), c.code) << c.reason;
        EXPECT_EQ(untouched.top, 2) << c.reason;
    }
    EXPECT_EQ(rasterize.readArtSetBounds(set, nullptr, 0), harness::kBadArgument);
    ASSERT_EQ(document.removeArt(raster), 0);
    EXPECT_EQ(rasterize.readArtSetBounds(set, &bounds, 0), harness::kRemovedArt)
        << "an art removed after it was loaded";
}

TEST_F(ArtSetTest, EveryOperationOfBothSuitesGoesThroughTheOneFaultEntry) {
    const ArtHandle box = addBox(0, 0, 4, 4, {10, 20, 30});
    const ArtSetHandle loaded = setOf({box});
    const RasterizeSettings given = settings(kThreePlanes, 72, kOverWhite);
    const GridBounds bounds{0, 4, 4, 0};
    struct Case {
        const char* operation;
        std::function<ResultCode()> call;
    } cases[] = {
        {"createArtSet",
         [&] {
             ArtSetHandle set = handleAt(0x77);
             const ResultCode code = sets.createArtSet(&set);
             EXPECT_EQ(set, nullptr) << "no stale handle";
             return code;
         }},
        {"loadArtSet",
         [&] {
             const ResultCode code = sets.loadArtSet(loaded, &box, 0);
             EXPECT_EQ(document.artSet(loaded)->arts.size(), 1u) << "the set as it was";
             return code;
         }},
        {"removeArtSet",
         [&] {
             ArtSetHandle place = loaded;
             const ResultCode code = sets.removeArtSet(&place);
             EXPECT_EQ(place, loaded) << "the place still holds the set to give back";
             return code;
         }},
        {"readArtSetBounds",
         [&] {
             GridBounds read{1, 2, 3, 4};
             const ResultCode code = rasterize.readArtSetBounds(loaded, &read, 0);
             EXPECT_EQ(read.right, 3);
             return code;
         }},
        {"rasterizeArtSet",
         [&] {
             ArtHandle raster = box;
             const ResultCode code =
                 rasterize.rasterizeArtSet(loaded, &given, &bounds, 5, nullptr, &raster, 0);
             EXPECT_EQ(raster, nullptr) << "no stale handle";
             return code;
         }},
    };
    for (const Case& c : cases) {
        const int calls = host.callCount(c.operation);
        host.failCall(c.operation, 1, 4711);
        EXPECT_EQ(c.call(), 4711) << c.operation;
        EXPECT_EQ(host.callCount(c.operation), calls + 1) << c.operation;
        EXPECT_EQ(host.callLog().back(), c.operation);
        EXPECT_EQ(host.liveArtSetCount(), 1u) << c.operation << ": no set made or removed";
        EXPECT_EQ(document.artCount(), 1u) << c.operation << ": no raster made";
    }
    host.failCall("", 1, 4712);
    EXPECT_EQ(cases[4].call(), 4712) << "a fault on any operation reaches them too";
}

TEST_F(ArtSetTest, TheHostsMemoryBudgetRefusesARasterOfMorePixelsAndMakesNothing) {
    const ArtHandle box = addBox(0, 0, 10, 10, {255, 0, 0});
    ArtSetHandle set = setOf({box});
    const GridBounds bounds{0, 10, 10, 0};
    host.setAllocationBudget(299, kNoMemory);
    const RasterizeSettings colour = settings(kThreePlanes, 72, kOverWhite);
    ArtHandle raster = box;
    EXPECT_EQ(rasterize.rasterizeArtSet(set, &colour, &bounds, 5, nullptr, &raster, 0), kNoMemory)
        << "three planes of 10 x 10 pass 299 bytes";
    EXPECT_EQ(raster, nullptr);
    EXPECT_EQ(document.artCount(), 1u);
    const RasterizeSettings gray = settings(kOnePlane, 72, kOverWhite);
    EXPECT_EQ(rasterize.rasterizeArtSet(set, &gray, &bounds, 5, nullptr, &raster, 0), 0) << "one plane fits";
    EXPECT_EQ(document.artCount(), 2u);
    host.clearAllocationBudget();
    EXPECT_EQ(sets.removeArtSet(&set), 0);
}
