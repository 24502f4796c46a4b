// A fixture for the shell's unit tests: a harness Host, the message record
// the host keeps for one plug-in, and the module-wide state of the shell
// put back as a freshly loaded module has it after every test.
#pragma once

#include "Host.h"
#include "basic/WBBasicControl.h"
#include "base/HostSuites.h"
#include "shell/Plugin.h"
#include "shell/SorvelPlugin.h"
#include "shell/SuiteAcquisition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class ShellTest : public ::testing::Test {
protected:
    harness::Host host;
    char pluginRecord = 0;  // its address is the plug-in's handle
    HostMessage message{nullptr, reinterpret_cast<PluginHandle>(&pluginRecord), nullptr, host.basicSuite()};
    int32_t objectBlocksBefore = WBBasicLiveBlockCount();

    void TearDown() override {
        resetModuleState();
        EXPECT_EQ(WBBasicLiveBlockCount(), objectBlocksBefore) << "object blocks left live";
        EXPECT_EQ(host.leakReport(), "") << "host blocks left live";
    }

    ResultCode send(const char* caller, const char* selector) {
        message.basicServices = host.basicSuite();
        return handleMessage(caller, selector, &message);
    }

    Plugin* plugin() const { return static_cast<Plugin*>(message.pluginData); }

    // Names of the suites obtained (or returned) successfully, in order.
    std::vector<std::string> suiteNames(bool obtained) const {
        std::vector<std::string> names;
        for (const auto& event : host.suiteLog()) {
            if (event.obtained == obtained && event.result == 0) names.push_back(event.name);
        }
        return names;
    }

    static std::vector<std::string> moduleSuiteOrder() {
        std::vector<std::string> names;
        for (int i = 0; i < moduleSuiteTables.frameworkCount; ++i) {
            names.push_back(moduleSuiteTables.framework[i].name);
        }
        for (const SuiteRow* row = moduleSuiteTables.plugin; row->name; ++row) names.push_back(row->name);
        return names;
    }

    static void resetModuleState() {
        for (int i = 0; i < moduleSuiteTables.frameworkCount; ++i)
            *moduleSuiteTables.framework[i].place = nullptr;
        for (const SuiteRow* row = moduleSuiteTables.plugin; row->name; ++row) *row->place = nullptr;
        suiteUseCount = 0;
        currentPlugin = nullptr;
        basicServices = nullptr;
        reportClock = &calendarSeconds;
    }

    // Ends the plug-in the way a host that drops the module does: Unload
    // returns the suites and frees the SuiteSet, Shutdown frees the object.
    void unloadAndShutDown() {
        if (!message.pluginData) return;
        EXPECT_EQ(send("WB Access", "Unload"), 0);
        EXPECT_EQ(send("WB Interface", "Shutdown"), 0);
    }
};
