#include "HostFixture.h"
#include "basic/WBBasicControl.h"
#include "base/Blocks.h"
#include "base/Failure.h"

#include <gtest/gtest.h>

using BlocksTest = HostTest;

TEST_F(BlocksTest, LabelsAndSizesReachTheHost) {
    void* block = allocBlock(64, "segement copy");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(host.liveBlocksLabelled("segement copy"), 1u);
    EXPECT_EQ(host.liveBytes(), 64u);
    freeBlock(block);
    EXPECT_EQ(host.liveBlockCount(), 0u);
}

TEST_F(BlocksTest, ARefusedAllocationRaisesTheHostsCode) {
    const ResultCode hostCode = 0x7A7A7A7A;
    host.failCall("newBlock", 2, hostCode);
    void* first = allocBlock(8, "32 bit raster");
    try {
        allocBlock(8, "mask raster");
        ADD_FAILURE() << "the second allocation did not raise";
    } catch (FzyException e) {
        EXPECT_EQ(e.code, hostCode);
        EXPECT_STREQ(e.text, "ZT Return");
    }
    // The block obtained before the failure is the caller's to release.
    EXPECT_EQ(host.liveBlockCount(), 1u);
    freeBlock(first);
}

TEST_F(BlocksTest, AllocationsPastTheBudgetAreRefused) {
    host.setAllocationBudget(100, kNoMemory);
    void* block = allocBlock(60, "bias raster");
    EXPECT_THROW(allocBlock(41, "bias raster"), FzyException);
    freeBlock(block);
    block = allocBlock(100, "bias raster");
    freeBlock(block);
}

TEST_F(BlocksTest, FreeingNullRaisesCantWithoutCallingTheHost) {
    const int disposals = host.callCount("disposeBlock");
    try {
        freeBlock(nullptr);
        ADD_FAILURE() << "freeing null did not raise";
    } catch (FzyException e) {
        EXPECT_EQ(e.code, kCant);
        EXPECT_EQ(e.text, nullptr);
    }
    EXPECT_EQ(host.callCount("disposeBlock"), disposals);
}

TEST_F(BlocksTest, AFailedReleaseRaisesTheHostsCode) {
    void* block = allocBlock(4, "air brsh tile");
    host.failCall("disposeBlock", 1, 99);
    try {
        freeBlock(block);
        ADD_FAILURE() << "the failed release did not raise";
    } catch (FzyException e) {
        EXPECT_EQ(e.code, 99);
    }
    freeBlock(block);
}

TEST_F(BlocksTest, WithoutTheBlocksSuiteAllocationRaisesCant) {
    giveBack(blocksSuite);
    try {
        allocBlock(4, "mask raster");
        ADD_FAILURE();
    } catch (FzyException e) {
        EXPECT_EQ(e.code, kCant);
    }
}

TEST(ObjectMemoryTest, ARefusingHostGivesNullAndRaisesNothing) {
    harness::Host host;
    const int32_t live = WBBasicLiveBlockCount();
    host.failCall("WBBasicAllocateBlock", 1, kNoMemory);
    EXPECT_EQ(allocObject(32), nullptr);
    EXPECT_EQ(WBBasicLiveBlockCount(), live);

    struct Counted {
        explicit Counted(int v) : value(v) {}
        int value;
    };
    Counted* object = newObject<Counted>(5);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->value, 5);
    EXPECT_EQ(WBBasicLiveBlockCount(), live + 1);
    deleteObject(object);
    freeObject(nullptr);
    EXPECT_EQ(WBBasicLiveBlockCount(), live);
}
