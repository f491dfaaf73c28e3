// png_read.cpp -- stb's PNG reader (Debian's libstb-dev), with its other
// formats and its file calls left out.
#include "import/png_read.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_FAILURE_USERMSG
#include <stb/stb_image.h>

uint8_t* decode_png(const uint8_t* bytes, size_t size, int* width, int* height, const char** reason) {
    int channels = 0;
    if (size > 0x7FFFFFFF) {
        *reason = "the file is too large";
        return nullptr;
    }
    uint8_t* rgba = stbi_load_from_memory(bytes, static_cast<int>(size), width, height, &channels, 4);
    if (rgba == nullptr) *reason = stbi_failure_reason();
    return rgba;
}
