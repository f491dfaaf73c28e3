// view.h -- the three ways the window can show the emulated monitor's
// picture: sharp (the default), integer and nearest; and a window fitted to
// the desktop.  Pure code, checked by the tests directly.
#pragma once

#include <stdint.h>

#include "platform/pc/kit/scaler.h"

enum class ScaleMode : uint8_t {
    // The largest 4:3 rectangle; the picture enlarged by whole pixels to
    // the next multiple, then filtered to the rectangle's size.
    Sharp,
    // Whole factors only, each picture pixel an equal block of window
    // pixels, as near 4:3 as whole factors come; bars around.
    Integer,
    // The largest 4:3 rectangle, each window pixel the picture pixel under
    // its centre: no blending, uneven pixels.
    Nearest,
};

// Where a picture_w x picture_h picture, meant to be seen at 4:3, goes in a
// window of output_w x output_h, and how the window's columns and rows
// sample it.
void lay_out_view(ScaleMode mode, int output_w, int output_h, int picture_w, int picture_h, ViewLayout* view,
                  AxisMap* columns, AxisMap* rows);

// The whole factors of the integer mode for that window: each picture pixel
// becomes factor_x x factor_y window pixels.  Both 0 when the picture does
// not fit once; the integer mode then shows it as nearest does.
void integer_factors(int output_w, int output_h, int picture_w, int picture_h, int* factor_x, int* factor_y);

// A window asked for at *width x *height that would not fit into room_w x
// room_h (the desktop's usable area, less the window's frame) is made as
// large as fits there in the shape asked for, so that a 4:3 window stays
// 4:3, but never smaller than least_w x least_h.  Whether it had to be.
bool fit_window_size(int* width, int* height, int room_w, int room_h, int least_w, int least_h);
