// The client's view: the real module file started, its suite acquired the
// way another plug-in acquires it, and everything given back at the end.
#include "Host.h"
#include "basic/WBBasicControl.h"
#include "client/SorvelClient.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

const std::string kModule = harness::executableFolder() + "Sorvel.ztp";

}  // namespace

TEST(SorvelClientTest, TheModuleStartsAndItsPublishedSuiteIsHeldUntilTheClientGoes) {
    harness::Host host;
    const int32_t objectBlocks = WBBasicLiveBlockCount();
    {
        harness::SorvelClient client(host, kModule);
        ASSERT_EQ(host.registeredSuites().size(), 1u);
        EXPECT_EQ(static_cast<const void*>(&client.suite()), host.registeredSuites()[0].procs);
        EXPECT_EQ(host.heldCount(kSorvelSuiteName), 1);
        SorvelParams params{};
        EXPECT_EQ(client.suite().setFalloffDefaults(&params, 2.0f), 0);
        EXPECT_EQ(params.falloffDistance, 20.0f) << "a call through the acquired table";
        host.failCall("", 3, 99);  // left planned: not for the client's shut-down
    }
    EXPECT_EQ(host.heldTotal(), 0) << "the suite and the module's 18 returned";
    EXPECT_EQ(WBBasicLiveBlockCount(), objectBlocks) << "the plug-in object freed at Shutdown";
    EXPECT_EQ(host.leakReport(), "");
}

TEST(SorvelClientTest, AModuleThatCannotStartIsAnErrorWithNothingLeftHeld) {
    harness::Host host;
    host.failCall("obtainSuite", 3, 42);
    EXPECT_THROW(harness::SorvelClient(host, kModule), std::runtime_error);
    EXPECT_EQ(host.heldTotal(), 0);
    EXPECT_THROW(harness::SorvelClient(host, harness::executableFolder() + "NoSuchModule.ztp"),
                 std::runtime_error);
}

TEST(SorvelClientTest, AnArtListOfFilledShapesBecomesOneRasterWithNothingLeftBehind) {
    harness::Host host;
    harness::SorvelClient client(host, kModule);
    SorvelParams params{};
    ASSERT_EQ(client.suite().setColorDefaults(&params, 10.0f, 1.0f), 0);
    ArtHandle result = reinterpret_cast<ArtHandle>(uintptr_t{0x5EE});
    EXPECT_EQ(client.diffuseArt({}, params, &result), 0);
    EXPECT_EQ(result, reinterpret_cast<ArtHandle>(uintptr_t{0x5EE})) << "an empty list: untouched";

    const harness::ArtList arts{harness::addEllipse(host.document(), {0, 0}, 20, 12, {200, 60, 30}),
                                harness::addStar(host.document(), {36, 0}, 12, 5, 5, {40, 90, 220})};
    ASSERT_EQ(client.diffuseArt(arts, params, &result), 0);
    const harness::RasterArt* raster = host.document().rasterArt(result);
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(raster->reference, nullptr);
    EXPECT_EQ(host.document().artCount(), 3u) << "the two shapes and the one raster";
    EXPECT_EQ(host.liveArtSetCount(), 0u) << "the call's art set removed";
    EXPECT_EQ(host.leakReport(), "");
}
