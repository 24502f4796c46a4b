// The one place the stb image libraries are compiled: PNG, JPEG and GIF
// reading (pictures a document's images are made from), PNG writing; the
// writer's rows are compressed by deflatePngData, which makes stb's own
// stream faster.
#include "render/PngDeflate.h"

#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_GIF
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBIW_ZLIB_COMPRESS harness::deflatePngData
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
