// End-to-end tests drive the built module file through the harness, as the
// host would: the file beside the test executable, loaded with its `main`.
#pragma once

#include "Host.h"
#include "basic/WBBasicControl.h"
#include "loader/ModuleLoader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class ModuleTest : public ::testing::Test {
protected:
    int32_t objectBlocksBefore = WBBasicLiveBlockCount();
    harness::Host host;
    harness::PluginModule module{host, harness::executableFolder() + "Sorvel.ztp"};

    void TearDown() override {
        if (module.loaded() && module.pluginData()) {
            EXPECT_EQ(module.send("WB Access", "Unload"), 0);
            EXPECT_EQ(module.send("WB Interface", "Shutdown"), 0);
        }
        EXPECT_EQ(host.heldTotal(), 0) << "suites left held";
        EXPECT_EQ(WBBasicLiveBlockCount(), objectBlocksBefore) << "object blocks left live";
        EXPECT_EQ(host.leakReport(), "");
    }

    // Names of the suites obtained (or returned) successfully, in order.
    std::vector<std::string> suiteNames(bool obtained) const {
        std::vector<std::string> names;
        for (const auto& event : host.suiteLog()) {
            if (event.obtained == obtained && event.result == 0) names.push_back(event.name);
        }
        return names;
    }
};

// The 18 suites in the order the module obtains and returns them.
inline const std::vector<std::string>& moduleSuites() {
    static const std::vector<std::string> names{
        "WB Access Suite",    "WB Plug-ins Suite",  "ZT Notifier Suite",   "ZT Context Suite",
        "TUI Basic Suite",    "WB Blocks Suite",    "ZT Art Suite",        "ZT Art Set Suite",
        "ZT Art Style Suite", "ZT Path Suite",      "ZT Path Style Suite", "ZT Raster Suite",
        "ZT Rasterize Suite", "ZT Real Math Suite", "ZT User Suite",       "ZT Unicode String Suite",
        "WB Suites Suite",    "WB Interface Suite"};
    return names;
}
