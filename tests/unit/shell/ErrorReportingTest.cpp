#include "ShellFixture.h"

#include "shell/ErrorReporting.h"
#include "shell/TextHelpers.h"

#include <string>

namespace {

class ErrorReportingTest : public ShellTest {
protected:
    // The base class is constructed first, so message already holds the handle when this
    // initializer reads it.
    PluginHandle plugin = message.pluginHandle;

    // These tests call the shell's functions directly, so the module-wide pointer is set by hand.
    // TearDown puts it back to null.
    void SetUp() override { basicServices = host.basicSuite(); }

    // What showCode puts in front of the user for `code`; empty when nothing.
    std::string shown(ResultCode code) {
        // Alerts pile up in the host, so the old ones go first. The count below then belongs to
        // this one call.
        host.clearAlerts();
        showCode(plugin, code);
        EXPECT_LE(host.alerts().size(), 1u);
        return host.alerts().empty() ? std::string() : host.alerts()[0];
    }
};

}  // namespace

TEST_F(ErrorReportingTest, SilentCodesAreTheListedOnesOnly) {
    for (const char* code : {"FMT?", "RFSE", "AFTR", "VALD", "MOOT", "TRSH", "CHEK", "CHIT", "TLTK", "pFls",
                             "S!Fd", "!Acq", "Bchn", "dsRP", "skpE", "DONE", "ASTR", "STOP"}) {
        char text[5] = {code[0], code[1], code[2], code[3], 0};
        EXPECT_TRUE(isSilent(fourCharCode(text))) << code;
    }
    EXPECT_TRUE(isSilent(361));
    for (ResultCode code : {0x444F4E44 /* 'DOND' */, 360, 362, kNoMemory, kCant, -361}) {
        EXPECT_FALSE(isSilent(code)) << code;
    }
}

TEST_F(ErrorReportingTest, KeysMatchAsNumbersOrFourCharacterCodes) {
    ASSERT_EQ(acquireSuites(), 0);
    host.setStringList(kErrorMessageList, {"-5", "minus five", "12abc", "twelve", "FMT?", "format", "AB",
                                           "two letters", "\xA9MEM", "high first byte",
                                           "A\xE9"
                                           "BC",
                                           "high second byte", "7"});
    struct Case {
        const char* reason;
        ResultCode code;
        const char* expected;  // null: nothing found
    } cases[] = {
        {"a negative number", -5, "minus five"},
        {"leading digits before letters", 12, "twelve"},
        {"four characters", fourCharCode("FMT?"), "format"},
        {"a short key counts its missing characters as 0", 0x41420000, "two letters"},
        // Characters are unsigned bytes, packed as the codes themselves are.
        {"a high first byte", static_cast<ResultCode>(0xA94D454Du), "high first byte"},
        {"a high later byte stands for itself alone", 0x41E94243, "high second byte"},
        {"no sign spreads over the bytes above it", static_cast<ResultCode>(0xFFE94243u), nullptr},
        {"no key: an odd list has no default", 13, nullptr},
        {"a key with no message after it", 7, nullptr},
    };
    for (const Case& c : cases) {
        char out[kLineSize];
        bool isDefault = true;
        const char* text = lookupMessage(plugin, c.code, out, kLineSize, &isDefault);
        if (c.expected) {
            ASSERT_NE(text, nullptr) << c.reason;
            EXPECT_STREQ(text, c.expected) << c.reason;
            EXPECT_FALSE(isDefault) << c.reason;
        } else {
            EXPECT_EQ(text, nullptr) << c.reason;
        }
    }
    releaseSuites();
}

TEST_F(ErrorReportingTest, TheLastMessageOfAnEvenListIsTheDefault) {
    ASSERT_EQ(acquireSuites(), 0);
    host.setStringList(kErrorMessageList, {"1", "one", "2", "fallback"});
    char out[kLineSize];
    bool isDefault = false;
    // Code 2 and code 3 get the same text, so the flag alone tells a match by key from the
    // fallback to the last pair.
    EXPECT_STREQ(lookupMessage(plugin, 2, out, kLineSize, &isDefault), "fallback");
    EXPECT_FALSE(isDefault) << "code 2 has this message of its own";
    EXPECT_STREQ(lookupMessage(plugin, 3, out, kLineSize, &isDefault), "fallback");
    EXPECT_TRUE(isDefault);
    host.setStringList(kErrorMessageList, {});
    EXPECT_EQ(lookupMessage(plugin, 3, out, kLineSize, &isDefault), nullptr) << "no list";
    EXPECT_FALSE(isDefault);
    releaseSuites();
}

TEST_F(ErrorReportingTest, TheDefaultMessageReceivesTheCodesText) {
    ASSERT_EQ(acquireSuites(), 0);
    // The last pair's key, 999, matches none of the codes below, so its message serves as the
    // default. The %s takes the code's text and %% becomes one percent sign, while %d stays as
    // written.
    host.setStringList(kErrorMessageList, {"1", "one", "999", "Failed: %s (100%%) %d"});
    struct Case {
        const char* reason;
        ResultCode code;
        const char* expected;
    } cases[] = {
        {"above 0x4000: the four characters", kCant, "Failed: CANT (100%) %d"},
        {"0x4001's first byte is NUL, so its text is empty", 0x4001, "Failed:  (100%) %d"},
        {"16384 itself: decimal", 16384, "Failed: 16384 (100%) %d"},
        {"negative: decimal", -7, "Failed: -7 (100%) %d"},
    };
    for (const Case& c : cases) EXPECT_EQ(shown(c.code), c.expected) << c.reason;
    EXPECT_EQ(shown(1), "one") << "a code's own message is not formatted";
    releaseSuites();
}

