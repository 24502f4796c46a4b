// The one place the stb image libraries are compiled: PNG only, reading and
// writing; the writer's rows are compressed by deflatePngData, which makes
// stb's own stream faster.
#include "render/PngDeflate.h"

#define STBI_ONLY_PNG
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBIW_ZLIB_COMPRESS harness::deflatePngData
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
