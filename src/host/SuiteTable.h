// Building blocks of the host's suite declarations.
#pragma once

#include <cstddef>

// A place in a suite's table that this module does not call. It has the size
// of a function pointer, so the operations after it sit at their own places.
using ReservedEntry = void (*)();

// Byte offset of operation #n (counted from 1) in a suite's table.
constexpr std::size_t suitePlace(int n) { return static_cast<std::size_t>(n - 1) * sizeof(void*); }
