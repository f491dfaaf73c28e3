// scaler.cpp -- the emulated monitor in the window: the 4:3 layout with its
// black bars and the sharp-then-filtered scaling of the picture, from
// 32-bit pixels or straight from mode 13h through the DAC.
#include "platform/pc/sdl/scaler.h"

#include <stddef.h>
#include <string.h>

#include "platform/pc/sdl/picture.h"

ViewLayout fit_view(int output_w, int output_h, int picture_w, int picture_h) {
    ViewLayout view{};
    if (output_w <= 0 || output_h <= 0) return view;
    // The widest 4:3 rectangle that fits, in whole pixels.
    if (static_cast<int64_t>(output_w) * 3 <= static_cast<int64_t>(output_h) * 4) {
        view.w = output_w;
        view.h = static_cast<int>(static_cast<int64_t>(output_w) * 3 / 4);
    } else {
        view.h = output_h;
        view.w = static_cast<int>(static_cast<int64_t>(output_h) * 4 / 3);
    }
    // The scaling tables cover max_view_side pixels: a larger view shrinks
    // to that, still 4:3 and in the middle.
    if (view.w > max_view_side) {
        view.w = max_view_side;
        view.h = max_view_side * 3 / 4;
    }
    if (view.w < 1) view.w = 1;
    if (view.h < 1) view.h = 1;
    view.x = (output_w - view.w) / 2;
    view.y = (output_h - view.h) / 2;
    int kx = (view.w + picture_w - 1) / picture_w;
    int ky = (view.h + picture_h - 1) / picture_h;
    view.sharp_w = picture_w * (kx < 1 ? 1 : kx);
    view.sharp_h = picture_h * (ky < 1 ? 1 : ky);
    return view;
}

void map_axis(int view_length, int picture_length, int sharp_length, AxisMap* map) {
    if (view_length > max_view_side) view_length = max_view_side;
    map->length = view_length;
    map->blends = false;
    int k = sharp_length / picture_length;
    map->repeat = view_length == sharp_length ? k : 0;
    for (int i = 0; i < view_length; ++i) {
        // The centre of output pixel i in the enlarged picture, in 1/256
        // of its pixels, as a texture unit samples it.
        int64_t c = ((2 * static_cast<int64_t>(i) + 1) * sharp_length * 256 / view_length - 256) / 2;
        if (c < 0) c = 0;
        if (c > static_cast<int64_t>(sharp_length - 1) * 256) c = static_cast<int64_t>(sharp_length - 1) * 256;
        int s0 = static_cast<int>(c >> 8);
        int s1 = s0 + 1 < sharp_length ? s0 + 1 : s0;
        map->a[i] = static_cast<uint16_t>(s0 / k);
        map->b[i] = static_cast<uint16_t>(s1 / k);
        // Within one enlarged pixel the two samples are the same colour.
        map->weight[i] = map->a[i] == map->b[i] ? 0 : static_cast<uint8_t>(c & 0xFF);
        map->blends |= map->weight[i] != 0;
    }
}

