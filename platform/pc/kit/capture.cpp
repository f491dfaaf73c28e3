// capture.cpp -- screenshots as PNG files.
#include "platform/pc/kit/capture.h"

#include <errno.h>
#include <fcntl.h>
#include <png.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <vector>

#include "platform/pc/kit/picture.h"

namespace {

constexpr int largest_number = 99999;

void png_failed(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}

void png_warned(png_structp, png_const_charp) {}

// Encodes the rows into file; nothing in here has a destructor for the
// error's jump to skip.
__attribute__((noinline)) bool encode_png(FILE* file, int width, int height, png_bytep* rows, const png_color* palette, int palette_count,
                std::string* error) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, error, png_failed, png_warned);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        *error = "out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 palette_count > 0 ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (palette_count > 0) png_set_PLTE(png, info, palette, palette_count);
    png_set_rows(png, info, rows);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Writes the PNG into file: with colours (3 bytes each) the pixels are
// palette indices, one byte each, else 3 bytes of red, green and blue.
bool write_png_file(FILE* file, int width, int height, const uint8_t* pixels, const std::vector<uint8_t>& colours,
                    std::string* error) {
    bool indexed = !colours.empty();
    size_t row_bytes = static_cast<size_t>(width) * (indexed ? 1 : 3);
    std::vector<png_bytep> rows(height);
    for (int y = 0; y < height; ++y) rows[y] = const_cast<png_bytep>(pixels + y * row_bytes);
    std::vector<png_color> palette(colours.size() / 3);
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = {colours[i * 3], colours[i * 3 + 1], colours[i * 3 + 2]};
    return encode_png(file, width, height, rows.data(), palette.data(), static_cast<int>(palette.size()), error);
}

}  // namespace

bool capture_screen(const PcScreen& screen, bool cursor_on, const std::string& folder, const std::string& prefix,
                    std::string* path, std::string* error) {
    int fd = -1;
    for (int number = 1; number <= largest_number && fd < 0; ++number) {
        char name[32];
        snprintf(name, sizeof name, "_%04d.png", number);
        *path = folder + "/" + prefix + name;
        fd = open(path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) {
            *error = "cannot write " + *path + ": " + strerror(errno);
            return false;
        }
    }
    if (fd < 0) {
        *error = "no free name for a screenshot in " + folder;
        return false;
    }
    FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        close(fd);
        unlink(path->c_str());
        *error = "cannot write " + *path + ": " + strerror(errno);
        return false;
    }
    bool written;
    if (screen.mode == graphics_mode) {
        std::vector<uint8_t> colours(dac_bytes);
        for (int i = 0; i < dac_bytes; ++i) colours[i] = dac_to_8bit(screen.dac[i] & 0x3F);
        written = write_png_file(file, graphics_width, graphics_height, screen.frame_buffer, colours, error);
    } else {
        std::vector<uint32_t> picture(static_cast<size_t>(text_width) * text_height);
        render_text(screen, cursor_on, cursor_on, picture.data(), text_width);
        std::vector<uint8_t> rgb(picture.size() * 3);
        for (size_t i = 0; i < picture.size(); ++i) {
            rgb[i * 3] = static_cast<uint8_t>(picture[i] >> 16);
            rgb[i * 3 + 1] = static_cast<uint8_t>(picture[i] >> 8);
            rgb[i * 3 + 2] = static_cast<uint8_t>(picture[i]);
        }
        written = write_png_file(file, text_width, text_height, rgb.data(), {}, error);
    }
    errno = 0;
    bool closed = fclose(file) == 0;
    if (written && !closed) *error = errno != 0 ? strerror(errno) : "the file could not be closed";
    if (!written || !closed) {
        *error = "cannot write " + *path + ": " + *error;
        unlink(path->c_str());
        return false;
    }
    return true;
}
