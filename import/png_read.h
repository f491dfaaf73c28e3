// png_read.h -- PNG files read for pictool and the page: any PNG decoded
// to red, green, blue and alpha, straight (not premultiplied), by one
// reader for pictool import and the page, so that both fit the same pixels
// of a picture that is partly transparent; and an indexed PNG's own
// indices and palette, which from-png keeps as they stand.
#pragma once

#include <stddef.h>
#include <stdint.h>

// The largest PNG file that import reads, whole: more than a picture of
// the largest side takes even uncompressed.
constexpr size_t import_most_png_bytes = 96u << 20;

// The picture of a whole PNG file's bytes, 4 bytes a pixel, rows from the
// top, into memory of its own (free it); null, with the reason in words,
// for bytes that do not decode.
uint8_t* decode_png(const uint8_t* bytes, size_t size, int* width, int* height, const char** reason);

// The size a PNG's header gives; false for bytes that are no PNG.
bool png_header_size(const uint8_t* bytes, size_t size, uint32_t* width, uint32_t* height);

// An indexed PNG: one index a pixel, rows from the top, and its palette.
struct IndexedPng {
    int width, height;
    uint8_t* indices;  // memory of its own (free it)
    int entries;
    uint8_t colours[768];  // 3 bytes an entry
    uint8_t opacity[256];  // of each entry, 255 where the file gives none
};

// The indices of an indexed PNG (colour type 3, any depth, interlaced or
// not).  False for any other PNG, with *reason null, or for a damaged
// one, with the reason.
bool decode_indexed_png(const uint8_t* bytes, size_t size, IndexedPng* png, const char** reason);
