// How the host process's heap treats large freed memory.
#pragma once

namespace harness {

// Lets the C library's heap keep freed memory of up to tens of megabytes
// (raster planes, the rasterizer's canvases) for the next request, as a
// host's memory manager does, instead of handing it back to the system and
// faulting fresh pages in on the next call. Once per process; idempotent.
void keepFreedHeapMemory();

}  // namespace harness
