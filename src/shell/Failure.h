// Failures inside the module travel as exceptions that carry a ResultCode;
// every raise goes through the helpers below, so there is one place for a
// breakpoint. They become codes again at the message dispatcher and at the
// suite functions that make art.
#pragma once

#include "host/HostTypes.h"

#include <exception>

// Packs a four-character code, first character in the most significant byte.
constexpr ResultCode fourCharCode(const char (&text)[5]) {
    return static_cast<ResultCode>((static_cast<uint32_t>(static_cast<uint8_t>(text[0])) << 24) |
                                   (static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 16) |
                                   (static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 8) |
                                   static_cast<uint32_t>(static_cast<uint8_t>(text[3])));
}

constexpr ResultCode kNoError = 0;
constexpr ResultCode kNoMemory = fourCharCode("!MEM");          // no memory
constexpr ResultCode kCant = fourCharCode("CANT");              // failed condition or bad argument
constexpr ResultCode kNotImplemented = fourCharCode("!IMP");    // unsupported constant path value
constexpr ResultCode kMessageNotHandled = fourCharCode("!MSG"); // never an error for the host
constexpr ResultCode kPurgeRefused = fourCharCode("pFls");

static_assert(kNoMemory == 0x214D454D && kCant == 0x43414E54 && kNotImplemented == 0x21494D50 &&
              kMessageNotHandled == 0x214D5347 && kPurgeRefused == 0x70466C73);

// The module's own failure: raised and caught by value, not a std::exception.
struct FzyException {
    ResultCode code;
    const char* text;  // "ZT Return" when the code came from a host operation, else null
};

extern const char* const kHostReturnText;  // "ZT Return"

namespace zt {
// Raised only when a text cannot be made into a host Unicode string.
class Error : public std::exception {
public:
    explicit Error(ResultCode code) : code(code) {}
    ResultCode code;
};
}  // namespace zt

[[noreturn]] void raiseCode(ResultCode code);
void checkHostResult(ResultCode code);
void require(bool condition);
