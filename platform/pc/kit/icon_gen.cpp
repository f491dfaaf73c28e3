// icon_gen.cpp -- writes the programs' icon as a PNG of one size for the
// desktop's icon theme: the picture the window shows as its icon, drawn
// afresh at each size rather than scaled.
//
//   icon_gen SIZE OUT.png
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/pc/kit/icon.h"

int main(int argc, char** argv) {
    int size = argc == 3 ? std::atoi(argv[1]) : 0;
    if (size < 8 || size > 1024) {
        std::fprintf(stderr, "usage: icon_gen SIZE OUT.png   (SIZE from 8 to 1024)\n");
        return 2;
    }
    std::vector<uint32_t> pixels(static_cast<size_t>(size) * size);
    draw_icon(size, pixels.data());
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB in a little-endian word
    if (!png_image_write_to_file(&image, argv[2], 0, pixels.data(), size * 4, nullptr)) {
        std::fprintf(stderr, "icon_gen: %s: %s\n", argv[2], image.message);
        return 1;
    }
    return 0;
}
