// scaler.h -- the emulated monitor in the window: where the 4:3 picture
// goes, and its scaling, sharp to the next whole multiple and then filtered
// to the window's size, for the whole window or any rectangle of the view.
// Pure code, checked by the tests directly.
#pragma once

#include <stdint.h>

#include "platform/pc/host.h"
#include "platform/pc/kit/picture.h"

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
// The widest picture the maps cover: more than any screen of the PC.
constexpr int max_picture_side = 1024;
// The output pixels in order as segments: count repeats of one picture
// pixel, then, when weight is not 0, one pixel blended from blend_a
// towards blend_b.
struct AxisSegment {
    uint16_t pixel, count;
    uint16_t blend_a, blend_b;
    uint8_t weight;
};
struct AxisMap {
    int length;
    int picture_length;
    uint16_t a[max_view_side];
    uint16_t b[max_view_side];
    uint8_t weight[max_view_side];
    // When every output pixel repeats one picture pixel unblended, this
    // many times: the view is the sharp enlargement itself.  Else 0.
    int repeat;
    int segment_count;
    AxisSegment segments[max_view_side];
    uint16_t segment_start[max_view_side + 1];  // the first output pixel of each
    uint16_t segment_of[max_view_side];         // each output pixel's
    // The output pixels [showing_first, showing_end) that a picture pixel
    // shows in, alone or blended.
    uint16_t showing_first[max_picture_side];
    uint16_t showing_end[max_picture_side];
};
// view_length output pixels over picture_length pixels enlarged to
// sharp_length (a multiple of picture_length).
void map_axis(int view_length, int picture_length, int sharp_length, AxisMap* map);
// The rest of a map whose length, a and weight (and b where the weight is
// not 0) are set, over picture_length picture pixels: what the scaler
// works from.
void finish_axis(int picture_length, AxisMap* map);

// A picture to scale: 32-bit colours, or palette indices and the colours
// of the 256 entries (mode 13h through the DAC); rows pitch pixels apart.
struct Picture {
    const uint32_t* colours;
    const uint8_t* indices;
    const uint32_t* table;
    int pitch;
};

// The window pixels that show the picture pixels of rect: a rectangle
// inside the view, empty when none.
Rect window_rect_showing(const ViewLayout& view, const AxisMap& columns, const AxisMap& rows, Rect picture_rect);

// Black bars: every window pixel outside the view.
void draw_bars(const ViewLayout& view, uint32_t* window, int window_w, int window_h, int window_pitch);

// Scales the picture into the window pixels of rect, which lies inside the
// view; each window pixel is written once.  row_cache holds
// row_cache_pixels(rect.w) pixels.
void scale_rect(const Picture& picture, const ViewLayout& view, const AxisMap& columns, const AxisMap& rows,
                Rect rect, uint32_t* window, int window_pitch, uint32_t* row_cache);

constexpr int row_cache_pixels(int width) {
    return 2 * (width + 8);
}

// The whole window: the bars and the view scaled from the picture.
void scale_window(const Picture& picture, const ViewLayout& view, const AxisMap& columns, const AxisMap& rows,
                  uint32_t* window, int window_w, int window_h, int window_pitch, uint32_t* row_cache);

// Mode 13h of a screen as a picture, through table, which
// build_colour_table has filled from the screen's DAC.
inline Picture graphics_picture(const PcScreen& screen, const uint32_t table[256]) {
    return {nullptr, screen.frame_buffer, table, graphics_width};
}
// 32-bit colours as a picture.
inline Picture colour_picture(const uint32_t* colours, int pitch) {
    return {colours, nullptr, nullptr, pitch};
}
