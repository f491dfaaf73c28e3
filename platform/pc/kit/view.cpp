// view.cpp -- the sharp, integer and nearest views of the emulated
// monitor's picture in the window, and a window fitted to the desktop.
#include "platform/pc/kit/view.h"

#include <algorithm>

namespace {

// Each of view_length window pixels takes the picture pixel under its
// centre.
void map_nearest(int view_length, int picture_length, AxisMap* map) {
    if (view_length > max_view_side) view_length = max_view_side;
    map->length = view_length;
    for (int i = 0; i < view_length; ++i) {
        int64_t p = (2 * static_cast<int64_t>(i) + 1) * picture_length / (2 * static_cast<int64_t>(view_length));
        map->a[i] = map->b[i] = static_cast<uint16_t>(p < picture_length ? p : picture_length - 1);
        map->weight[i] = 0;
    }
    finish_axis(picture_length, map);
}

}  // namespace

void integer_factors(int output_w, int output_h, int picture_w, int picture_h, int* factor_x, int* factor_y) {
    *factor_x = *factor_y = 0;
    if (picture_w <= 0 || picture_h <= 0) return;
    // Seen at 4:3 a picture pixel is 4 h / 3 w times as wide as it is tall
    // (5/6 for 320 x 200 and for 640 x 400): the columns' factor is that
    // times the rows', rounded half up.
    for (int ky = output_h / picture_h; ky >= 1; --ky) {
        int kx = static_cast<int>((8 * static_cast<int64_t>(ky) * picture_h + 3 * picture_w) / (6 * picture_w));
        if (kx < 1) kx = 1;
        if (static_cast<int64_t>(kx) * picture_w <= output_w && kx * picture_w <= max_view_side &&
            ky * picture_h <= max_view_side) {
            *factor_x = kx;
            *factor_y = ky;
            return;
        }
    }
}

void lay_out_view(ScaleMode mode, int output_w, int output_h, int picture_w, int picture_h, ViewLayout* view,
                  AxisMap* columns, AxisMap* rows) {
    if (mode == ScaleMode::Integer) {
        int kx, ky;
        integer_factors(output_w, output_h, picture_w, picture_h, &kx, &ky);
        if (kx > 0) {
            *view = {(output_w - kx * picture_w) / 2, (output_h - ky * picture_h) / 2, kx * picture_w,
                     ky * picture_h, kx * picture_w, ky * picture_h};
            map_nearest(view->w, picture_w, columns);
            map_nearest(view->h, picture_h, rows);
            return;
        }
        mode = ScaleMode::Nearest;
    }
    *view = fit_view(output_w, output_h, picture_w, picture_h);
    if (mode == ScaleMode::Nearest) {
        view->sharp_w = view->w;
        view->sharp_h = view->h;
        map_nearest(view->w, picture_w, columns);
        map_nearest(view->h, picture_h, rows);
        return;
    }
    map_axis(view->w, picture_w, view->sharp_w, columns);
    map_axis(view->h, picture_h, view->sharp_h, rows);
}

bool fit_window_size(int* width, int* height, int room_w, int room_h, int least_w, int least_h) {
    if (room_w <= 0 || room_h <= 0 || (*width <= room_w && *height <= room_h)) return false;
    // The smaller of the two shrinkings, rounded down.
    int64_t w = *width, h = *height, fit_w, fit_h;
    if (room_w * h <= room_h * w) {
        fit_w = room_w;
        fit_h = h * room_w / w;
    } else {
        fit_w = w * room_h / h;
        fit_h = room_h;
    }
    // The exact shape asked for where a whole multiple of it comes within
    // a few pixels of that (4 x 3 for 4:3).
    int64_t a = w, b = h;
    while (b != 0) {
        int64_t r = a % b;
        a = b;
        b = r;
    }
    int64_t k = std::min(room_w / (w / a), room_h / (h / a));
    if (k > 0 && fit_w - k * (w / a) <= 8) {
        fit_w = k * (w / a);
        fit_h = k * (h / a);
    }
    *width = static_cast<int>(std::max<int64_t>(fit_w, least_w));
    *height = static_cast<int>(std::max<int64_t>(fit_h, least_h));
    return true;
}
