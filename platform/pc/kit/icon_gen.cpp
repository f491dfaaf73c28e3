// icon_gen.cpp -- writes the programs' icon as a PNG for the desktop
// entries and the page: the picture the window shows as its icon.
//
//   icon_gen OUT.png [SIZE]     (SIZE: 64, the window's, when not given)
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/pc/kit/icon.h"

int main(int argc, char** argv) {
    int size = argc == 3 ? std::atoi(argv[2]) : window_icon_size;
    if (argc < 2 || argc > 3 || size < 16 || size > 256) {
        std::fprintf(stderr, "usage: icon_gen OUT.png [SIZE]\n");
        return 2;
    }
    std::vector<uint32_t> pixels(size * size);
    draw_icon(size, pixels.data());
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = size;
    image.height = size;
    image.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB in a little-endian word
    if (!png_image_write_to_file(&image, argv[1], 0, pixels.data(), size * 4, nullptr)) {
        std::fprintf(stderr, "icon_gen: %s: %s\n", argv[1], image.message);
        return 1;
    }
    return 0;
}
