// picture_io.h -- the host side of pictures: palette colours in 8 bits,
// raw picture files, PNG and GIF files, and finding a file the way the
// player does.
#pragma once

#include <stdint.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "player/palette.h"

// The 256 colours of a scheme's palette as 8-bit red, green, blue, as the
// window shows them (dac_to_8bit).
std::vector<uint8_t> palette_colours(ColourScheme scheme);

// --- reading ----------------------------------------------------------------
//
// Inputs are plain files.  A FIFO, a socket or a device is refused at once,
// without waiting on it, and no reader takes more than the picture needs.

// Whether path is a plain file that can be read; else the error says what
// it is instead.
bool plain_input(const std::string& path, std::string* error);

// giflib's words for one of its error codes (some failures set none).
std::string gif_error_text(int code);

// The first size bytes of a raw picture file; pixels holds fewer when the
// file is shorter.
bool read_picture(const std::string& path, size_t size, std::vector<uint8_t>* pixels, std::string* error);

// A picture from a PNG or a GIF file.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;      // 8-bit red, green, blue a pixel, alpha dropped
    std::vector<uint8_t> indices;  // the palette index of each pixel, when the file is indexed
    std::vector<uint8_t> palette;  // the file's palette, 3 bytes an entry, when it is indexed
};

// The largest side of an image read at any size.
constexpr int largest_image_side = 4096;

// Reads a PNG, or the first picture of a GIF, told apart by their
// signatures.  With width and height (not 0) a file of another size is
// refused from its header, before a pixel is decoded, with both sizes in
// the error; with 0 and 0 any size up to largest_image_side is read.
bool read_image(const std::string& path, int width, int height, Image* image, std::string* error);

// --- writing ----------------------------------------------------------------
//
// An output goes into a temporary file beside it and is renamed over it
// once it is complete: after any failure (a full disk, a file size limit, a
// signal) there is no partial file, and a file that was there is whole.  A
// FIFO or a device as the output is written straight into.

// An 8-bit indexed PNG with the given colours (up to 256 entries).
bool write_png(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels,
               const std::vector<uint8_t>& colours, std::string* error);

// An endlessly looping animated GIF; delay in hundredths of a second.
bool write_gif(const std::string& path, int width, int height, const std::vector<std::vector<uint8_t>>& frames,
               int delay, const std::vector<uint8_t>& colours, std::string* error);

// A raw picture file.
bool write_picture(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);

// --- names ------------------------------------------------------------------

// Whether two paths lead to the same file (the same device and inode).
bool same_file(const std::string& a, const std::string& b);

// What a name on disk is when it is not a plain file: "a folder", "a FIFO"
// and so on.
std::string kind_of(const struct stat& info);

// The name under which folder holds name: the exact name if it exists, else
// the first entry (in name order) that differs only in letter case; empty
// when there is none.
std::string find_in_folder(const std::string& folder, const std::string& name);
