// changes.h -- what differs on the emulated screen from what the window
// shows: the rectangles of the picture to draw again.  Pure code, checked
// by the tests directly.
#pragma once

#include <stdint.h>

#include "platform/pc/host.h"
#include "platform/pc/kit/picture.h"

// What the window shows, kept as the emulated screen was when it was drawn.
struct ShownScreen {
    bool valid;
    uint8_t mode;
    uint8_t frame_buffer[frame_buffer_bytes];
    uint8_t dac[dac_bytes];
    TextCell text[text_rows][text_columns];
    uint8_t cursor_column, cursor_row;
    bool cursor_on, blink_on;
};

// Rectangles of the picture (mode 13h pixels, or text pixels of 8 x 16 a
// cell), which may overlap.  Rows whose changes lie alike are taken
// together, so that a few rectangles cover what changed with little more.
constexpr int most_changes = 128;
// What a rectangle costs beyond its pixels, in picture pixels: a request
// to the display, and window pixels shared with its neighbours, drawn
// twice.  The default is for a picture pixel of about five window pixels.
constexpr int default_rectangle_price = 512;
struct Changes {
    int count;
    bool whole;  // the whole picture: nothing of it is shown yet
    Rect rects[most_changes];
};

// Where the screen, with the cursor and the blinking characters in the
// given phases, differs from shown; shown then becomes it.  A mode 13h
// pixel differs when its index or the DAC colour of its index does; a
// text cell when its character or attribute does, when the cursor comes
// or goes there, or when it blinks and the blink phase has turned.
// Nothing shown, or another mode: the whole picture.
void take_changes(ShownScreen* shown, const PcScreen& screen, bool cursor_on, bool blink_on, Changes* changes,
                  int price = default_rectangle_price);

// The price of a rectangle for a view of view_w x view_h window pixels over
// a picture of picture_w x picture_h.
int rectangle_price(int view_w, int view_h, int picture_w, int picture_h);
