// png_read.cpp -- the window's PNG files read back through libpng.
#include "tests/sdl/png_read.h"

#include <png.h>

#include <cstdio>

namespace {

// The decoding alone, with nothing in it for the error's jump to skip.
bool decode(FILE* file, png_structp png, png_infop info) {
    // A libpng error while reading jumps back here with a nonzero value, so a damaged or cut-off
    // file comes out as false.
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

}  // namespace

// On failure *out keeps its old contents and *why is set; on success *why is left alone.
bool read_saved_png(const std::string& path, SavedPng* out, std::string* why) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return *why = "cannot open " + path, false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    bool ok = decode(file, png, info);
    if (!ok) *why = "not a whole PNG: " + path;
    int type = ok ? png_get_color_type(png, info) : 0;
    // At 8 bits each index or colour sample fills one byte, which the row size below relies on.
    if (ok && (png_get_bit_depth(png, info) != 8 || (type != PNG_COLOR_TYPE_PALETTE && type != PNG_COLOR_TYPE_RGB))) {
        ok = false;
        *why = "not an 8-bit indexed or RGB PNG: " + path;
    }
    if (ok) {
        *out = SavedPng{};
        out->width = static_cast<int>(png_get_image_width(png, info));
        out->height = static_cast<int>(png_get_image_height(png, info));
        out->indexed = type == PNG_COLOR_TYPE_PALETTE;
        // A row 640 pixels wide is 640 bytes of indices or 1920 of RGB.
        size_t row_bytes = static_cast<size_t>(out->width) * (out->indexed ? 1 : 3);
        png_bytepp rows = png_get_rows(png, info);
        // The rows belong to libpng and go with its structs below, hence the copy.
        for (int y = 0; y < out->height; ++y) out->pixels.insert(out->pixels.end(), rows[y], rows[y] + row_bytes);
        png_colorp colours = nullptr;
        int count = 0;
        // An RGB file may carry a suggested palette too; it is ignored. Red 1, green 2, blue 3
        // packs to 0x010203.
        if (out->indexed && png_get_PLTE(png, info, &colours, &count) != 0)
            for (int i = 0; i < count; ++i)
                out->palette.push_back(static_cast<uint32_t>(colours[i].red) << 16 | colours[i].green << 8 |
                                       colours[i].blue);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return ok;
}
