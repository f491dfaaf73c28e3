// present.cpp -- a present into the window's pixels: the scaling tables
// for the window's and the picture's sizes, the changes since the last
// present, the text cells drawn again, the rectangles scaled, and the
// notice over them.
#include "platform/pc/kit/present.h"

#include <string.h>

namespace {

bool overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool same_rect(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

void remember_notice(WindowPicture* wp, const char* notice, Rect where) {
    notice_copy(wp->notice, notice);
    wp->notice_rect = where;
}

}  // namespace

int present_screen(WindowPicture* wp, const PcScreen& screen, bool blink_phase, ScaleMode mode,
                   const Canvas& canvas, bool redraw_all, const char* notice, Rect drawn[most_drawn]) {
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
    Rect note = notice_rect(notice, wp->view, canvas.scale_120);
    int dot = notice_dot(wp->view, canvas.scale_120);
    if (whole) {
        scale_window(picture, wp->view, wp->columns, wp->rows, canvas.pixels, canvas.w, canvas.h, canvas.pitch,
                     wp->row_cache);
        draw_notice(notice, note, dot, canvas.pixels, canvas.pitch);
        remember_notice(wp, notice, note);
        drawn[0] = {0, 0, canvas.w, canvas.h};
        return 1;
    }
    int count = 0;
    bool under_notice = false;
    for (int i = 0; i < changes.count; ++i) {
        Rect r = window_rect_showing(wp->view, wp->columns, wp->rows, changes.rects[i]);
        if (r.w <= 0 || r.h <= 0) continue;
        scale_rect(picture, wp->view, wp->columns, wp->rows, r, canvas.pixels, canvas.pitch, wp->row_cache);
        drawn[count++] = r;
        under_notice |= note.w > 0 && overlap(r, note);
    }
    // The notice's band darkens what is under it, so the picture is scaled
    // afresh under all of it before it is drawn again; where a notice was,
    // the picture comes back.
    bool changed = strcmp(notice, wp->notice) != 0 || !same_rect(note, wp->notice_rect);
    if (changed && wp->notice_rect.w > 0) {
        scale_rect(picture, wp->view, wp->columns, wp->rows, wp->notice_rect, canvas.pixels, canvas.pitch,
                   wp->row_cache);
        drawn[count++] = wp->notice_rect;
    }
    if (note.w > 0 && (changed || under_notice)) {
        scale_rect(picture, wp->view, wp->columns, wp->rows, note, canvas.pixels, canvas.pitch, wp->row_cache);
        draw_notice(notice, note, dot, canvas.pixels, canvas.pitch);
        drawn[count++] = note;
    }
    remember_notice(wp, notice, note);
    return count;
}
