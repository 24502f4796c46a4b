// Failures inside the module travel as exceptions that carry a ResultCode;
// every raise goes through the helpers below, so there is one place for a
// breakpoint. They become codes again at the message dispatcher and at the
// suite functions that make art.
#pragma once

#include "host/ResultCodes.h"

#include <exception>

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
