// A fixture for unit tests of the core: a harness Host whose suites are
// installed in the core's module-wide suite pointers, obtained through the
// host's basic suite as the module does, and returned afterwards. Every
// test ends with no host block left live.
#pragma once

#include "Host.h"
#include "base/HostSuites.h"

#include <gtest/gtest.h>

class HostTest : public ::testing::Test {
protected:
    harness::Host host;

    void SetUp() override {
        basicServices = host.basicSuite();
        obtain(blocksSuite);
        obtain(userSuite);
    }

    void TearDown() override {
        EXPECT_EQ(host.leakReport(), "") << "blocks left live";
        host.clearFaults();
        host.clearAllocationBudget();
        giveBack(userSuite);
        giveBack(blocksSuite);
        basicServices = nullptr;
    }

    template <class Suite>
    void obtain(const Suite*& place) {
        const void* table = nullptr;
        ASSERT_EQ(basicServices->obtainSuite(Suite::name, Suite::version, &table), 0) << Suite::name;
        place = static_cast<const Suite*>(table);
    }

    template <class Suite>
    void giveBack(const Suite*& place) {
        if (!place) return;
        basicServices->returnSuite(Suite::name, Suite::version);
        place = nullptr;
    }
};
