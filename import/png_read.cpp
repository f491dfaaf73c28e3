// png_read.cpp -- stb's PNG reader (Debian's libstb-dev), with its other
// formats and its file calls left out, and for indexed PNGs the chunks,
// stb's inflate and the rows' filters here.
#include "import/png_read.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_FAILURE_USERMSG
#include <stb/stb_image.h>

#include <stdlib.h>
#include <string.h>

// Asks stb for 4 channels whatever the file holds, so a picture without alpha comes back with 255
// in the fourth byte. The file's own channel count lands in channels and is not passed on.
uint8_t* decode_png(const uint8_t* bytes, size_t size, int* width, int* height, const char** reason) {
    int channels = 0;
    // stb takes the length as an int, so a larger size must stop here, before the cast below.
    if (size > 0x7FFFFFFF) {
        *reason = "the file is too large";
        return nullptr;
    }
    uint8_t* rgba = stbi_load_from_memory(bytes, static_cast<int>(size), width, height, &channels, 4);
    if (rgba == nullptr) *reason = stbi_failure_reason();
    return rgba;
}

namespace {

// PNG numbers are big-endian: the bytes 00 00 01 40 give 320. The cast on p[0] keeps a top byte of
// 128 or more from shifting into an int's sign bit.
uint32_t be32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

constexpr uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Picks whichever of left, up and corner lies nearest to left + up - corner, ties going to left,
// then up. With 10, 20 and 12 the estimate is 18, the distances are 8, 2 and 6, and up (20) wins.
int paeth(int a, int b, int c) {
    int p = a + b - c, pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Undoes the filters of rows of row_bytes each (after each its filter
// byte); false for an unknown filter.
bool unfilter(uint8_t* data, int rows, size_t row_bytes) {
    uint8_t* previous = nullptr;
    for (int y = 0; y < rows; ++y) {
        uint8_t* row = data + static_cast<size_t>(y) * (row_bytes + 1);
        uint8_t filter = row[0];
        uint8_t* pixels = row + 1;
        for (size_t i = 0; i < row_bytes; ++i) {
            // Works in place: left, up and corner are bytes already restored, so rows must run
            // from the top and bytes from the left. Neighbours outside the picture count as 0.
            // Left is one byte back at every depth, since an indexed pixel never takes more than a
            // byte.
            int left = i > 0 ? pixels[i - 1] : 0, up = previous != nullptr ? previous[i] : 0;
            int corner = i > 0 && previous != nullptr ? previous[i - 1] : 0;
            int add = filter == 0 ? 0 : filter == 1 ? left : filter == 2 ? up : filter == 3 ? (left + up) / 2
                                                                                          : paeth(left, up, corner);
            if (filter > 4) return false;
            // The sum wraps at 256, as the filters require: 200 + 100 is stored as 44.
            pixels[i] = static_cast<uint8_t>(pixels[i] + add);
        }
        previous = pixels;
    }
    return true;
}

}  // namespace

bool png_header_size(const uint8_t* bytes, size_t size, uint32_t* width, uint32_t* height) {
    // 24 bytes reach just past the height: signature 8, chunk length 4, type 4, width 4, height 4.
    if (size < 24 || memcmp(bytes, signature, 8) != 0 || memcmp(bytes + 12, "IHDR", 4) != 0) return false;
    *width = be32(bytes + 16);
    *height = be32(bytes + 20);
    return true;
}

bool decode_indexed_png(const uint8_t* bytes, size_t size, IndexedPng* png, const char** reason) {
    *reason = nullptr;
    png->indices = nullptr;
    uint32_t width, height;
    // The 33 bytes are the signature and the whole IHDR chunk with its CRC, which makes the fixed
    // offsets up to 28 readable. Leaving here keeps *reason null, which tells the caller "not
    // indexed" rather than "damaged".
    if (!png_header_size(bytes, size, &width, &height) || size < 33 || bytes[25] != 3) return false;
    int depth = bytes[24];
    bool interlaced = bytes[28] == 1;
    *reason = "a damaged PNG file";
    if ((depth != 1 && depth != 2 && depth != 4 && depth != 8) || width == 0 || height == 0 || width > 0x10000 ||
        height > 0x10000 || bytes[26] != 0 || bytes[27] != 0 || bytes[28] > 1)
        return false;
    png->width = static_cast<int>(width);
    png->height = static_cast<int>(height);
    png->entries = 0;
    // A tRNS chunk may cover only the first entries; those past its end keep this 255.
    memset(png->opacity, 255, sizeof png->opacity);
    // The chunks: the palette, the opacities, the data joined.
    size_t data_size = 0;
    for (size_t at = 8; at + 12 <= size;) {
        uint32_t length = be32(bytes + at);
        // The loop condition guarantees size - at is at least 12, so the subtraction cannot wrap,
        // and a chunk running past the end of the file is refused.
        if (length > size - at - 12) return false;
        const uint8_t* type = bytes + at + 4;
        const uint8_t* body = bytes + at + 8;
        if (memcmp(type, "PLTE", 4) == 0 && length % 3 == 0 && length <= 768) {
            png->entries = static_cast<int>(length / 3);
            memcpy(png->colours, body, length);
        } else if (memcmp(type, "tRNS", 4) == 0 && length <= 256) {
            memcpy(png->opacity, body, length);
        } else if (memcmp(type, "IDAT", 4) == 0) {
            data_size += length;
        } else if (memcmp(type, "IEND", 4) == 0) {
            break;
        }
        at += 12 + static_cast<size_t>(length);
    }
    if (png->entries == 0 || data_size == 0 || data_size > 0x7FFFFFFF) return false;
    uint8_t* data = static_cast<uint8_t*>(malloc(data_size));
    if (data == nullptr) return false;
    size_t joined = 0;
    // Walks the same chunks as the loop above, which has already checked every length up to IEND,
    // so the copies fit both bytes and data. The two loops must stop at the same place.
    for (size_t at = 8; at + 12 <= size;) {
        uint32_t length = be32(bytes + at);
        if (memcmp(bytes + at + 4, "IDAT", 4) == 0) {
            memcpy(data + joined, bytes + at + 8, length);
            joined += length;
        }
        if (memcmp(bytes + at + 4, "IEND", 4) == 0) break;
        at += 12 + static_cast<size_t>(length);
    }
    // The passes: the whole picture, or Adam7's seven.
    const int start_x[7] = {0, 4, 0, 2, 0, 1, 0}, start_y[7] = {0, 0, 4, 0, 2, 0, 1};
    const int step_x[7] = {8, 8, 4, 4, 2, 2, 1}, step_y[7] = {8, 8, 8, 4, 4, 2, 2};
    int passes = interlaced ? 7 : 1;
    size_t raw_size = 0;
    for (int p = 0; p < passes; ++p) {
        // Rounds up the columns this pass holds. For the second pass (start 4, step 8) a width of
        // 5 gives 8 / 8 = 1 and a width of 4 gives 7 / 8 = 0. An empty pass has no filter bytes
        // either.
        size_t w = interlaced ? (width - start_x[p] + step_x[p] - 1) / step_x[p] : width;
        size_t h = interlaced ? (height - start_y[p] + step_y[p] - 1) / step_y[p] : height;
        if (w > 0 && h > 0) raw_size += h * ((w * depth + 7) / 8 + 1);
    }
    if (raw_size > 0x7FFFFFFF) {
        free(data);
        return false;
    }
    uint8_t* raw = static_cast<uint8_t*>(malloc(raw_size));
    png->indices = static_cast<uint8_t*>(calloc(static_cast<size_t>(width) * height, 1));
    // The inflated data must fill raw exactly; a stream that is too short, too long or broken
    // clears whole, and the indices are freed at the end.
    bool whole = raw != nullptr && png->indices != nullptr &&
                 stbi_zlib_decode_buffer(reinterpret_cast<char*>(raw), static_cast<int>(raw_size),
                                         reinterpret_cast<const char*>(data), static_cast<int>(data_size)) ==
                     static_cast<int>(raw_size);
    free(data);
    uint8_t* at = raw;
    for (int p = 0; whole && p < passes; ++p) {
        size_t w = interlaced ? (width - start_x[p] + step_x[p] - 1) / step_x[p] : width;
        size_t h = interlaced ? (height - start_y[p] + step_y[p] - 1) / step_y[p] : height;
        if (w == 0 || h == 0) continue;
        size_t row_bytes = (w * depth + 7) / 8;
        whole = unfilter(at, static_cast<int>(h), row_bytes);
        for (size_t y = 0; whole && y < h; ++y) {
            const uint8_t* row = at + y * (row_bytes + 1) + 1;
            for (size_t x = 0; x < w; ++x) {
                // The leftmost pixel sits in a byte's high bits. At depth 2, x = 5 starts at bit
                // 10: byte 1, shift 8 - 2 - 2 = 4, mask 3.
                int shift = 8 - depth - static_cast<int>(x * depth % 8);
                uint8_t index = static_cast<uint8_t>(row[x * depth / 8] >> shift & ((1 << depth) - 1));
                size_t px = interlaced ? start_x[p] + x * step_x[p] : x, py = interlaced ? start_y[p] + y * step_y[p] : y;
                png->indices[py * width + px] = index;
            }
        }
        at += h * (row_bytes + 1);
    }
    free(raw);
    if (!whole) {
        free(png->indices);
        png->indices = nullptr;
        return false;
    }
    *reason = nullptr;
    return true;
}
