// png_write.h -- the screen as the bytes of a PNG file, made here rather
// than by a library so that every host writes the same bytes for the same
// screen: the window's screenshot file and the page's download are one.
// Pure code, which the browser build compiles too.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/pc/host.h"
#include "platform/pc/kit/picture.h"

// The CRC-32 of PNG chunks and zip entries.
uint32_t crc32_of(const uint8_t* data, size_t size);

// The most bytes a PNG of width x height pixels of channels bytes takes:
// each byte of its rows, and each row's filter byte, in 9 bits at worst.
constexpr size_t png_room(int width, int height, int channels) {
    return (static_cast<size_t>(width) * channels + 1) * height * 9 / 8 + 1024;
}

// A whole PNG of width x height pixels into out (png_room bytes): with
// colour_count colours (3 bytes each, red, green, blue) the pixels are
// palette indices of one byte, else 3 bytes each of red, green and blue.
// Rows from the top, unfiltered, in one deflate block of fixed codes.
// Returns its length, 0 when there was no memory to work in.
size_t encode_png(int width, int height, const uint8_t* pixels, const uint8_t* colours, int colour_count,
                  uint8_t* out);

// Room for the PNG of any screen: the text screen's is the larger.
constexpr size_t screen_png_room = png_room(text_width, text_height, 3);

// The screen as a screenshot keeps it, into out (screen_png_room bytes):
// mode 13h as its 320 x 200 palette indices with the DAC's colours, the
// text screen as drawn in RGB (cursor_on: the blink phase of the cursor and
// of blinking characters).  Its length, 0 when there was no memory.
size_t screen_png(const PcScreen& screen, bool cursor_on, uint8_t* out);
