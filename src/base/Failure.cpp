#include "base/Failure.h"

const char* const kHostReturnText = "ZT Return";

void raiseCode(ResultCode code) { throw FzyException{code, nullptr}; }

void checkHostResult(ResultCode code) {
    if (code != kNoError) throw FzyException{code, kHostReturnText};
}

void require(bool condition) {
    if (!condition) raiseCode(kCant);
}
