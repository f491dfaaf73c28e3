// menu_png.cpp -- the menu's pictures as the page serves them: a screenshot
// of palette indices (as the picture tool exports them, with all 256 of the
// PC's colours) written again with only the colours it shows, in the same
// pixels, compressed as tightly as zlib does.  Run by the build.
//
//   menu_png IN.png OUT.png
#include <png.h>
#include <stdio.h>

#include <vector>

namespace {

int refuse(const char* path, const char* why) {
    fprintf(stderr, "menu_png: %s: %s\n", path, why);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: menu_png IN.png OUT.png\n");
        return 2;
    }
    FILE* in = fopen(argv[1], "rb");
    if (in == nullptr) return refuse(argv[1], "cannot be opened");
    png_structp reader = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(reader);
    if (setjmp(png_jmpbuf(reader))) {
        fclose(in);
        return refuse(argv[1], "not a PNG file that can be read");
    }
    png_init_io(reader, in);
    png_read_info(reader, info);
    png_uint_32 width = png_get_image_width(reader, info), height = png_get_image_height(reader, info);
    png_colorp palette = nullptr;
    int colours = 0;
    if (png_get_color_type(reader, info) != PNG_COLOR_TYPE_PALETTE || png_get_bit_depth(reader, info) != 8 ||
        png_get_PLTE(reader, info, &palette, &colours) == 0) {
        fclose(in);
        return refuse(argv[1], "not 8-bit palette indices");
    }
    std::vector<png_byte> pixels(static_cast<size_t>(width) * height);
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = &pixels[static_cast<size_t>(y) * width];
    png_read_image(reader, rows.data());
    fclose(in);

    // The colours shown, in the order of their indices.
    int index_of[256];
    for (int& i : index_of) i = -1;
    for (png_byte p : pixels) index_of[p] = 0;
    std::vector<png_color> kept;
    for (int i = 0; i < 256; ++i) {
        if (index_of[i] < 0) continue;
        if (i >= colours) return refuse(argv[1], "an index past its palette");
        index_of[i] = static_cast<int>(kept.size());
        kept.push_back(palette[i]);
    }
    for (png_byte& p : pixels) p = static_cast<png_byte>(index_of[p]);
    png_destroy_read_struct(&reader, &info, nullptr);

    FILE* out = fopen(argv[2], "wb");
    if (out == nullptr) return refuse(argv[2], "cannot be written");
    png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop out_info = png_create_info_struct(writer);
    if (setjmp(png_jmpbuf(writer))) {
        fclose(out);
        return refuse(argv[2], "cannot be written");
    }
    png_init_io(writer, out);
    png_set_compression_level(writer, 9);
    png_set_filter(writer, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(writer, out_info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_set_PLTE(writer, out_info, kept.data(), static_cast<int>(kept.size()));
    png_write_info(writer, out_info);
    png_write_image(writer, rows.data());
    png_write_end(writer, nullptr);
    png_destroy_write_struct(&writer, &out_info);
    return fclose(out) == 0 ? 0 : refuse(argv[2], "cannot be written");
}
