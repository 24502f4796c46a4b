// Telling the user about a failure: a code is looked up in string lists,
// made into a host Unicode string and shown in the host's alert, unless it is
// one of the codes that are never shown.
#pragma once

#include "host/FrameworkSuites.h"
#include <sorvel/HostTypes.h>

#include <cstdint>

// The plug-in's own list of error messages: pairs of key and message.
constexpr int32_t kErrorMessageList = 16050;
// The host's list of messages, numbered by code, consulted for codes 10 to 899.
constexpr int32_t kHostMessageList = 257;

// Whether `code` is one of the codes never shown to the user.
bool isSilent(ResultCode code);

// The message of `code` from list 16050 into `out`, or null when the list has
// none. *isDefault (when given) tells whether the text is the list's default
// (the last pair's message) rather than the code's own.
const char* lookupMessage(PluginHandle plugin, ResultCode code, char* out, int32_t outSize, bool* isDefault);

// Shows `code` to the user, filtered by isSilent and not throttled. Obtains
// for the report whatever suites it needs and is not given, and returns them
// on every way out. Raises nothing: a failure of the reporting ends it quietly.
void showCode(PluginHandle plugin, ResultCode code) noexcept;

// Holds one host Unicode string made from a NUL-terminated byte text; an
// absent text gives an empty holder. A refusal of the host raises zt::Error.
class HostUnicodeString {
public:
    HostUnicodeString(const ZTUnicodeStringSuite* suite, const char* text);
    ~HostUnicodeString();
    HostUnicodeString(const HostUnicodeString&) = delete;
    HostUnicodeString& operator=(const HostUnicodeString&) = delete;

    HostUnicodeStringRef get() const { return string_; }

private:
    const ZTUnicodeStringSuite* suite_;
    HostUnicodeStringRef string_ = nullptr;
};
