// Result codes of the harness's own. The module passes any code it does not
// know on unchanged, so each of these reaches a test as it was answered and
// says which check of the harness refused the call.
#pragma once

#include "host/ResultCodes.h"

namespace harness {

// A suite the harness does not provide at that version, or one not held.
constexpr ResultCode kSuiteUnavailable = fourCharCode("!SUI");
// A block the harness never handed out.
constexpr ResultCode kUnknownBlock = fourCharCode("!BLK");
// A string list entry that does not exist.
constexpr ResultCode kNoStringEntry = fourCharCode("!STR");
// A reference (pin, context, string) the harness never handed out.
constexpr ResultCode kUnknownReference = fourCharCode("!REF");

// An art handle the document never made.
constexpr ResultCode kUnknownArt = fourCharCode("!ART");
// An art handle of an art already removed.
constexpr ResultCode kRemovedArt = fourCharCode("!DEL");
// An art of the other kind: a raster where a path is wanted, or the reverse.
constexpr ResultCode kWrongArtKind = fourCharCode("!KND");
// An art set handle the document never made.
constexpr ResultCode kUnknownArtSet = fourCharCode("!SET");
// An art set handle of a set already removed.
constexpr ResultCode kRemovedArtSet = fourCharCode("!SDL");
// A path with no segments has no bounds; nor has an art set with nothing that has bounds.
constexpr ResultCode kEmptyPath = fourCharCode("!EMP");
// A null place, an unknown kind, a size that makes no sense.
constexpr ResultCode kBadArgument = fourCharCode("!ARG");
// A range of segments outside the path, a box outside the raster or the tile's buffer.
constexpr ResultCode kOutOfRange = fourCharCode("!RNG");

// An operation of a table the harness offers but does not serve yet.
constexpr ResultCode kNotServed = fourCharCode("!SRV");
// A host operation was called while no Host exists.
constexpr ResultCode kNoHost = fourCharCode("!HST");
// The harness's own code threw while serving a call; the exception stopped
// at the trampoline and never reached the module's frames.
constexpr ResultCode kHarnessException = fourCharCode("!EXC");

}  // namespace harness
