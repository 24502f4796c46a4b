// The fault plan: the one way a test makes the host refuse something, for
// suite operations and the basic library alike, and the block budget.
#include "HarnessCodes.h"
#include "Host.h"
#include "basic/WBBasicControl.h"
#include "client/PathBuilders.h"
#include "host/WBBasic.h"
#include "suites/Suites.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

class FaultPlanTest : public ::testing::Test {
protected:
    harness::Host host;
    const ZTPathSuite& paths = harness::pathSuiteTable;
    const WBBlocksSuite& blocks = harness::blocksSuiteTable;
    ArtHandle path = harness::addPolyline(host.document(), {{0, 0}, {1, 1}, {2, 0}});

    ResultCode readOne() {
        PathSegment segment{};
        return paths.readSegments(path, 0, 1, &segment);
    }
};

}  // namespace

TEST_F(FaultPlanTest, TheNthCallOfOneOperationFailsAndNoOtherCall) {
    host.failCall("readSegments", 3, 41);
    int16_t count = 0;
    EXPECT_EQ(readOne(), 0);
    EXPECT_EQ(paths.readSegmentCount(path, &count), 0) << "another operation does not count";
    EXPECT_EQ(readOne(), 0);
    EXPECT_EQ(readOne(), 41);
    EXPECT_EQ(readOne(), 0) << "a fault that came due is spent";
    EXPECT_EQ(host.callCount("readSegments"), 4);
    EXPECT_EQ(host.callCount("readSegmentCount"), 1);
    EXPECT_EQ(host.callLog(), (std::vector<std::string>{"readSegments", "readSegmentCount", "readSegments",
                                                        "readSegments", "readSegments"}));
}

TEST_F(FaultPlanTest, TheNthCallOfAnyOperationFailsWhateverItIs) {
    for (int nth = 1; nth <= 3; ++nth) {
        host.failCall("", nth, 50 + nth);
        int16_t count = 0;
        int32_t closed = 0;
        const ResultCode answers[] = {paths.readSegmentCount(path, &count), readOne(),
                                      paths.readClosed(path, &closed)};
        for (int k = 1; k <= 3; ++k)
            EXPECT_EQ(answers[k - 1], k == nth ? 50 + nth : 0) << nth << ", call " << k;
    }
    // Two plans due on one call: the first planned answers, and both are spent.
    host.failCall("readSegments", 1, 61);
    host.failCall("", 1, 62);
    EXPECT_EQ(readOne(), 61);
    EXPECT_EQ(readOne(), 0);
}

TEST_F(FaultPlanTest, AnOperationThatReturnsNothingSpendsTheFaultAndIsServedAnyway) {
    host.failCall("", 1, 71);
    ArtMatrix m = harness::kIdentityMatrix;
    harness::realMathSuiteTable.concatTranslation(&m, 2.0f, 3.0f);
    EXPECT_EQ(m.tx, 2.0f);
    EXPECT_EQ(m.ty, 3.0f);
    EXPECT_EQ(readOne(), 0) << "the fault was spent on the translation";
    EXPECT_EQ(host.callCount("concatTranslation"), 1);
}

TEST_F(FaultPlanTest, TheBasicLibraryIsRefusedThroughTheSamePlan) {
    const int32_t live = WBBasicLiveBlockCount();
    host.failCall("WBBasicAllocateBlock", 2, 81);
    void* first = nullptr;
    void* second = &first;
    EXPECT_EQ(WBBasicAllocateBlock(16, &first), 0);
    EXPECT_EQ(WBBasicAllocateBlock(16, &second), 81);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(WBBasicLiveBlockCount(), live + 1);

    host.failCall("", 1, 82);
    EXPECT_EQ(WBBasicFreeBlock(first), 82) << "a fault on any operation reaches the library too";
    EXPECT_EQ(WBBasicLiveBlockCount(), live + 1) << "a refused free keeps the block";
    EXPECT_EQ(WBBasicFreeBlock(first), 0);
    EXPECT_EQ(WBBasicLiveBlockCount(), live);
    EXPECT_EQ(host.callLog(), (std::vector<std::string>{"WBBasicAllocateBlock", "WBBasicAllocateBlock",
                                                        "WBBasicFreeBlock", "WBBasicFreeBlock"}));
}

TEST(FaultPlanWithoutHostTest, TheBasicLibraryServesWhenNoHostPlansAnything) {
    {
        harness::Host host;
        host.failCall("WBBasicAllocateBlock", 1, 91);
    }
    void* block = nullptr;
    EXPECT_EQ(WBBasicAllocateBlock(8, &block), 0) << "the host and its plan are gone";
    EXPECT_EQ(WBBasicFreeBlock(block), 0);
    void* place = &block;
    EXPECT_EQ(harness::blocksSuiteTable.newBlock(8, "late", &place), harness::kNoHost);
    EXPECT_EQ(place, nullptr);
}

TEST(FaultPlanWithoutHostTest, FreeingEveryBlockEmptiesTheLibraryWhichServesOn) {
    ASSERT_EQ(WBBasicLiveBlockCount(), 0) << "blocks of no one else's are freed";
    void* kept[3] = {};
    for (void*& block : kept) ASSERT_EQ(WBBasicAllocateBlock(16, &block), 0);
    EXPECT_EQ(WBBasicFreeAllBlocks(), 3);
    EXPECT_EQ(WBBasicLiveBlockCount(), 0);
    EXPECT_EQ(WBBasicFreeAllBlocks(), 0) << "nothing left the second time";
    void* block = nullptr;
    EXPECT_EQ(WBBasicAllocateBlock(8, &block), 0);
    EXPECT_EQ(WBBasicLiveBlockCount(), 1);
    EXPECT_EQ(WBBasicFreeBlock(block), 0);
    EXPECT_EQ(WBBasicLiveBlockCount(), 0);
}

TEST_F(FaultPlanTest, TheBudgetRefusesBlocksThatWouldPassItUntilBytesAreGivenBack) {
    host.setAllocationBudget(100, 33);
    void* a = nullptr;
    void* b = nullptr;
    void* c = nullptr;
    EXPECT_EQ(blocks.newBlock(60, "a", &a), 0);
    EXPECT_EQ(blocks.newBlock(41, "b", &b), 33) << "61 + 41 bytes pass 100";
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(blocks.newBlock(40, "b", &b), 0) << "exactly 100";
    EXPECT_EQ(blocks.disposeBlock(a), 0);
    EXPECT_EQ(blocks.newBlock(60, "c", &c), 0) << "room again";
    host.clearAllocationBudget();
    EXPECT_EQ(blocks.newBlock(1000, "a", &a), 0);
    for (void* block : {a, b, c}) EXPECT_EQ(blocks.disposeBlock(block), 0);
    EXPECT_EQ(host.leakReport(), "");
}

TEST_F(FaultPlanTest, AMisspeltOperationIsAnErrorNotAPlanThatNeverComesDue) {
    EXPECT_THROW(host.failCall("readSegment", 1, 1), std::invalid_argument);
    EXPECT_THROW(host.callCount("newblock"), std::invalid_argument);
    for (std::size_t k = 0; k < harness::kOperationCount; ++k) {
        const auto operation = static_cast<harness::Operation>(k);
        EXPECT_EQ(harness::operationNamed(harness::operationName(operation)), operation) << k;
    }
}
