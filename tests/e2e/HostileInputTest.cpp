// Hostile input through the built module file: sizes past what 32 bits or the
// host's memory hold, counts that are negative, huge or disagree with the
// paths, subdivision past its limit, coordinates and distances that are zero,
// tiny, not numbers or infinite, rasters of 0, 1 and 2 pixels, and solver
// settings at the ends of their fields. Each row names the answer the call
// must give; after every row nothing is left behind (no live block, no art,
// no art set, the caller's profiles as they were, bit for bit) and the module
// still answers a plain call.
#include "HarnessCodes.h"
#include "Host.h"
#include "client/PathBuilders.h"
#include "client/SorvelClient.h"
#include "document/Document.h"
#include "loader/ModuleLoader.h"

#include <sorvel/SorvelSuite.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr ResultCode kReturnsAtOnce = -1;  // 0 with the caller's result untouched
using harness::kBadArgument;
using harness::kOutOfRange;
constexpr ResultCode kHostFull = fourCharCode("FULL");  // a budget's code of the host's own

enum class Pipeline { kPaths, kArt };

// One call of either pipeline, as a row makes it. Profile arrays that are not
// empty are the quantities' arrays; anchorCount is the row's to set.
struct HostileCall {
    std::vector<ArtHandle> arts;
    int32_t count = 0;
    SorvelParams params{};
    PathProfiles profiles{};
    std::vector<AnchorValues> a, b, v;
    std::size_t budget = SIZE_MAX;
    ResultCode budgetCode = kNoMemory;
};

struct HostileCase {
    const char* reason;
    Pipeline pipeline;
    std::function<void(HostileCall&)> make;
    ResultCode answer;  // 0: a sound raster art
    int32_t width = 0;  // of the raster, when the row fixes it
    int32_t height = 0;
    bool allocates = true;  // false: refused before any block is asked for
};

std::vector<uint8_t> bytesOf(const std::vector<AnchorValues>& entries) {
    std::vector<uint8_t> bytes(entries.size() * sizeof(AnchorValues));
    if (!entries.empty()) std::memcpy(bytes.data(), entries.data(), bytes.size());
    return bytes;
}

std::vector<AnchorValues> entries(std::size_t n, float value) {
    return std::vector<AnchorValues>(n, AnchorValues{value, value, value});
}

class HostileInputTest : public ::testing::Test {
protected:
    harness::Host host;
    harness::SorvelClient client{host, harness::executableFolder() + "Sorvel.ztp"};

    void TearDown() override { EXPECT_EQ(host.leakReport(), "") << "blocks left live"; }

