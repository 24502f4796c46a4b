#include "shell/ErrorReporting.h"

#include "base/Failure.h"
#include "base/HostSuites.h"
#include "shell/TextHelpers.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

const ResultCode silentCodes[] = {
    fourCharCode("FMT?"),
    fourCharCode("RFSE"),
    fourCharCode("AFTR"),
    fourCharCode("VALD"),
    fourCharCode("MOOT"),
    fourCharCode("TRSH"),
    fourCharCode("CHEK"),
    fourCharCode("CHIT"),
    fourCharCode("TLTK"),
    fourCharCode("pFls"),
    fourCharCode("S!Fd"),
    fourCharCode("!Acq"),
    fourCharCode("Bchn"),
    fourCharCode("dsRP"),
    fourCharCode("skpE"),
    fourCharCode("DONE"),
    fourCharCode("ASTR"),
    fourCharCode("STOP"),
    361,
    0,
};

constexpr std::size_t kKeySize = 32;
constexpr std::size_t kLongestFormattedDefault = 119;

// A key is a decimal number when it starts like one, else a four-character code.
ResultCode keyValue(const char* key) {
    if (key[0] == '-' || std::isdigit(static_cast<unsigned char>(key[0]))) {
        long long value = std::strtoll(key, nullptr, 10);
        if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
        if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
        return static_cast<ResultCode>(value);
    }
    uint32_t value = 0;
    bool ended = false;
    for (int i = 0; i < 4; ++i) {
        ended = ended || key[i] == '\0';
        // Unsigned, as codes are packed: a signed byte from 0x80 up would
        // spread its sign over the characters before it, and the key could
        // never match the code it names.
        const uint32_t character = ended ? 0 : static_cast<uint8_t>(key[i]);
        value |= character << (24 - 8 * i);
    }
    return static_cast<ResultCode>(value);
}

bool lookupEntry(HostStringSource source, int32_t list, int32_t index, char* out, int32_t size) {
    out[0] = '\0';
    return dialogSuite->lookupIndexedString(source, list, index, out, size) == kNoError && out[0] != '\0';
}

// A suite obtained for the span of one report.
template <class Suite>
struct BorrowedSuite {
    const Suite* suite = nullptr;
    bool obtained = false;

    void obtain() {
        if (!basicServices) return;
        const void* table = nullptr;
        obtained = basicServices->obtainSuite(Suite::name, Suite::version, &table) == kNoError;
        if (obtained) suite = static_cast<const Suite*>(table);
    }
    void giveBack() {
        if (obtained) basicServices->returnSuite(Suite::name, Suite::version);
        obtained = false;
        suite = nullptr;
    }
};

// The text of a code for a default message's "%s".
void codeText(char* buffer, ResultCode code) {
    if (code > 0x4000) {
        const auto bits = static_cast<uint32_t>(code);
        for (int i = 0; i < 4; ++i) buffer[i] = static_cast<char>(bits >> (24 - 8 * i));
        buffer[4] = '\0';
    } else {
        formatCode(buffer, code);
    }
}

// The texts for the user; null when nothing is to be shown.
const char* findText(PluginHandle plugin, ResultCode code, char* bufferA, char* bufferB) {
    bool isDefault = false;
    const char* text = lookupMessage(plugin, code, bufferA, kLineSize, &isDefault);
    if (text && !isDefault) return text;
    if (code >= 10 && code <= 899) {
        BorrowedSuite<LexonHostInitSuite> hostInit;
        hostInit.obtain();
        if (hostInit.suite) {
            HostStringSource source = hostInit.suite->hostStringSource();
            if (lookupEntry(source, kHostMessageList, code, bufferB, kLineSize)) {
                text = bufferB;
                isDefault = false;
            }
        }
        hostInit.giveBack();
    }
    if (!text) return nullptr;
    if (isDefault && std::strlen(text) <= kLongestFormattedDefault) {
        char argument[kCodeTextSize];
        codeText(argument, code);
        formatLine(bufferB, text, argument);
        text = bufferB;
    }
    return text;
}

}  // namespace

bool isSilent(ResultCode code) {
    for (const ResultCode* silent = silentCodes; *silent; ++silent) {
        if (*silent == code) return true;
    }
    return false;
}

const char* lookupMessage(PluginHandle plugin, ResultCode code, char* out, int32_t outSize, bool* isDefault) {
    if (isDefault) *isDefault = false;
    if (!dialogSuite) return nullptr;
    int32_t n = 1;
    for (;;) {
        char key[kKeySize] = {};
        if (!lookupEntry(plugin, kErrorMessageList, n, key, kKeySize)) {
            if (n == 1) return nullptr;
            --n;
            if (isDefault) *isDefault = true;
            break;
        }
        if (keyValue(key) == code) {
            ++n;
            break;
        }
        n += 2;
    }
    return lookupEntry(plugin, kErrorMessageList, n, out, outSize) ? out : nullptr;
}

void showCode(PluginHandle plugin, ResultCode code) noexcept {
    if (isSilent(code)) return;
    BorrowedSuite<TUIBasicSuite> dialog;
    if (!dialogSuite) {
        dialog.obtain();
        if (!dialog.suite) {
            dialog.giveBack();
            return;
        }
        dialogSuite = dialog.suite;
    }
    BorrowedSuite<ZTUserSuite> user;
    user.obtain();
    if (user.suite) {
        char bufferA[kLineSize];
        char bufferB[kLineSize];
        if (const char* text = findText(plugin, code, bufferA, bufferB)) {
            // The Unicode string suite is not held before start-up or after a
            // failed one; the report then borrows it like the user suite.
            BorrowedSuite<ZTUnicodeStringSuite> strings;
            const ZTUnicodeStringSuite* stringSuite = unicodeStringSuite;
            if (!stringSuite) {
                strings.obtain();
                stringSuite = strings.suite;
            }
            if (stringSuite) {
                try {
                    HostUnicodeString alert(stringSuite, text);
                    user.suite->showAlert(alert.get());
                } catch (...) {
                    // The host could not make the string: the alert is not shown.
                }
            }
            strings.giveBack();
        }
    }
    if (dialog.obtained) {
        dialog.giveBack();
        dialogSuite = nullptr;
    }
    user.giveBack();
}

HostUnicodeString::HostUnicodeString(const ZTUnicodeStringSuite* suite, const char* text) : suite_(suite) {
    if (!text) return;
    ResultCode result = suite_->makeUnicodeString(&string_, text, std::strlen(text), 0);
    if (result != kNoError) {
        string_ = nullptr;
        throw zt::Error(result);
    }
}

HostUnicodeString::~HostUnicodeString() {
    if (string_) suite_->disposeUnicodeString(&string_);
}
