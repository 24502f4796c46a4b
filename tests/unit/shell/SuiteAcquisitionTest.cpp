/*
 * Checks how the module's host suites are obtained, counted and returned, by calling the
 * acquisition functions directly instead of sending messages. The tests compare the host's suite
 * log and held total with the row order of the suite tables, and look at the globals those rows
 * point to. Failures are injected at a chosen suite or return call, to pin down which rows are
 * left held. The last test swaps in a small table of its own with optional rows.
 */
#include "ShellFixture.h"

#include "base/Blocks.h"

namespace {

class SuiteAcquisitionTest : public ShellTest {
protected:
    // No message goes through send here, so the module's basicServices must be set by hand, and
    // before each test, because TearDown nulls it.
    void SetUp() override { basicServices = host.basicSuite(); }
};

}  // namespace

TEST_F(SuiteAcquisitionTest, ObtainsEighteenInTableOrderAndReturnsThemInTheSameOrder) {
    ASSERT_EQ(acquireSuites(), 0);
    EXPECT_EQ(suiteUseCount, 1);
    EXPECT_EQ(suiteNames(true), moduleSuiteOrder());
    EXPECT_EQ(host.heldTotal(), 18);
    // The name order alone would not notice a row that stores into the wrong global, so two places
    // are compared with the host's own tables.
    EXPECT_EQ(static_cast<const void*>(pathSuite), host.suiteTable("ZT Path Suite", 10));
    EXPECT_EQ(static_cast<const void*>(dialogSuite), host.suiteTable("TUI Basic Suite", 12));

    ASSERT_EQ(releaseSuites(), 0);
    EXPECT_EQ(suiteNames(false), moduleSuiteOrder()) << "returned in obtaining order, not reversed";
    EXPECT_EQ(host.heldTotal(), 0);
    EXPECT_EQ(accessSuite, nullptr);
    EXPECT_EQ(interfaceSuite, nullptr);
}

TEST_F(SuiteAcquisitionTest, NestedAcquisitionsReturnOnlyAtTheOutermostRelease) {
    ASSERT_EQ(acquireSuites(), 0);
    // Drops the outer acquisition's entries, so the empty log below speaks for the inner pair
    // alone.
    host.clearSuiteLog();
    ASSERT_EQ(acquireSuites(), 0);
    EXPECT_EQ(suiteUseCount, 2);
    ASSERT_EQ(releaseSuites(), 0);
    EXPECT_EQ(suiteUseCount, 1);
    EXPECT_TRUE(host.suiteLog().empty()) << "the inner pair obtains and returns nothing";
    EXPECT_EQ(host.heldTotal(), 18);
    ASSERT_EQ(releaseSuites(), 0);
    EXPECT_EQ(host.heldTotal(), 0);
}

TEST_F(SuiteAcquisitionTest, AMissingSuiteStopsTheAcquisitionAndTheSetReturnsWhatCameBefore) {
    host.withdrawSuite("ZT Path Suite");
    SuiteSet* set = makeSuiteSet();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->error, harness::kSuiteUnavailable);
    EXPECT_EQ(set->requiredCount, 13);
    EXPECT_EQ(suiteUseCount, 0) << "a failed acquisition leaves the count alone";
    EXPECT_EQ(host.heldTotal(), 9) << "the five framework suites and plug-in rows 1 to 4";

    suiteUseCount = 1;  // as start-up forces it
    destroySuiteSet(set);
    std::vector<std::string> firstNine = moduleSuiteOrder();
    firstNine.resize(9);
    EXPECT_EQ(suiteNames(false), firstNine);
    EXPECT_EQ(host.heldTotal(), 0);
    EXPECT_EQ(pathSuite, nullptr);
    EXPECT_EQ(artStyleSuite, nullptr);
}

TEST_F(SuiteAcquisitionTest, AFailedReturnStopsTheReleaseWithTheLaterRowsHeld) {
    ASSERT_EQ(acquireSuites(), 0);
    // The five framework suites go back first, so the seventh return is plug-in row 2. Six succeed
    // before it, leaving 18 - 6 = 12 held.
    host.failCall("returnSuite", 7, 77);  // plug-in row 2, "ZT Art Suite"
    EXPECT_EQ(releaseSuites(), 77);
    EXPECT_EQ(blocksSuite, nullptr);
    EXPECT_NE(artSuite, nullptr) << "the failing row stays held";
    EXPECT_NE(interfaceSuite, nullptr);
    EXPECT_EQ(host.heldTotal(), 12);
    // Hands back the twelve by hand. A non-null place marks a row still held, which skips row 1.
    for (const SuiteRow* row = moduleSuiteTables.plugin; row->name; ++row) {
        if (*row->place) basicServices->returnSuite(row->name, row->version);
    }
}

namespace {

// TearDown resets only the places in moduleSuiteTables, not these three.
const void* requiredSuite = nullptr;
const void* firstOptional = nullptr;
const void* secondOptional = nullptr;

// A null name ends the required rows; its version field tells whether optional rows follow or the
// table ends.
const SuiteRow optionalRows[] = {
    {"WB Blocks Suite", 2, &requiredSuite},
    {nullptr, kOptionalRowsFollow, nullptr},
    {"Late Suite", 1, &firstOptional},
    {"ZT User Suite", 10, &secondOptional},
    {nullptr, 0, nullptr},
};
const SuiteTables tablesWithOptionalRows{nullptr, 0, optionalRows};

}  // namespace

TEST_F(SuiteAcquisitionTest, OptionalSuitesAreTriedAgainUntilHeldAndReturnedWithTheSet) {
    SuiteSet set{};
    buildSuiteSet(set, tablesWithOptionalRows);
    EXPECT_EQ(set.error, 0) << "a missing optional suite is never an error";
    EXPECT_EQ(set.requiredCount, 1);
    EXPECT_EQ(set.optionalCount, 2);
    EXPECT_EQ(set.optionalHeld, 1);
    EXPECT_EQ(firstOptional, nullptr);
    EXPECT_NE(secondOptional, nullptr);

    host.clearSuiteLog();
    refreshOptionalSuites(set);
    // The log records failed attempts too, so this one entry is the retry.
    ASSERT_EQ(host.suiteLog().size(), 1u) << "only the missing one is tried again";
    EXPECT_EQ(host.suiteLog()[0].name, "Late Suite");

    static const int lateTable = 0;
    host.provideSuite("Late Suite", 1, &lateTable);
    refreshOptionalSuites(set);
    EXPECT_EQ(set.optionalHeld, 2);
    EXPECT_EQ(firstOptional, &lateTable);

    host.clearSuiteLog();
    ASSERT_EQ(releaseSuiteSet(set), 0);
    // Table order again, although "Late Suite" was obtained last.
    EXPECT_EQ(suiteNames(false),
              (std::vector<std::string>{"WB Blocks Suite", "Late Suite", "ZT User Suite"}));
    EXPECT_EQ(set.optionalHeld, 0);
    EXPECT_EQ(host.heldTotal(), 0);
}
