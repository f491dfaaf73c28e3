// scaler.h -- the emulated monitor in the window: where the 4:3 picture
// goes, and its scaling, sharp to the next whole multiple and then filtered
// to the window's size.  Pure code, checked by the tests directly.
#pragma once

#include <stdint.h>

#include "platform/pc/host.h"

// Where a picture goes in a window of output_w x output_h pixels: the
// largest 4:3 rectangle, centred (the rest is black bars), and the
// integer multiple of the picture that is first drawn sharp and then
// filtered down (or up) to that rectangle.
struct ViewLayout {
    int x, y, w, h;             // the 4:3 rectangle
    int sharp_w, sharp_h;       // picture size times the next integer multiple
};
ViewLayout fit_view(int output_w, int output_h, int picture_w, int picture_h);

// How one axis of the window samples the picture: each output pixel is
// picture pixel a, or a blend towards picture pixel b by weight / 256.  It
// is the linear filtering of the picture enlarged sharply (each pixel
// repeated) to the next integer multiple, worked out per output pixel.
constexpr int max_view_side = 8192;
struct AxisMap {
    int length;
    bool blends;  // whether any weight is not 0
    int repeat;   // when the view is the sharp enlargement itself: its factor
    uint16_t a[max_view_side];
    uint16_t b[max_view_side];
    uint8_t weight[max_view_side];
};
// view_length output pixels over picture_length pixels enlarged to
// sharp_length (a multiple of picture_length).
void map_axis(int view_length, int picture_length, int sharp_length, AxisMap* map);

// Scales a picture (rows picture_pitch apart) into window rows first_y to
// end_y - 1 of the window's pixels: black bars around the view, the view
// through the two axis maps.  row_cache holds 2 x view.w pixels.
void scale_view(const uint32_t* picture, int picture_pitch, const ViewLayout& view, const AxisMap& columns,
                const AxisMap& rows, uint32_t* window, int window_w, int first_y, int end_y, int window_pitch,
                uint32_t* row_cache);

// The same for mode 13h straight from the frame buffer, through the DAC
// as render_graphics does.
void scale_graphics(const PcScreen& screen, const ViewLayout& view, const AxisMap& columns, const AxisMap& rows,
                    uint32_t* window, int window_w, int first_y, int end_y, int window_pitch, uint32_t* row_cache);

// The window rows first_y to end_y - 1 that show picture rows top to
// bottom - 1.
void rows_showing(const ViewLayout& view, const AxisMap& rows, int top, int bottom, int* first_y, int* end_y);
