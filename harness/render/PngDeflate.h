// The compressed stream of a PNG file's pixel rows, made for the stb
// writer (its STBIW_ZLIB_COMPRESS hook).
#pragma once

namespace harness {

// The zlib stream of `data` that stb's own compressor makes at `quality`,
// byte for byte: the same hash of three bytes, chains of at most 2 × quality
// recent places, the same lazy step and the fixed Huffman codes; only the
// search is faster. Returns a block of *outLength bytes from malloc, or null
// when there is no memory.
unsigned char* deflatePngData(unsigned char* data, int length, int* outLength, int quality);

}  // namespace harness
