// The harness's own promises that the module's tests rely on.
#include "Host.h"
#include "suites/Suites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

TEST(HarnessHostTest, ObtainsAndReturnsByNameAndVersionWithALog) {
    harness::Host host;
    const BasicSuite* basic = host.basicSuite();
    const void* table = nullptr;
    EXPECT_EQ(basic->obtainSuite("WB Blocks Suite", 2, &table), 0);
    EXPECT_NE(table, nullptr);
    EXPECT_EQ(host.heldCount("WB Blocks Suite"), 1);

    EXPECT_EQ(basic->obtainSuite("WB Blocks Suite", 3, &table), harness::kSuiteUnavailable);
    EXPECT_EQ(table, nullptr);
    EXPECT_EQ(basic->obtainSuite("No Such Suite", 1, &table), harness::kSuiteUnavailable);
    EXPECT_EQ(basic->returnSuite("WB Blocks Suite", 2), 0);
    EXPECT_EQ(basic->returnSuite("WB Blocks Suite", 2), harness::kSuiteUnavailable) << "not held";
    EXPECT_EQ(host.heldTotal(), 0);

    const auto& log = host.suiteLog();
    ASSERT_EQ(log.size(), 5u);
    EXPECT_TRUE(log[0].obtained);
    EXPECT_EQ(log[1].version, 3);
    EXPECT_EQ(log[2].name, "No Such Suite");
    EXPECT_FALSE(log[3].obtained);
    EXPECT_EQ(log[3].result, 0);
}

TEST(HarnessHostTest, FaultsHitTheNthCallOfAnOperationOrOfAny) {
    harness::Host host;
    host.failCall("obtainSuite", 2, 11);
    host.failCall("", 4, 22);
    const void* table = nullptr;
    const BasicSuite* basic = host.basicSuite();
    EXPECT_EQ(basic->obtainSuite("WB Blocks Suite", 2, &table), 0);
    EXPECT_EQ(basic->obtainSuite("WB Blocks Suite", 2, &table), 11);
    EXPECT_EQ(basic->returnSuite("WB Blocks Suite", 2), 0);
    EXPECT_EQ(basic->returnSuite("WB Blocks Suite", 2), 22);
    EXPECT_EQ(host.callCount("obtainSuite"), 2);
}

TEST(HarnessHostTest, LeakReportNamesLiveBlocksAndPoisonFillsNewOnes) {
    harness::Host host;
    host.poisonNewBlocks(true);
    const WBBlocksSuite& blocks = harness::blocksSuiteTable;
    void* made = nullptr;
    ASSERT_EQ(blocks.newBlock(256, "mask raster", &made), 0);
    auto* block = static_cast<unsigned char*>(made);
    int zeros = 0;
    for (int i = 0; i < 256; ++i) zeros += block[i] == 0;
    EXPECT_LT(zeros, 16) << "a poisoned block should not read as cleared";
    EXPECT_EQ(host.leakReport(), "mask raster (256 bytes)\n");
    EXPECT_EQ(blocks.disposeBlock(block), 0);
    EXPECT_EQ(blocks.disposeBlock(block), harness::kUnknownBlock);
    EXPECT_EQ(host.leakReport(), "");
}

// Large freed blocks are kept for reuse, as a host's memory manager keeps its
// pages; a kept block is gone for every count, report and budget.
TEST(HarnessHostTest, AFreedLargeBlockIsKeptOutOfEveryCountAndPoisonedWhenHandedOutAgain) {
    harness::Host host;
    const WBBlocksSuite& blocks = harness::blocksSuiteTable;
    const std::size_t large = harness::kKeptBlockBytes * 2;
    void* first = nullptr;
    ASSERT_EQ(blocks.newBlock(large, "values", &first), 0);
    std::fill_n(static_cast<unsigned char*>(first), large, 0);
    ASSERT_EQ(blocks.disposeBlock(first), 0);
    EXPECT_EQ(host.liveBlockCount(), 0u);
    EXPECT_EQ(host.liveBytes(), 0u);
    EXPECT_EQ(host.leakReport(), "");
    EXPECT_EQ(host.blocks().keptBytes(), large);
    EXPECT_EQ(blocks.disposeBlock(first), harness::kUnknownBlock)
        << "a kept block is no block of the module's";

    // The budget counts live bytes only: the kept block takes none of it.
    host.faults().setAllocationBudget(large, kNoMemory);
    host.poisonNewBlocks(true);
    void* again = nullptr;
    ASSERT_EQ(blocks.newBlock(large - 16, "values", &again), 0);
    EXPECT_EQ(again, first) << "the kept block holds the new one";
    EXPECT_EQ(host.blocks().keptBytes(), 0u);
    EXPECT_EQ(host.leakReport(), "values (" + std::to_string(large - 16) + " bytes)\n");
    const auto* bytes = static_cast<const unsigned char*>(again);
    const std::size_t zeros = static_cast<std::size_t>(std::count(bytes, bytes + large - 16, 0));
    EXPECT_LT(zeros, large / 64) << "a reused block is poisoned as a new one is";
    void* beyond = nullptr;
    EXPECT_EQ(blocks.newBlock(32, "flags", &beyond), kNoMemory) << "the budget still holds";
    ASSERT_EQ(blocks.disposeBlock(again), 0);

    // A kept block never serves a request of less than half its size.
    void* small = nullptr;
    ASSERT_EQ(blocks.newBlock(large / 2 - 1, "flags", &small), 0);
    EXPECT_NE(small, first);
    EXPECT_EQ(blocks.disposeBlock(small), 0);
    EXPECT_EQ(host.liveBlockCount(), 0u);
}
