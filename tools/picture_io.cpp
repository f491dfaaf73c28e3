// picture_io.cpp -- PNG through libpng, GIF through giflib, palette colours
// from the player's own palette builder.
#include "tools/picture_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <gif_lib.h>
#include <png.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

// Turns pixel buffers in memory into PNG and GIF files and PNG files back into RGB bytes, with
// plain file helpers beside them. The palette step lays out its colours as the two picture writers
// take them, three bytes an entry. Nothing is shared between calls. The PNG and GIF functions
// return false with a message in error, and the PNG pair gets there by a long jump out of libpng;
// the file helpers report failure by their result alone.
std::vector<uint8_t> palette_colours(ColourScheme scheme) {
    Palette palette;
    clear_palette(&palette);
    build_palette(&palette, scheme);
    std::vector<uint8_t> colours(palette_bytes);
    // Scales 0..63 to 0..255, and the added 31 rounds to nearest: 32 gives 8191 / 63 = 130, and 63
    // gives 255.
    for (uint16_t i = 0; i < palette_bytes; ++i) colours[i] = static_cast<uint8_t>((palette.rgb[i] * 255 + 31) / 63);
    return colours;
}

namespace {

struct PngFile {
    FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
};

// libpng requires that its error handler does not return, so this stores the message in the
// caller's string and jumps to the setjmp of write_png or read_png, which adds the path.
void png_failed(png_structp png, png_const_charp message) {
    std::string* error = static_cast<std::string*>(png_get_error_ptr(png));
    *error = message;
    png_longjmp(png, 1);
}

// Without a handler of its own libpng would print warnings to stderr.
void png_warned(png_structp, png_const_charp) {}

}  // namespace

bool write_png(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels,
               const std::vector<uint8_t>& colours, std::string* error) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        *error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, error, png_failed, png_warned);
    png_infop info = png_create_info_struct(png);
    // Both vectors are built before setjmp, so the jump back from an error skips no destructor and
    // the failure branch can return normally.
    std::vector<png_color> entries(256);
    std::vector<png_bytep> rows(height);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        *error = "cannot write " + path + ": " + *error;
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    int count = static_cast<int>(std::min<size_t>(256, colours.size() / 3));
    for (int i = 0; i < count; ++i) entries[i] = {colours[i * 3], colours[i * 3 + 1], colours[i * 3 + 2]};
    png_set_PLTE(png, info, entries.data(), count);
    // libpng keeps only these pointers, so rows and pixels must outlive png_write_png; pixels must
    // hold width * height bytes.
    for (int y = 0; y < height; ++y) rows[y] = const_cast<png_bytep>(&pixels[static_cast<size_t>(y) * width]);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only here, so a full disk can show up as late as this
    // close.
    if (std::fclose(file) != 0) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

// Width, height and rgb are set only after the whole picture has decoded, so a failure leaves them
// as they were.
bool read_png(const std::string& path, int* width, int* height, std::vector<uint8_t>* rgb, std::string* error) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        *error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    uint8_t signature[8] = {};
    if (std::fread(signature, 1, 8, file) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
        std::fclose(file);
        *error = path + " is not a PNG file";
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, error, png_failed, png_warned);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        *error = "cannot read " + path + ": " + *error;
        return false;
    }
    png_init_io(png, file);
    // The signature check has already consumed these 8 bytes, and libpng must not look for them
    // again.
    png_set_sig_bytes(png, 8);
    // Together these transforms bring palette, grey, 16-bit and alpha pictures to 3 bytes a pixel,
    // the row size the copy below relies on.
    png_read_png(png, info,
                 PNG_TRANSFORM_STRIP_16 | PNG_TRANSFORM_PACKING | PNG_TRANSFORM_EXPAND | PNG_TRANSFORM_STRIP_ALPHA |
                     PNG_TRANSFORM_GRAY_TO_RGB,
                 nullptr);
    *width = static_cast<int>(png_get_image_width(png, info));
    *height = static_cast<int>(png_get_image_height(png, info));
    png_bytepp rows = png_get_rows(png, info);
    rgb->assign(static_cast<size_t>(*width) * *height * 3, 0);
    for (int y = 0; y < *height; ++y) std::memcpy(&(*rgb)[static_cast<size_t>(y) * *width * 3], rows[y], *width * 3);
    // This also frees the decoded rows, so they have to be copied first.
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return true;
}

bool write_gif(const std::string& path, int width, int height, const std::vector<std::vector<uint8_t>>& frames,
               int delay, const std::vector<uint8_t>& colours, std::string* error) {
    // Opened here rather than by giflib, which would make it private (0600).
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        *error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    int code = 0;
    GifFileType* gif = EGifOpenFileHandle(fd, &code);
    if (gif == nullptr) {
        close(fd);
        *error = "cannot create " + path + ": " + GifErrorString(code);
        return false;
    }
    GifColorType entries[256];
    // Reads all 256 entries, so colours must hold at least 768 bytes, where write_png accepts
    // fewer.
    for (int i = 0; i < 256; ++i) entries[i] = {colours[i * 3], colours[i * 3 + 1], colours[i * 3 + 2]};
    ColorMapObject* map = GifMakeMapObject(256, entries);
    // Has to come before the screen descriptor, which writes the version into the header; the
    // extensions below belong to GIF89.
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK;

    // The NETSCAPE2.0 block: repeat for ever.
    const uint8_t loop[3] = {1, 0, 0};
    // Once ok is false, the remaining writes are skipped and gif keeps its first error. In the
    // loop block, 1 is the sub-block id and the two zeros are the repeat count.
    ok = ok && EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK && EGifPutExtensionBlock(gif, 3, loop) == GIF_OK &&
         EGifPutExtensionTrailer(gif) == GIF_OK;
    for (const std::vector<uint8_t>& frame : frames) {
        GraphicsControlBlock control = {DISPOSE_DO_NOT, false, delay, NO_TRANSPARENT_COLOR};
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
             EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
        for (int y = 0; ok && y < height; ++y)
            ok = EGifPutLine(gif, const_cast<GifPixelType*>(&frame[static_cast<size_t>(y) * width]), width) == GIF_OK;
    }
    if (!ok) *error = "cannot write " + path + ": " + GifErrorString(gif->Error);
    GifFreeMapObject(map);
    // Runs even after a failure, because it frees gif and closes fd; its own error is reported
    // only when nothing failed earlier.
    if (EGifCloseFile(gif, &code) != GIF_OK && ok) {
        *error = "cannot write " + path + ": " + GifErrorString(code);
        ok = false;
    }
    return ok;
}

std::string find_in_folder(const std::string& folder, const std::string& name) {
    struct stat info;
    if (stat((folder + "/" + name).c_str(), &info) == 0) return name;
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr) return "";
    std::string found;
    while (const dirent* entry = readdir(directory)) {
        if (strcasecmp(entry->d_name, name.c_str()) != 0) continue;
        // readdir gives no fixed order, so the smallest name in byte order is kept: for a.img,
        // A.IMG wins over A.img.
        if (found.empty() || std::strcmp(entry->d_name, found.c_str()) < 0) found = entry->d_name;
    }
    closedir(directory);
    return found;
}

bool read_file(const std::string& path, std::vector<uint8_t>* bytes) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    bytes->clear();
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes->insert(bytes->end(), chunk, chunk + got);
    // fread returns 0 both at the end and on an error; after an error, bytes keeps what was read
    // so far.
    bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that the file is closed even after a short write.
    return std::fclose(file) == 0 && ok;
}
