// web_picture.h -- the emulated monitor's picture as a canvas takes it:
// RGBA bytes, mode 13h through the DAC and the text screen in the shared
// VGA font (picture.h).  Pure code, checked by the tests natively.
#pragma once

#include <stdint.h>

#include "platform/pc/host.h"
#include "platform/pc/kit/picture.h"

// Room for the larger of the two pictures.
constexpr int web_picture_bytes = text_width * text_height * 4;

struct WebPicture {
    int width, height;
};

// Draws the screen into rgba (web_picture_bytes) and gives its size:
// graphics_width x graphics_height in mode 13h, else text_width x
// text_height.  cursor_on is the blink phase of the cursor and of blinking
// characters.
WebPicture draw_web_picture(const PcScreen& screen, bool cursor_on, uint8_t* rgba);

// The text screen as plain text for the page: 25 lines of 80 characters,
// each ended by a newline, with a space for every character outside
// printable ASCII.  Room for web_text_bytes.
constexpr int web_text_bytes = text_rows * (text_columns + 1) + 1;
void write_web_text(const PcScreen& screen, char* text);