TEST_F(ErrorReportingTest, ADefaultOf120CharactersOrMoreIsShownUnformatted) {
    ASSERT_EQ(acquireSuites(), 0);
    // The limit applies to the format and not to the result: 2 + 117 = 119 characters are still
    // formatted, although the outcome has 121. With 2 + 118 = 120 the %s is shown as it stands.
    std::string format119 = "%s" + std::string(117, 'x');
    std::string format120 = "%s" + std::string(118, 'x');
    host.setStringList(kErrorMessageList, {"1", "one", "2", format119});
    EXPECT_EQ(shown(kCant), "CANT" + std::string(117, 'x'));
    host.setStringList(kErrorMessageList, {"1", "one", "2", format120});
    EXPECT_EQ(shown(kCant), format120);
    releaseSuites();
}

TEST_F(ErrorReportingTest, TheHostsListServesCodes10To899) {
    ASSERT_EQ(acquireSuites(), 0);
    // The host's list counts from 1, so code 899 reads entries[898]. Entries 9 and 900 are filled
    // too, which shows that the range check rejects those codes and not a missing text.
    std::vector<std::string> entries(900);
    for (int code : {9, 10, 899, 900}) entries[code - 1] = "host says " + std::to_string(code);
    host.setHostStringList(kHostMessageList, entries);
    EXPECT_EQ(shown(9), "");
    EXPECT_EQ(shown(10), "host says 10");
    EXPECT_EQ(shown(899), "host says 899");
    EXPECT_EQ(shown(900), "");
    EXPECT_EQ(host.heldCount("Lexon Host Init Suite"), 0) << "borrowed for the report only";

    host.setStringList(kErrorMessageList, {"1", "one", "2", "default %s"});
    EXPECT_EQ(shown(10), "host says 10") << "the host's entry beats the plug-in's default";
    EXPECT_EQ(shown(11), "default 11");
    releaseSuites();
}

TEST_F(ErrorReportingTest, SilentAndUnknownCodesShowNothingAndBorrowNothingForLong) {
    ASSERT_EQ(acquireSuites(), 0);
    host.setStringList(kErrorMessageList, {"1", "one", "2", "default %s"});
    for (ResultCode code : {fourCharCode("DONE"), fourCharCode("STOP"), 361}) {
        // Cleared inside the loop so that calls made for one code cannot be blamed on the next.
        host.clearCallLog();
        EXPECT_EQ(shown(code), "");
        EXPECT_TRUE(host.callLog().empty()) << "a silent code calls nothing";
    }
    host.setStringList(kErrorMessageList, {});
    EXPECT_EQ(shown(kNoMemory), "");
    // The 18 are the suites acquireSuites took. The report's extra hold on the user suite has to
    // be gone, leaving the module's own.
    EXPECT_EQ(host.heldTotal(), 18) << "the user suite borrowed for the report was returned";
    EXPECT_EQ(host.heldCount("ZT User Suite"), 1);
    releaseSuites();
}

TEST_F(ErrorReportingTest, BeforeStartUpTheReportBorrowsItsSuitesAndReturnsThem) {
    // The suites are deliberately not acquired here, so the report has to borrow the ones it
    // needs. Entry 42 is the last element, index 41.
    std::vector<std::string> entries(42);
    entries[41] = "host says 42";
    host.setHostStringList(kHostMessageList, entries);
    EXPECT_EQ(shown(42), "host says 42");
    EXPECT_EQ(host.heldTotal(), 0);
    EXPECT_EQ(suiteNames(false), (std::vector<std::string>{"Lexon Host Init Suite", "ZT Unicode String Suite",
                                                           "TUI Basic Suite", "ZT User Suite"}));
    EXPECT_EQ(dialogSuite, nullptr) << "left as it was found";
    EXPECT_EQ(host.liveUnicodeStrings(), 0);

    basicServices = nullptr;
    EXPECT_EQ(shown(42), "") << "no basic suite: nothing can be shown, and nothing breaks";
}

TEST_F(ErrorReportingTest, AHostThatCannotMakeTheStringEndsTheReportQuietly) {
    ASSERT_EQ(acquireSuites(), 0);
    host.setStringList(kErrorMessageList, {"1", "one"});
    // Makes the next makeUnicodeString call fail with 55. The failure is used up by that call, so
    // the second report below succeeds.
    host.failCall("makeUnicodeString", 1, 55);
    EXPECT_EQ(shown(1), "");
    EXPECT_EQ(host.callCount("showAlert"), 0);
    EXPECT_EQ(host.heldTotal(), 18);
    EXPECT_EQ(shown(1), "one") << "the next report works again";
    EXPECT_EQ(host.liveUnicodeStrings(), 0);
    releaseSuites();
}

TEST_F(ErrorReportingTest, HostUnicodeStringRaisesTheHostsCode) {
    ASSERT_EQ(acquireSuites(), 0);
    host.failCall("makeUnicodeString", 1, 66);
    try {
        HostUnicodeString text(unicodeStringSuite, "abc");
        FAIL() << "no exception";
    } catch (const zt::Error& error) {
        EXPECT_EQ(error.code, 66);
    }
    {
        // A null text creates no host string. The inner block ends before the live count is read
        // and before releaseSuites, because the destructor needs the suite to free its string.
        HostUnicodeString empty(unicodeStringSuite, nullptr);
        EXPECT_EQ(empty.get(), nullptr);
        HostUnicodeString text(unicodeStringSuite, "abc");
        std::string held;
        ASSERT_TRUE(host.unicodeText(text.get(), held));
        EXPECT_EQ(held, "abc");
    }
    EXPECT_EQ(host.liveUnicodeStrings(), 0);
    releaseSuites();
}
