// Result codes: the module's own four-character codes and the packing they
// share with the host's. A ResultCode of 0 is success; any other value that is
// not one of these is a host code and is passed on unchanged.
#pragma once

#include <sorvel/HostTypes.h>

#include <cstdint>

// Packs a four-character code, first character in the most significant byte.
constexpr ResultCode fourCharCode(const char (&text)[5]) {
    return static_cast<ResultCode>((static_cast<uint32_t>(static_cast<uint8_t>(text[0])) << 24) |
                                   (static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 16) |
                                   (static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 8) |
                                   static_cast<uint32_t>(static_cast<uint8_t>(text[3])));
}

constexpr ResultCode kNoError = 0;
constexpr ResultCode kNoMemory = fourCharCode("!MEM");           // no memory
constexpr ResultCode kCant = fourCharCode("CANT");               // failed condition or bad argument
constexpr ResultCode kNotImplemented = fourCharCode("!IMP");     // unsupported constant path value
constexpr ResultCode kMessageNotHandled = fourCharCode("!MSG");  // never an error for the host
constexpr ResultCode kPurgeRefused = fourCharCode("pFls");

static_assert(kNoMemory == 0x214D454D && kCant == 0x43414E54 && kNotImplemented == 0x21494D50 &&
              kMessageNotHandled == 0x214D5347 && kPurgeRefused == 0x70466C73);
