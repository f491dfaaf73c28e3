// present.cpp -- a present into the window's pixels: the scaling tables
// for the window's and the picture's sizes, the changes since the last
// present, the text cells drawn again, and the rectangles scaled.
#include "platform/pc/kit/present.h"

int present_screen(WindowPicture* wp, const PcScreen& screen, bool blink_phase, ScaleMode mode,
                   const Canvas& canvas, bool redraw_all, Rect drawn[most_changes]) {
    bool graphics = screen.mode == graphics_mode;
    int w = graphics ? graphics_width : text_width;
    int h = graphics ? graphics_height : text_height;
    bool whole = canvas.fresh || redraw_all || canvas.w != wp->window_w || canvas.h != wp->window_h ||
                 w != wp->picture_w || h != wp->picture_h || mode != wp->mode;
    if (whole) {
        lay_out_view(mode, canvas.w, canvas.h, w, h, &wp->view, &wp->columns, &wp->rows);
        wp->mode = mode;
        wp->window_w = canvas.w;
        wp->window_h = canvas.h;
        wp->picture_w = w;
        wp->picture_h = h;
        wp->shown.valid = false;
    }
    Changes& changes = wp->changes;
    take_changes(&wp->shown, screen, blink_phase, blink_phase, &changes,
                 rectangle_price(wp->view.w, wp->view.h, w, h));

    // Mode 13h goes through the DAC as it is scaled; text is drawn first,
    // the cells that changed.
    uint32_t table[256];
    Picture picture{};
    if (graphics) {
        build_colour_table(screen.dac, table);
        picture = graphics_picture(screen, table);
    } else {
        for (int i = 0; i < changes.count; ++i)
            render_text_cells(screen, blink_phase, blink_phase, changes.rects[i], wp->text, text_width);
        picture = colour_picture(wp->text, text_width);
    }
    if (whole) {
        scale_window(picture, wp->view, wp->columns, wp->rows, canvas.pixels, canvas.w, canvas.h, canvas.pitch,
                     wp->row_cache);
        drawn[0] = {0, 0, canvas.w, canvas.h};
        return 1;
    }
    int count = 0;
    for (int i = 0; i < changes.count; ++i) {
        Rect r = window_rect_showing(wp->view, wp->columns, wp->rows, changes.rects[i]);
        if (r.w <= 0 || r.h <= 0) continue;
        scale_rect(picture, wp->view, wp->columns, wp->rows, r, canvas.pixels, canvas.pitch, wp->row_cache);
        drawn[count++] = r;
    }
    return count;
}
