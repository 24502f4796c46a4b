#include "base/Failure.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

FzyException caught(void (*raise)()) {
    try {
        raise();
    } catch (FzyException e) {
        return e;
    }
    ADD_FAILURE() << "nothing was raised";
    return {};
}

}  // namespace

TEST(FailureTest, FourCharCodesPackFirstCharacterHigh) {
    EXPECT_EQ(fourCharCode("CANT"), 0x43414E54);
    EXPECT_EQ(fourCharCode("!MSG"), 0x214D5347);
    EXPECT_EQ(fourCharCode("pFls"), 0x70466C73);
}

TEST(FailureTest, CheckHostResultPassesZeroOnly) {
    EXPECT_NO_THROW(checkHostResult(0));
    for (ResultCode code : {1, -1, -2147483647 - 1, kNoMemory, 361}) {
        try {
            checkHostResult(code);
            ADD_FAILURE() << code << " did not raise";
        } catch (FzyException e) {
            EXPECT_EQ(e.code, code);
            ASSERT_NE(e.text, nullptr);
            EXPECT_STREQ(e.text, "ZT Return");
        }
    }
}

TEST(FailureTest, RequireAndRaiseCodeCarryNoText) {
    EXPECT_NO_THROW(require(true));
    FzyException failed = caught([] { require(false); });
    EXPECT_EQ(failed.code, kCant);
    EXPECT_EQ(failed.text, nullptr);

    FzyException raised = caught([] { raiseCode(kNotImplemented); });
    EXPECT_EQ(raised.code, kNotImplemented);
    EXPECT_EQ(raised.text, nullptr);
}

TEST(FailureTest, ZtErrorIsAStandardExceptionThatKeepsItsCodeWhenCopied) {
    try {
        throw zt::Error(7);
    } catch (const std::exception& e) {
        const auto* error = dynamic_cast<const zt::Error*>(&e);
        ASSERT_NE(error, nullptr);
        zt::Error copy = *error;
        EXPECT_EQ(copy.code, 7);
    }
}
