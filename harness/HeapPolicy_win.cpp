#include "HeapPolicy.h"

namespace harness {

// The process heap keeps its freed memory as it is.
void keepFreedHeapMemory() {}

}  // namespace harness
