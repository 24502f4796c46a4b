#include "HeapPolicy.h"

#include <malloc.h>

namespace harness {

void keepFreedHeapMemory() {
    static const bool applied = [] {
        // The largest threshold the C library takes: requests below it come
        // from the heap, whose freed memory is reused rather than unmapped;
        // and the heap's top is only given back beyond a gigabyte.
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        return true;
    }();
    (void)applied;
}

}  // namespace harness
