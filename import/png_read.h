// png_read.h -- a PNG frame of the import decoded to red, green, blue and
// alpha, straight (not premultiplied), by one reader for pictool import and
// the page, so that both fit the same pixels of a picture that is partly
// transparent.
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
