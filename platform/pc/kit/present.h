// present.h -- the window's pixels kept up to date with the emulated
// screen: what changed since the last present, scaled into the window's
// pixels, with the host's notice over them, and the rectangles of them that
// changed.  Pure code, checked by the tests directly against drawing
// everything afresh.
#pragma once

#include <stdint.h>

#include "platform/pc/host.h"
#include "platform/pc/kit/changes.h"
#include "platform/pc/kit/notice.h"
#include "platform/pc/kit/picture.h"
#include "platform/pc/kit/scaler.h"
#include "platform/pc/kit/view.h"

// 0xAARRGGBB pixels of the whole window, rows pitch pixels apart.
struct Canvas {
    uint32_t* pixels;
    int w, h, pitch;
    // Nothing of these pixels has been drawn yet: a new window size.
    bool fresh;
    // The pixels a unit of the window's size on the desktop, in 120ths:
    // more than 120 where the desktop scales its windows up.
    int scale_120 = 120;
};

// Everything a present keeps for the next one.
struct WindowPicture {
    int window_w, window_h, picture_w, picture_h;  // what the maps are for
    ScaleMode mode;
    ViewLayout view;
    AxisMap columns, rows;
    ShownScreen shown;
    Changes changes;
    uint32_t text[text_width * text_height];  // the text screen in colours
    uint32_t row_cache[row_cache_pixels(max_view_side)];
    // The notice drawn over the picture, and where.
    char notice[most_notice_bytes + 1];
    Rect notice_rect;
};

// The rectangles a present draws at most: the changes, and where a notice
// went and where one is.
constexpr int most_drawn = most_changes + 2;

// Draws into canvas, which holds what the last call drew into it unless it
// is fresh, what differs on the screen (with the cursor and blinking
// characters in blink_phase), in the view of mode; everything, bars and
// all, when the canvas is fresh, redraw_all is set, or the window's size,
// the picture's or the view changed.  notice ("" for none) is drawn over
// the picture (notice.h); the picture comes back where one goes.  Returns
// how many rectangles of the canvas it drew, into drawn.
int present_screen(WindowPicture* picture, const PcScreen& screen, bool blink_phase, ScaleMode mode,
                   const Canvas& canvas, bool redraw_all, const char* notice, Rect drawn[most_drawn]);