    ArtHandle line(float x0, float y0, float x1, float y1) {
        return harness::addPolyline(host.document(), {{x0, y0}, {x1, y1}});
    }
    ArtHandle shape(float x0, float y0, float x1, float y1) {
        return harness::addPolyline(host.document(), {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, true,
                                    {255, 255, 255});
    }

    // A row's call: one line from `from` to `to` with equal distances on both sides.
    std::function<void(HostileCall&)> lineAcross(PathPoint from, PathPoint to, float distance) {
        return [=](HostileCall& c) {
            c.arts = {line(from.x, from.y, to.x, to.y)};
            c.profiles.falloffA.constant = c.profiles.falloffB.constant = distance;
        };
    }

    // A plain call of each pipeline: one line with equal constant distances of
    // a power of two (so that scaling and restoring are exact), or an ellipse
    // through the falloff set.
    HostileCall plainCall(Pipeline pipeline) {
        HostileCall call;
        client.suite().setFalloffDefaults(&call.params, 1.0f);
        if (pipeline == Pipeline::kPaths) {
            call.arts = {line(0, 0, 40, 0)};
            call.profiles.falloffA.constant = 8;
            call.profiles.falloffB.constant = 8;
            call.profiles.pathValue.constant = 1.0f;
            call.profiles.spreadPathValue = 1;
        } else {
            call.arts = {harness::addEllipse(host.document(), {0, 0}, 20, 12, {200, 200, 200})};
        }
        call.count = static_cast<int32_t>(call.arts.size());
        return call;
    }

    // Arrays that are not empty become their quantities' profiles.
    static void linkProfiles(HostileCall& call) {
        PathProfiles& p = call.profiles;
        if (!call.a.empty()) p.falloffAIsProfile = 1, p.falloffA.profile = call.a.data();
        if (!call.b.empty()) p.falloffBIsProfile = 1, p.falloffB.profile = call.b.data();
        if (!call.v.empty()) p.pathValueIsProfile = 1, p.pathValue.profile = call.v.data();
    }

    ResultCode run(Pipeline pipeline, HostileCall& call, ArtHandle* result) {
        PathProfiles& p = call.profiles;
        if (call.budget != SIZE_MAX) host.setAllocationBudget(call.budget, call.budgetCode);
        const ArtHandle* arts = call.arts.empty() ? nullptr : call.arts.data();
        const ResultCode answer =
            pipeline == Pipeline::kPaths
                ? client.suite().diffusePaths(arts, call.count, &call.params, &p, nullptr, nullptr, result)
                : client.suite().diffuseArt(arts, call.count, &call.params, 0, nullptr, result);
        host.clearAllocationBudget();
        return answer;
    }

    // A raster art whose planes hold exactly its pixels; removed once looked at.
    void expectSoundRaster(ArtHandle art, const HostileCase& c) {
        const harness::RasterArt* raster = host.document().rasterArt(art);
        ASSERT_NE(raster, nullptr) << c.reason;
        EXPECT_GT(raster->width(), 0) << c.reason;
        EXPECT_GT(raster->height(), 0) << c.reason;
        if (c.width) {
            EXPECT_EQ(raster->width(), c.width) << c.reason;
        }
        if (c.height) {
            EXPECT_EQ(raster->height(), c.height) << c.reason;
        }
        EXPECT_FALSE(raster->planes.empty()) << c.reason;
        for (const std::vector<uint8_t>& plane : raster->planes) {
            EXPECT_EQ(plane.size(), static_cast<std::size_t>(raster->width()) * raster->height()) << c.reason;
        }
        host.document().removeArt(art);
    }

    void check(const HostileCase& c) {
        SCOPED_TRACE(c.reason);
        HostileCall call = plainCall(c.pipeline);
        c.make(call);
        linkProfiles(call);
        const PathProfiles profilesBefore = call.profiles;
        const std::vector<uint8_t> a = bytesOf(call.a), b = bytesOf(call.b), v = bytesOf(call.v);
        const std::size_t arts = host.document().artCount();
        const int blocks = host.callCount("newBlock");

        const ArtHandle sentinel = reinterpret_cast<ArtHandle>(uintptr_t{0x5EE});
        ArtHandle result = sentinel;
        const ResultCode answer = run(c.pipeline, call, &result);
        if (c.answer == kReturnsAtOnce) {
            EXPECT_EQ(answer, 0);
            EXPECT_EQ(result, sentinel);
        } else if (c.answer == 0) {
            EXPECT_EQ(answer, 0);
            expectSoundRaster(result, c);
        } else {
            EXPECT_EQ(answer, c.answer) << "answered '" << fourChars(answer) << "'";
            EXPECT_EQ(result, nullptr);
        }
        if (!c.allocates) {
            EXPECT_EQ(host.callCount("newBlock"), blocks) << "refused before asking";
        }

        EXPECT_EQ(host.leakReport(), "");
        EXPECT_EQ(host.document().artCount(), arts) << "an art left behind";
        EXPECT_EQ(host.document().artSetCount(), 0u) << "an art set left behind";
        EXPECT_EQ(std::memcmp(&profilesBefore, &call.profiles, sizeof profilesBefore), 0)
            << "the profiles record restored bit for bit";
        EXPECT_EQ(bytesOf(call.a), a) << "side A's entries restored bit for bit";
        EXPECT_EQ(bytesOf(call.b), b) << "side B's entries restored bit for bit";
        EXPECT_EQ(bytesOf(call.v), v) << "path values untouched";

        HostileCall next = plainCall(c.pipeline);
        ArtHandle made = nullptr;
        EXPECT_EQ(run(c.pipeline, next, &made), 0) << "the next call";
        expectSoundRaster(made, HostileCase{"the next call", c.pipeline, nullptr, 0});
        EXPECT_EQ(host.leakReport(), "") << "after the next call";
    }

    static std::string fourChars(ResultCode code) {
        std::string text;
        for (int shift = 24; shift >= 0; shift -= 8) text += static_cast<char>((code >> shift) & 0xFF);
        return text;
    }
};

}  // namespace

