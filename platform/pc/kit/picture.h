// picture.h -- the emulated monitor's picture: DAC and text colours, and
// the screen drawn into 32-bit pixels, mode 13h through the DAC and the text
// screen in the VGA font.  Pure code, checked by the tests directly.
#pragma once

#include <stdint.h>

#include "platform/pc/host.h"

// The emulated monitor's picture sizes: mode 13h, and 80 x 25 cells of 8 x
// 16.  The VGA font is 8 dots wide; a VGA adds a ninth, blank column
// except in the line-drawing characters, where it repeats the eighth.
// Leaving it out makes the text screen 640 dots wide, so that at the
// window's 640 columns every dot is one whole window column, and lines
// join all the same.
constexpr int graphics_width = screen_width;
constexpr int graphics_height = screen_height;
constexpr int cell_width = 8;
constexpr int cell_height = 16;
constexpr int text_width = text_columns * cell_width;   // 640
constexpr int text_height = text_rows * cell_height;    // 400

// A rectangle of pixels: its top-left pixel and its size.
struct Rect {
    int x, y, w, h;
};

// The generated VGA-style font: 256 glyphs of 16 rows, code page 437 order,
// bit 7 the leftmost pixel.
extern const uint8_t vga_font[256][16];

// The alpha of every pixel, and on its own black.
constexpr uint32_t opaque = 0xFF000000u;

// 6-bit DAC intensity to 8 bits, rounded.
constexpr uint8_t dac_to_8bit(uint8_t v) {
    return static_cast<uint8_t>((v * 255 + 31) / 63);
}

// 0xAARRGGBB (opaque) for every DAC register.
void build_colour_table(const uint8_t dac[dac_bytes], uint32_t table[256]);

// The 16 text colours as 0xAARRGGBB.
extern const uint32_t text_colours[16];

// Mode 13h through the DAC into a graphics_width x graphics_height picture;
// pitch in pixels.
void render_graphics(const PcScreen& screen, uint32_t* pixels, int pitch);

// The text screen into a text_width x text_height picture.  cursor_on and
// blink_on are the two blink phases: the underline cursor, and characters
// whose attribute has bit 7 set.
void render_text(const PcScreen& screen, bool cursor_on, bool blink_on, uint32_t* pixels, int pitch);
// The same for the cells that the picture pixels of rect fall in.
void render_text_cells(const PcScreen& screen, bool cursor_on, bool blink_on, Rect rect, uint32_t* pixels,
                       int pitch);
