/*
 * Pins down the small text routines at their limits: a bounded copy, a one-argument line format, a
 * decimal code and an exact comparison. The first three write into buffers the caller owns, so
 * their tests run on local arrays and, for the copy and the line, plant an 'x' just past the
 * permitted size to catch an overrun. Most cases sit in tables whose reason text is printed when a
 * check fails.
 */
#include "shell/TextHelpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

struct BoundedCase {
    const char* reason;
    bool withDestination;
    std::size_t size;
    const char* source;
    std::size_t count;
    int expected;
    const char* text;  // the destination afterwards; null: not looked at
};

// The result is 0 when the count or the source's NUL ends the copy, -2 when room runs out first
// and -1 for unusable arguments. With size 4 and count 4, abcdef keeps abc and its NUL, hence -2.
const BoundedCase boundedCases[] = {
    {"fills up first: size - 1 characters kept", true, 8, "KestorySorvel", 8, -2, "Kestory"},
    {"count reached first: a NUL follows", true, 8, "KestorySorvel", 3, 0, "Kes"},
    {"the source's NUL ends the copy", true, 8, "Kes", 8, 0, "Kes"},
    {"count equal to size leaves no room for the NUL", true, 4, "abcdef", 4, -2, "abc"},
    {"source exactly fits with its NUL", true, 4, "abc", 10, 0, "abc"},
    {"count 0 empties the destination", true, 8, "abc", 0, 0, ""},
    {"absent source empties the destination", true, 8, nullptr, 3, -1, ""},
    {"size 0 writes nothing", true, 0, "abc", 3, -1, nullptr},
    {"absent destination with a count", false, 8, "abc", 3, -1, nullptr},
    {"absent destination, count 0 and size 0", false, 0, "abc", 0, 0, nullptr},
    {"absent destination, count 0 and a size", false, 8, "abc", 0, -1, nullptr},
};

}  // namespace

TEST(CopyBoundedTest, KeepsWhatFitsAndSaysWhy) {
    for (const BoundedCase& c : boundedCases) {
        char buffer[16];
        std::memset(buffer, 'x', sizeof buffer);
        int result = copyBounded(c.withDestination ? buffer : nullptr, c.size, c.source, c.count);
        EXPECT_EQ(result, c.expected) << c.reason;
        // Rows with null text leave the buffer without a NUL, so a string comparison would read
        // past its end.
        if (c.text) {
            EXPECT_STREQ(buffer, c.text) << c.reason;
        }
        if (c.size < sizeof buffer) {
            EXPECT_EQ(buffer[c.size], 'x') << c.reason << ": wrote past size";
        }
    }
}

TEST(FormatLineTest, SubstitutesOneArgumentAndNothingElse) {
    struct Case {
        const char* reason;
        const char* format;
        const char* expected;
    } cases[] = {
        {"the notifier name", "%s App Started Notifier", "KestorySorvel App Started Notifier"},
        {"%% is one %", "100%% of %s", "100% of KestorySorvel"},
        {"other conversions are copied, never read", "%d%n%x %s %p", "%d%n%x KestorySorvel %p"},
        {"a second %s is copied", "%s and %s", "KestorySorvel and %s"},
        {"a trailing % stays", "rate %", "rate %"},
        {"no conversion at all", "plain", "plain"},
    };
    for (const Case& c : cases) {
        char buffer[kLineSize];
        formatLine(buffer, c.format, "KestorySorvel");
        EXPECT_STREQ(buffer, c.expected) << c.reason;
    }
}

TEST(FormatLineTest, CutsAtTheLineSize) {
    std::string format(300, 'a');
    // One byte more than the line, as a guard; 300 letters and the tail make 305 characters, so
    // the text has to be cut.
    char buffer[kLineSize + 1];
    buffer[kLineSize] = 'x';
    formatLine(buffer, "%s tail", format.c_str());
    EXPECT_EQ(std::strlen(buffer), kLineSize - 1);
    EXPECT_EQ(buffer[kLineSize], 'x');
}

// INT32_MIN gives the longest text, 11 characters and a NUL, and has no positive counterpart in 32
// bits.
TEST(FormatCodeTest, WritesAnyCodeInDecimal) {
    struct Case {
        ResultCode code;
        const char* expected;
    } cases[] = {{INT32_MIN, "-2147483648"}, {-7, "-7"}, {16384, "16384"}, {INT32_MAX, "2147483647"}};
    for (const Case& c : cases) {
        char buffer[kCodeTextSize];
        formatCode(buffer, c.code);
        EXPECT_STREQ(buffer, c.expected);
    }
}

TEST(SameTextTest, IsExactAndCaseSensitive) {
    EXPECT_TRUE(sameText("WB Access", "WB Access"));
    EXPECT_FALSE(sameText("WB access", "WB Access"));
    EXPECT_FALSE(sameText("WB Access ", "WB Access"));
    EXPECT_FALSE(sameText(nullptr, "WB Access"));
}
