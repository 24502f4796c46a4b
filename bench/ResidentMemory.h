// The process's resident memory, as the operating system counts it.
#pragma once

#include <cstdint>

// Bytes resident now; 0 when the system does not say.
int64_t residentBytes();
