// Small text helpers of the shell: bounded copies and one-argument formatting.
#pragma once

#include <sorvel/HostTypes.h>

#include <cstddef>

// Size of the shell's line buffers (notifier names, alert texts).
constexpr std::size_t kLineSize = 256;
// Room for the decimal text of any 32-bit value and its NUL.
constexpr std::size_t kCodeTextSize = 12;

// Writes `format` into the kLineSize-byte `buffer` with its first "%s"
// replaced by `argument` and each "%%" written as one "%". Every other '%'
// (a second "%s" included) is copied as it stands, so a text read from a
// string list can never make the formatter read arguments that are not there.
// Always NUL-terminated; the text is cut at kLineSize - 1 characters.
void formatLine(char* buffer, const char* format, const char* argument);

// The decimal text of `code` into a buffer of at least kCodeTextSize bytes.
void formatCode(char* buffer, ResultCode code);

// Copies at most `count` characters of `source` into `destination` (`size`
// bytes) and ends them with a NUL. Returns 0 when the copy fits, -2 when the
// destination filled first (size - 1 characters kept), -1 for an absent
// destination or source or a zero size.
int copyBounded(char* destination, std::size_t size, const char* source, std::size_t count);

// Whole-string, case-sensitive comparison; an absent text matches nothing.
bool sameText(const char* text, const char* expected);