TEST_F(HostileInputTest, EveryRowAnswersItsCodeOrASoundRasterAndLeavesNothingBehind) {
    using P = Pipeline;
    const float tiny = std::numeric_limits<float>::denorm_min();
    const float huge = std::numeric_limits<float>::max();
    const HostileCase cases[] = {
        // Sizes ---------------------------------------------------------------------------------
        {"a grid of 50000 x 50000 cells does not fit 32 bits", P::kPaths,
         [&](HostileCall& c) { c.arts = {line(0, 0, 50000, 50000)}; }, kCant, 0, 0, false},
        {"a grid of 4000 x 4000 cells needs more than the host gives", P::kPaths,
         [&](HostileCall& c) {
             c.arts = {line(0, 0, 4000, 4000)};
             c.budget = 16 << 20;
         },
         kNoMemory},
        {"the host's own code passes through when it runs out after the falloff field", P::kPaths,
         [&](HostileCall& c) {
             c.arts = {line(0, 0, 1000, 0)};
             c.profiles.falloffB.constant = 16;
             c.budget = 300000;
             c.budgetCode = kHostFull;
         },
         kHostFull},
        {"a raster of 100000 x 60000 pixels is refused by the host's rasterizer", P::kArt,
         [&](HostileCall& c) { c.params.resolution = 2500; }, kBadArgument, 0, 0, false},
        {"the tile needs more than the host gives", P::kArt, [&](HostileCall& c) { c.budget = 1000; },
         kNoMemory},
        {"the host's own code passes through when it runs out at the grid", P::kArt,
         [&](HostileCall& c) {
             c.budget = 3 * 41 * 25;  // both tiles fit, the grid's planes do not
             c.budgetCode = kHostFull;
         },
         kHostFull},

        // Counts --------------------------------------------------------------------------------
        {"a path count of -1", P::kPaths, [&](HostileCall& c) { c.count = -1; }, kReturnsAtOnce},
        {"the lowest path count", P::kPaths, [&](HostileCall& c) { c.count = INT32_MIN; }, kReturnsAtOnce},
        {"an art count of -1", P::kArt, [&](HostileCall& c) { c.count = -1; }, kCant, 0, 0, false},
        {"the lowest art count", P::kArt, [&](HostileCall& c) { c.count = INT32_MIN; }, kCant, 0, 0, false},
        {"a path of 32768 segments, past the host's 16-bit count", P::kPaths,
         [&](HostileCall& c) {
             std::vector<PathPoint> zigzag;
             for (int k = 0; k < 32768; ++k) zigzag.push_back({static_cast<float>(k % 64), (k / 64) * 0.1f});
             c.arts = {harness::addPolyline(host.document(), zigzag)};
         },
         kOutOfRange},
        {"path values past the anchors: 1 entry for 2 segments", P::kPaths,
         [&](HostileCall& c) {
             c.v = entries(1, 1.0f);
             c.profiles.anchorCount = 1;
         },
         kCant},
        {"path values of 32767 entries for 2 segments", P::kPaths,
         [&](HostileCall& c) {
             c.v = entries(32767, 1.0f);
             c.profiles.anchorCount = 32767;
         },
         kCant},
        {"falloffs of 3 entries for 2 segments", P::kPaths,
         [&](HostileCall& c) {
             c.a = {{4, 4, 4}, {8, 8, 8}, {8, 8, 8}};
             c.profiles.anchorCount = 3;
         },
         kCant},
        {"an anchorCount of -1 with path values", P::kPaths,
         [&](HostileCall& c) {
             c.v = entries(2, 1.0f);
             c.profiles.anchorCount = -1;
         },
         kCant},
        {"an anchorCount of -32768 with falloffs", P::kPaths,
         [&](HostileCall& c) {
             c.a = entries(2, 8);
             c.profiles.anchorCount = -32768;
         },
         kCant, 0, 0, false},

        // Subdivision ---------------------------------------------------------------------------
        {"a path value whose control reaches level 32", P::kPaths,
         [&](HostileCall& c) {
             c.v = {{1, 1, 1}, {1e19f, 1, 1}};
             c.profiles.anchorCount = 2;
         },
         kCant},
        {"a path value whose control swings past level 12, millions of times past 1.0", P::kPaths,
         [&](HostileCall& c) {
             c.v = {{1, 1, 1}, {6e6f, 1, 1}};
             c.profiles.anchorCount = 2;
         },
         kCant},
        {"a falloff whose scaled control swings past level 12", P::kPaths,
         [&](HostileCall& c) {
             c.a = {{8, 8, 8}, {-1e9f, 8, 8}};
             c.b = entries(2, 4);
             c.profiles.anchorCount = 2;
         },
         kCant},
        {"a falloff whose scaled control reaches level 32", P::kPaths,
         [&](HostileCall& c) {
             c.a = {{8, 8, 8}, {-1e20f, 8, 8}};
             c.b = entries(2, 4);
             c.profiles.anchorCount = 2;
         },
         kCant},

        // Coordinates ---------------------------------------------------------------------------
        {"a path whose anchors are all at zero", P::kPaths,
         [&](HostileCall& c) { c.arts = {line(0, 0, 0, 0)}; }, 0, 18, 18},
        // A chord a subnormal distance long draws nothing, as one of no length does.
        {"a path from a subnormal coordinate back to zero draws like one at zero", P::kPaths,
         [&](HostileCall& c) { c.arts = {line(tiny, tiny, 0, 0)}; }, 0, 18, 18},
        {"a path from zero to the largest subnormal coordinate", P::kPaths,
         [&](HostileCall& c) { c.arts = {line(0, 0, 0x1.fffffcp-127f, 0)}; }, 0, 18, 18},
        {"a path from 1e-38 back to zero", P::kPaths,
         [&](HostileCall& c) { c.arts = {line(1e-38f, 0, 0, 0)}; }, 0, 18, 18},
        {"a path from the smallest normal coordinate back to zero", P::kPaths,
         [&](HostileCall& c) { c.arts = {line(0x1p-126f, 0, 0, 0)}; }, 0, 18, 18},
        {"a path at a coordinate that is not a number", P::kPaths,
         [&](HostileCall& c) { c.arts = {line(0, kNaN, 40, 0)}; }, kCant, 0, 0, false},
        {"a path at infinity", P::kPaths, [&](HostileCall& c) { c.arts = {line(-kInfinity, 0, 40, 0)}; },
         kCant, 0, 0, false},
        {"a path at 3e9, past any 32-bit grid line", P::kPaths,
         [&](HostileCall& c) { c.arts = {line(3e9f, 0, 3e9f + 40, 0)}; }, kCant, 0, 0, false},
        {"a shape at a coordinate that is not a number", P::kArt,
         [&](HostileCall& c) { c.arts = {shape(0, 0, kNaN, 10)}; }, kBadArgument, 0, 0, false},
        {"a shape reaching infinity", P::kArt, [&](HostileCall& c) { c.arts = {shape(0, 0, kInfinity, 10)}; },
         kBadArgument, 0, 0, false},
        {"a shape of no area, padded to 4 x 4", P::kArt,
         [&](HostileCall& c) {
             client.suite().setFeatherDefaults(&c.params, 3, 1, 0.25f);
             c.arts = {shape(0, 0, 0, 0)};
         },
         0, 4, 4},

        // Falloff distances ---------------------------------------------------------------------
        {"distances of zero", P::kPaths,
         [&](HostileCall& c) { c.profiles.falloffA.constant = c.profiles.falloffB.constant = 0; }, kCant, 0,
         0, false},
        {"a distance that is not a number on side A", P::kPaths,
         [&](HostileCall& c) { c.profiles.falloffA.constant = kNaN; }, kCant, 0, 0, false},
        {"a distance that is not a number on side B alone: the range passes it over", P::kPaths,
         [&](HostileCall& c) { c.profiles.falloffB.constant = kNaN; }, 0},
        {"an infinite distance", P::kPaths, [&](HostileCall& c) { c.profiles.falloffB.constant = kInfinity; },
         kCant, 0, 0, false},
        {"the largest distance", P::kPaths,
         [&](HostileCall& c) { c.profiles.falloffA.constant = c.profiles.falloffB.constant = huge; }, kCant,
         0, 0, false},
        {"the smallest distance: its reciprocal overflows", P::kPaths,
         [&](HostileCall& c) { c.profiles.falloffA.constant = c.profiles.falloffB.constant = tiny; }, kCant,
         0, 0, false},
        {"a distance far below the largest: scaled, it overflows", P::kPaths,
         [&](HostileCall& c) {
             c.a = {{-huge, 1.0f / 64, 1.0f / 64}, {1.0f / 64, 1.0f / 64, 1.0f / 64}};
             c.profiles.anchorCount = 2;
             c.profiles.falloffB.constant = 1.0f / 64;
         },
         kCant, 0, 0, false},
        {"a largest distance whose reciprocal is subnormal: restoring would overflow the lowest", P::kPaths,
         [&](HostileCall& c) {
             c.a = {{0x1.d7fd4ap+126f, -0x1.4c86fp+3f, -0x1.fffffep+127f}, {1, 1, 1}};
             c.profiles.anchorCount = 2;
             c.profiles.falloffB.constant = 1;
         },
         kCant, 0, 0, false},
        // The lowest distance infinite, the largest 2^-126: scaled by 2^126 the
        // finite -50 would overflow, and come back infinite.
        {"an infinite lowest distance beside a tiny largest: a finite one would overflow", P::kPaths,
         [&](HostileCall& c) {
             c.a = {{-kInfinity, 0x1p-126f, 0x1p-126f}, {-50, 0x1p-126f, 0x1p-126f}};
             c.profiles.anchorCount = 2;
             c.profiles.falloffB.constant = 0x1p-126f;
         },
         kCant, 0, 0, false},
        {"the same with the finite one a profile's third value", P::kPaths,
         [&](HostileCall& c) {
             c.a = {{-kInfinity, 0x1p-126f, 0x1p-126f}, {0x1p-126f, 0x1p-126f, -50}};
             c.profiles.anchorCount = 2;
             c.profiles.falloffB.constant = 0x1p-126f;
         },
         kCant, 0, 0, false},
        {"the same with the finite one side B's constant", P::kPaths,
         [&](HostileCall& c) {
             c.a = {{-kInfinity, 0x1p-126f, 0x1p-126f}, {0x1p-126f, 0x1p-126f, 0x1p-126f}};
             c.profiles.anchorCount = 2;
             c.profiles.falloffB.constant = -50;
         },
         kCant, 0, 0, false},
        // 1 / 0x1.8p+127 is subnormal: scaled by it and back, a value comes back
        // changed, so the call stops before scaling. The grown rectangle is finite.
        {"a largest distance of 0x1.8p+127 on both sides, constants", P::kPaths,
         [&](HostileCall& c) { c.profiles.falloffA.constant = c.profiles.falloffB.constant = 0x1.8p+127f; },
         kCant, 0, 0, false},
        {"a largest distance of 0x1.8p+127 on both sides, arrays", P::kPaths,
         [&](HostileCall& c) {
             c.a = {{1, 0x1.8p+127f, 3}, {0x1.8p+127f, 0.1f, 5}};
             c.b = {{0x1.8p+127f, 7, 0.3f}, {2, 0x1.8p+127f, 11}};
             c.profiles.anchorCount = 2;
         },
         kCant, 0, 0, false},
        {"an art falloff of zero", P::kArt, [&](HostileCall& c) { c.params.falloffDistance = 0; }, 0},
        {"an art falloff that is not a number: its weight is 1", P::kArt,
         [&](HostileCall& c) { c.params.falloffDistance = kNaN; }, 0},
        {"an infinite art falloff", P::kArt, [&](HostileCall& c) { c.params.falloffDistance = kInfinity; },
         0},
        {"a feather amount that is not a number", P::kArt,
         [&](HostileCall& c) {
             client.suite().setFeatherDefaults(&c.params, 3, 1, 0.25f);
             c.params.featherAmount = kNaN;
         },
         0},

        // Rasters of 0, 1 and 2 pixels ----------------------------------------------------------
        // A raster is the grid's rectangle truncated toward zero: a line on a grid
        // line with a margin of 0.6 truncates to no pixels across, one of 1.2 to 2.
        {"a path raster of no columns", P::kPaths, lineAcross({0, 0}, {0, 40}, 0.5f), kCant},
        {"a path raster of no rows", P::kPaths, lineAcross({0, 0}, {40, 0}, 0.5f), kCant},
        {"a path raster of one column", P::kPaths, lineAcross({0.5f, 0}, {0.5f, 40}, 1), 0, 1, 42},
        {"a path raster of one row", P::kPaths, lineAcross({0, 0.5f}, {40, 0.5f}, 1), 0, 42, 1},
        {"a path raster of two columns", P::kPaths, lineAcross({0, 0}, {0, 40}, 1), 0, 2, 42},
        {"a path raster of two rows", P::kPaths, lineAcross({0, 0}, {40, 0}, 1), 0, 42, 2},
        {"an art raster of no columns", P::kArt, [&](HostileCall& c) { c.arts = {shape(0, 0, 0, 30)}; },
         kBadArgument, 0, 0, false},
        {"an art raster of no rows", P::kArt, [&](HostileCall& c) { c.arts = {shape(0, 0, 30, 0)}; },
         kBadArgument, 0, 0, false},
        {"an art raster of one column", P::kArt, [&](HostileCall& c) { c.arts = {shape(0, 0, 0.5f, 30)}; },
         kCant},
        {"an art raster of one row", P::kArt, [&](HostileCall& c) { c.arts = {shape(0, 0, 30, 0.5f)}; },
         kCant},
        {"an art raster of two columns", P::kArt, [&](HostileCall& c) { c.arts = {shape(0, 0, 1.5f, 30)}; },
         0, 2, 30},
        {"an art raster of two rows", P::kArt, [&](HostileCall& c) { c.arts = {shape(0, 0, 30, 1.5f)}; }, 0,
         30, 2},

        // Solver settings and resolution --------------------------------------------------------
        {"paths with iterations 0", P::kPaths, [&](HostileCall& c) { c.params.iterations = 0; }, 0},
        {"paths with iterations -1", P::kPaths, [&](HostileCall& c) { c.params.iterations = -1; }, 0},
        {"paths with maxDepth 0", P::kPaths, [&](HostileCall& c) { c.params.maxDepth = 0; }, 0},
        {"paths with maxDepth -32768", P::kPaths, [&](HostileCall& c) { c.params.maxDepth = -32768; }, 0},
        {"art with iterations 0", P::kArt, [&](HostileCall& c) { c.params.iterations = 0; }, 0},
        {"art with iterations -1", P::kArt, [&](HostileCall& c) { c.params.iterations = -1; }, 0},
        {"art with maxDepth 0", P::kArt, [&](HostileCall& c) { c.params.maxDepth = 0; }, 0},
        {"art with maxDepth -32768", P::kArt, [&](HostileCall& c) { c.params.maxDepth = -32768; }, 0},
        {"paths do not read the resolution: 0", P::kPaths, [&](HostileCall& c) { c.params.resolution = 0; },
         0},
        {"paths do not read the resolution: not a number", P::kPaths,
         [&](HostileCall& c) { c.params.resolution = kNaN; }, 0},
        {"art at resolution 0", P::kArt, [&](HostileCall& c) { c.params.resolution = 0; }, kCant, 0, 0,
         false},
        {"art at a resolution that is not a number", P::kArt,
         [&](HostileCall& c) { c.params.resolution = kNaN; }, kCant, 0, 0, false},
    };
    for (const HostileCase& c : cases) check(c);
    RecordProperty("hostile_inputs", static_cast<int>(std::size(cases)));
}
