// screen.h -- the graphics screen: rectangles, mode switches, the blitter.
#pragma once

#include <stdint.h>

// A rectangle of the 320 x 200 screen by its inclusive corners.
struct ScreenRect {
    uint16_t x0;
    uint16_t y0;
    uint16_t x1;
    uint16_t y1;
};

// Switches to mode 13h, then clears, builds (scheme 4) and loads the
// player's palette.  Draws nothing.
void enter_graphics();

// Copies a packed buffer of (x1 - x0 + 1) x (y1 - y0 + 1) bytes into the
// frame buffer, one block per row.  Draws and reads nothing when y1 < y0,
// or when the rectangle is not wholly on the screen.
void blit_rect(uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1, const uint8_t* pixels);