namespace {

uint32_t blend(uint32_t a, uint32_t b, uint32_t w) {
    if (w == 0) return a;
    uint32_t rb = ((a & 0xFF00FF) * (256 - w) + (b & 0xFF00FF) * w + 0x800080) >> 8 & 0xFF00FF;
    uint32_t g = ((a & 0x00FF00) * (256 - w) + (b & 0x00FF00) * w + 0x008000) >> 8 & 0x00FF00;
    return opaque | rb | g;
}

// A picture row by row: 32-bit colours, or DAC register numbers and their
// colours, so that mode 13h is looked up while it is scaled.
struct Source {
    const uint32_t* colours;
    const uint8_t* registers;
    const uint32_t* table;
    int pitch;
};

template <typename Fetch>
void scale_row_with(Fetch fetch, const AxisMap& columns, uint32_t* out) {
    if (columns.repeat == 2) {
        // The window at twice the picture's width, the common case.
        for (int x = 0; x < columns.length / 2; ++x) out[2 * x] = out[2 * x + 1] = fetch(x);
        return;
    }
    if (!columns.blends) {
        for (int x = 0; x < columns.length; ++x) out[x] = fetch(columns.a[x]);
        return;
    }
    for (int x = 0; x < columns.length; ++x) {
        uint32_t a = fetch(columns.a[x]);
        out[x] = columns.weight[x] == 0 ? a : blend(a, fetch(columns.b[x]), columns.weight[x]);
    }
}

void scale_row(const Source& source, int row, const AxisMap& columns, uint32_t* out) {
    if (source.registers != nullptr) {
        const uint8_t* line = source.registers + static_cast<ptrdiff_t>(row) * source.pitch;
        const uint32_t* table = source.table;
        scale_row_with([=](int x) { return table[line[x]]; }, columns, out);
    } else {
        const uint32_t* line = source.colours + static_cast<ptrdiff_t>(row) * source.pitch;
        scale_row_with([=](int x) { return line[x]; }, columns, out);
    }
}

// Blends two rows of pixels byte by byte, in 16-bit steps that the
// compiler turns into vector code.
void blend_rows(const uint32_t* upper, const uint32_t* lower, uint32_t w, int count, uint32_t* out) {
    const uint8_t* a = reinterpret_cast<const uint8_t*>(upper);
    const uint8_t* b = reinterpret_cast<const uint8_t*>(lower);
    uint8_t* o = reinterpret_cast<uint8_t*>(out);
    uint16_t wa = static_cast<uint16_t>(256 - w), wb = static_cast<uint16_t>(w);
    for (int i = 0; i < count * 4; ++i)
        o[i] = static_cast<uint8_t>(static_cast<uint16_t>(a[i] * wa + b[i] * wb + 128) >> 8);
}

void scale_source(const Source& source, const ViewLayout& view, const AxisMap& columns, const AxisMap& rows,
                  uint32_t* window, int window_w, int first_y, int end_y, int window_pitch, uint32_t* row_cache) {
    // Two picture rows scaled across, reused while the output rows come
    // from the same pair: each picture row is scaled once.
    uint32_t* cache[2] = {row_cache, row_cache + columns.length};
    int cached[2] = {-1, -1};
    auto scaled = [&](int picture_row) -> const uint32_t* {
        for (int i = 0; i < 2; ++i)
            if (cached[i] == picture_row) return cache[i];
        int slot = cached[0] < cached[1] ? 0 : 1;  // the older, upper row
        scale_row(source, picture_row, columns, cache[slot]);
        cached[slot] = picture_row;
        return cache[slot];
    };
    size_t view_bytes = static_cast<size_t>(columns.length) * sizeof(uint32_t);
    for (int y = first_y; y < end_y; ++y) {
        uint32_t* out = window + static_cast<ptrdiff_t>(y) * window_pitch;
        int r = y - view.y;
        if (r < 0 || r >= rows.length) {
            for (int x = 0; x < window_w; ++x) out[x] = opaque;
            continue;
        }
        for (int x = 0; x < view.x; ++x) out[x] = opaque;
        for (int x = view.x + columns.length; x < window_w; ++x) out[x] = opaque;
        uint32_t* view_out = out + view.x;
        const uint32_t* upper = scaled(rows.a[r]);
        uint32_t w = rows.weight[r];
        if (w == 0) {
            memcpy(view_out, upper, view_bytes);
            continue;
        }
        blend_rows(upper, scaled(rows.b[r]), w, columns.length, view_out);
    }
}

}  // namespace

void scale_view(const uint32_t* picture, int picture_pitch, const ViewLayout& view, const AxisMap& columns,
                const AxisMap& rows, uint32_t* window, int window_w, int first_y, int end_y, int window_pitch,
                uint32_t* row_cache) {
    scale_source({picture, nullptr, nullptr, picture_pitch}, view, columns, rows, window, window_w, first_y, end_y,
                 window_pitch, row_cache);
}

void scale_graphics(const PcScreen& screen, const ViewLayout& view, const AxisMap& columns, const AxisMap& rows,
                    uint32_t* window, int window_w, int first_y, int end_y, int window_pitch, uint32_t* row_cache) {
    uint32_t table[256];
    build_colour_table(screen.dac, table);
    scale_source({nullptr, screen.frame_buffer, table, graphics_width}, view, columns, rows, window, window_w,
                 first_y, end_y, window_pitch, row_cache);
}

void rows_showing(const ViewLayout& view, const AxisMap& rows, int top, int bottom, int* first_y, int* end_y) {
    *first_y = *end_y = 0;
    for (int r = 0; r < rows.length; ++r) {
        bool shows = (rows.a[r] >= top && rows.a[r] < bottom) || (rows.b[r] >= top && rows.b[r] < bottom);
        if (!shows) continue;
        if (*end_y == 0) *first_y = view.y + r;
        *end_y = view.y + r + 1;
    }
}
