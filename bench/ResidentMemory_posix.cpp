#include "ResidentMemory.h"

#include <unistd.h>

#include <fstream>

int64_t residentBytes() {
    // statm: total program size, then resident pages.
    std::ifstream statm("/proc/self/statm");
    int64_t size = 0;
    int64_t resident = 0;
    if (!(statm >> size >> resident)) return 0;
    return resident * static_cast<int64_t>(sysconf(_SC_PAGESIZE));
}
