// image_files.cpp -- pictures as files for the picture tool: raw picture
// files, PNGs and GIFs read within bounds, PNGs and GIFs written by the
// file layer of picture_io.cpp, and a scheme's palette in 8 bits.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "import/gif_walk.h"
#include "import/gif_write.h"
#include "import/import_gif.h"
#include "import/palette_match.h"
#include "import/picture_io.h"
#include "import/png_read.h"
#include "platform/pc/kit/files.h"
#include "platform/pc/kit/png_write.h"
#include "platform/pc/kit/picture.h"

#ifdef _WIN32
namespace {

// As POSIX's, the file's offset is left where it was.
ssize_t pread(int fd, void* data, size_t size, off_t at) {
    off_t was = lseek(fd, 0, SEEK_CUR);
    if (was < 0 || lseek(fd, at, SEEK_SET) != at) return -1;
    ssize_t got = read(fd, data, static_cast<unsigned>(size));
    if (lseek(fd, was, SEEK_SET) != was) return -1;
    return got;
}

}  // namespace
#endif

std::vector<uint8_t> palette_colours(ColourScheme scheme) {
    std::vector<uint8_t> colours(palette_bytes);
    scheme_colours(scheme, colours.data());
    return colours;
}

namespace {

std::string size_text(uint64_t width, uint64_t height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

// Whether a picture of width x height is the one wanted (any, up to the
// largest side, when want_width is 0).
bool size_fits(const std::string& path, uint64_t width, uint64_t height, int want_width, int want_height,
               std::string* error) {
    if (want_width != 0) {
        if (width == static_cast<uint64_t>(want_width) && height == static_cast<uint64_t>(want_height)) return true;
        *error = path + " is " + size_text(width, height) + ", the picture must be " +
                 size_text(static_cast<uint64_t>(want_width), static_cast<uint64_t>(want_height));
        return false;
    }
    if (width >= 1 && height >= 1 && width <= largest_image_side && height <= largest_image_side) return true;
    *error = path + " is " + size_text(width, height) + ", more than " +
             size_text(largest_image_side, largest_image_side) + " is not read";
    return false;
}

// The colour of each index; an index past the palette is black.
void colour_indices(Image* image) {
    size_t entries = image->palette.size() / 3;
    image->rgb.assign(image->indices.size() * 3, 0);
    for (size_t p = 0; p < image->indices.size(); ++p)
        if (image->indices[p] < entries)
            std::memcpy(&image->rgb[p * 3], &image->palette[image->indices[p] * 3], 3);
}

// What a read in progress needs.
struct Reading {
    int fd;
    std::string path;
    int want_width, want_height;
    Image* image;
    std::string message;  // a reader's reason, or with whole the tool's own words
    bool whole;
};

// Ends a read with the tool's own words.
bool told(Reading* r, const std::string& message) {
    r->message = message;
    r->whole = true;
    return false;
}

// A PNG by the import's readers: the header first, so that a PNG of the
// wrong size is refused before anything is decoded or held of its pixels;
// then the file whole, an indexed one to its own indices and palette.
bool read_png(Reading* r) {
    uint8_t header[24] = {};
    uint32_t width = 0, height = 0;
    if (pread(r->fd, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header) ||
        !png_header_size(header, sizeof header, &width, &height)) {
        r->message = "the file ends too early";
        return false;
    }
    std::string wrong;
    if (!size_fits(r->path, width, height, r->want_width, r->want_height, &wrong)) return told(r, wrong);
    std::vector<uint8_t> bytes;
    int failure = 0;
    uint8_t piece[1 << 16];
    for (size_t got; bytes.size() <= import_most_png_bytes && (got = read_fully(r->fd, piece, sizeof piece, &failure)) > 0;)
        bytes.insert(bytes.end(), piece, piece + got);
    if (failure != 0) {
        r->message = std::strerror(failure);
        return false;
    }
    if (bytes.size() > import_most_png_bytes) return told(r, r->path + " is more than 96 MB, more than is read");
    Image* image = r->image;
    image->width = static_cast<int>(width);
    image->height = static_cast<int>(height);
    size_t count = static_cast<size_t>(width) * height;
    IndexedPng indexed;
    const char* reason = nullptr;
    if (decode_indexed_png(bytes.data(), bytes.size(), &indexed, &reason)) {
        image->indices.assign(indexed.indices, indexed.indices + count);
        std::free(indexed.indices);
        image->palette.assign(indexed.colours, indexed.colours + 3 * indexed.entries);
        colour_indices(image);
        image->alpha.resize(count);
        for (size_t p = 0; p < count; ++p) image->alpha[p] = indexed.opacity[image->indices[p]];
        return true;
    }
    if (reason != nullptr) {
        r->message = reason;
        return false;
    }
    int w = 0, h = 0;
    std::unique_ptr<uint8_t, void (*)(void*)> rgba(decode_png(bytes.data(), bytes.size(), &w, &h, &reason), std::free);
    if (rgba == nullptr) {
        r->message = reason;
        return false;
    }
    if (static_cast<uint32_t>(w) != width || static_cast<uint32_t>(h) != height) {
        r->message = "its header and its pixels disagree on its size";
        return false;
    }
    image->rgb.resize(count * 3);
    image->alpha.resize(count);
    for (size_t p = 0; p < count; ++p) {
        std::memcpy(&image->rgb[p * 3], &rgba.get()[p * 4], 3);
        image->alpha[p] = rgba.get()[p * 4 + 3];
    }
    return true;
}

long gif_read_bytes(void* context, uint8_t* data, size_t size, int* failure) {
    size_t got = read_fully(*static_cast<int*>(context), data, size, failure);
    return *failure != 0 ? -1 : static_cast<long>(got);
}

// The first picture of a GIF, through the import's walk of its records;
// its size is checked from its descriptor, before its pixels are decoded.
bool read_gif(Reading* r) {
    std::unique_ptr<GifWalk> walk = std::make_unique<GifWalk>();
    GifMet met = begin_gif_walk(walk.get(), {&r->fd, gif_read_bytes});
    GifFrame frame;
    if (met == GifMet::Frame) met = next_gif_frame(walk.get(), &frame);
    if (met == GifMet::End) return told(r, r->path + " holds no picture");
    if (met == GifMet::NotGif) return told(r, r->path + " is not a PNG or GIF file");
    if (met == GifMet::Unread) {
        r->message = walk->failure > 0 ? std::strerror(walk->failure) : "a read failed";
        return false;
    }
    if (met != GifMet::Frame) {
        r->message = "a damaged GIF file";
        return false;
    }
    std::string wrong;
    if (!size_fits(r->path, static_cast<uint64_t>(frame.width), static_cast<uint64_t>(frame.height), r->want_width,
                   r->want_height, &wrong))
        return told(r, wrong);
    if (frame.colours == nullptr) return told(r, r->path + " has no colours");
    Image* image = r->image;
    image->width = frame.width;
    image->height = frame.height;
    image->palette.assign(frame.colours, frame.colours + 3 * frame.colour_count);
    image->indices.assign(static_cast<size_t>(frame.width) * frame.height, 0);
    uint8_t* data = nullptr;
    size_t size = 0;
    if (!gif_frame_data(walk.get(), &data, &size) ||
        (!image->indices.empty() && !decode_gif_pixels(frame.code_size, data, size, frame.width, frame.height,
                                                       frame.interlaced, image->indices.data()))) {
        std::free(data);
        r->message = walk->failure > 0 ? std::strerror(walk->failure) : "a damaged GIF file";
        return false;
    }
    std::free(data);
    colour_indices(image);
    return true;
}

}  // namespace

bool read_image(const std::string& path, int width, int height, Image* image, std::string* error) {
    *image = Image();
    Reading r{-1, path, width, height, image, "", false};
    r.fd = open_input_file(path, error);
    if (r.fd < 0) return false;
    uint8_t signature[8] = {};
    ssize_t got = pread(r.fd, signature, sizeof signature, 0);
    bool ok;
    static const uint8_t png_signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (got == 8 && std::memcmp(signature, png_signature, 8) == 0) {
        ok = read_png(&r);
    } else if (got >= 6 && (std::memcmp(signature, "GIF87a", 6) == 0 || std::memcmp(signature, "GIF89a", 6) == 0)) {
        ok = read_gif(&r);
    } else {
        ok = false;
        r.message = path + " is not a PNG or GIF file";
        r.whole = true;
    }
    close_plain(r.fd);
    if (!ok) *error = r.whole ? r.message : "cannot read " + path + ": " + r.message;
    return ok;
}

bool write_png(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels,
               const std::vector<uint8_t>& colours, std::string* error) {
    // The kit's encoder, which the screenshots and the page's downloads
    // use too.
    std::vector<uint8_t> bytes(png_room(width, height, 1));
    int count = static_cast<int>(std::min<size_t>(256, colours.size() / 3));
    bytes.resize(encode_png(width, height, pixels.data(), colours.data(), count, bytes.data()));
    if (bytes.empty()) {
        *error = "cannot write " + path + ": no memory for the picture";
        return false;
    }
    return write_picture(path, bytes, error);
}

bool write_gif(const std::string& path, int width, int height, const std::vector<std::vector<uint8_t>>& frames,
               int delay, const std::vector<uint8_t>& colours, std::string* error) {
    // The import's encoder, which the page's "Save as GIF" uses too.
    size_t pixels = static_cast<size_t>(width) * height;
    std::vector<uint8_t> screens(pixels * frames.size());
    for (size_t f = 0; f < frames.size(); ++f) std::copy_n(frames[f].begin(), pixels, &screens[f * pixels]);
    std::vector<uint8_t> all(colours);
    all.resize(768, 0);
    std::vector<uint8_t> bytes(gif_room(width, height, static_cast<int>(frames.size())));
    bytes.resize(encode_gif(width, height, screens.data(), static_cast<int>(frames.size()), delay, all.data(),
                            bytes.data()));
    return write_picture(path, bytes, error);
}
