// scaler.cpp -- the emulated monitor in the window: the 4:3 layout with its
// black bars and the sharp-then-filtered scaling of the picture, from
// 32-bit pixels or straight from mode 13h through the DAC, for any
// rectangle of the view.
//
// The picture rows a rectangle needs are looked up through the DAC once
// each, for the columns it shows.  Where the columns only repeat picture
// pixels (a window that is a whole multiple of the picture wide), each
// window row is written straight from its picture row, or from two blended
// at the picture's width.  Otherwise each picture row is scaled across once
// into a row cache, in segments of one repeated pixel and one blended, and
// every window row is one copy of a cached row or one blend of two.  Each
// window pixel is written once.  The loops keep what they read of the maps
// in locals, and their pointers do not alias, so that the compiler keeps
// everything in registers and vectorises the row passes.
#include "platform/pc/kit/scaler.h"

#include <stddef.h>
#include <string.h>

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
    if (picture_length > max_picture_side) picture_length = max_picture_side;
    map->length = view_length;
    int k = sharp_length / picture_length;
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
        // Within one enlarged pixel the two samples are the same colour; an
        // unblended pixel names its one picture pixel twice.
        map->weight[i] = map->a[i] == map->b[i] ? 0 : static_cast<uint8_t>(c & 0xFF);
    }
    finish_axis(picture_length, map);
}

void finish_axis(int picture_length, AxisMap* map) {
    int view_length = map->length;
    if (picture_length > max_picture_side) picture_length = max_picture_side;
    map->picture_length = picture_length;
    // An unblended pixel names its one picture pixel twice.
    bool blends = false;
    for (int i = 0; i < view_length; ++i) {
        if (map->weight[i] == 0) map->b[i] = map->a[i];
        blends |= map->weight[i] != 0;
    }
    // Every picture pixel repeated the same number of times, unblended.
    int k = view_length / picture_length;
    bool repeats = !blends && k >= 1 && k * picture_length == view_length;
    for (int i = 0; repeats && i < view_length; ++i) repeats = map->a[i] == i / k;
    map->repeat = repeats ? k : 0;
    // Segments: a run of one repeated pixel, closed by a blended one.
    int count = 0;
    bool open = false;
    for (int i = 0; i < view_length; ++i) {
        AxisSegment* s = count > 0 ? &map->segments[count - 1] : nullptr;
        if (map->weight[i] == 0) {
            if (!open || s->pixel != map->a[i]) {
                s = &map->segments[count];
                *s = {map->a[i], 0, map->a[i], map->a[i], 0};
                map->segment_start[count++] = static_cast<uint16_t>(i);
                open = true;
            }
            ++s->count;
        } else {
            if (!open) {
                s = &map->segments[count];
                *s = {map->a[i], 0, 0, 0, 0};
                map->segment_start[count++] = static_cast<uint16_t>(i);
            }
            s->blend_a = map->a[i];
            s->blend_b = map->b[i];
            s->weight = map->weight[i];
            open = false;
        }
        map->segment_of[i] = static_cast<uint16_t>(count - 1);
    }
    map->segment_count = count;
    map->segment_start[count] = static_cast<uint16_t>(view_length);
    for (int p = 0; p < picture_length; ++p) {
        map->showing_first[p] = static_cast<uint16_t>(view_length);
        map->showing_end[p] = 0;
    }
    auto shows = [map](int p, int i) {
        if (i < map->showing_first[p]) map->showing_first[p] = static_cast<uint16_t>(i);
        map->showing_end[p] = static_cast<uint16_t>(i + 1);
    };
    for (int i = 0; i < view_length; ++i) {
        shows(map->a[i], i);
        if (map->weight[i] != 0) shows(map->b[i], i);
    }
}

namespace {

// The output pixels that show picture pixels [first, end) on one axis.
void axis_showing(const AxisMap& map, int first, int end, int* out_first, int* out_end) {
    int lo = map.length, hi = 0;
    for (int p = first < 0 ? 0 : first; p < end && p < map.picture_length; ++p) {
        if (map.showing_end[p] == 0) continue;
        if (map.showing_first[p] < lo) lo = map.showing_first[p];
        if (map.showing_end[p] > hi) hi = map.showing_end[p];
    }
    *out_first = lo;
    *out_end = hi > lo ? hi : lo;
}

inline uint32_t blend(uint32_t a, uint32_t b, uint32_t w) {
    uint32_t rb = ((a & 0xFF00FFu) * (256 - w) + (b & 0xFF00FFu) * w + 0x800080u) >> 8 & 0xFF00FFu;
    uint32_t g = ((a & 0x00FF00u) * (256 - w) + (b & 0x00FF00u) * w + 0x008000u) >> 8 & 0x00FF00u;
    return opaque | rb | g;
}

// Output pixels x0 to x1 - 1 one by one.
void scale_pixels(const uint32_t* __restrict line, const AxisMap& columns, int x0, int x1,
                  uint32_t* __restrict out) {
    const uint16_t* __restrict a = columns.a;
    const uint16_t* __restrict b = columns.b;
    const uint8_t* __restrict weight = columns.weight;
    for (int x = x0; x < x1; ++x) out[x - x0] = blend(line[a[x]], line[b[x]], weight[x]);
}

// Four copies of a pixel, in one vector store.
inline void store4(uint32_t* __restrict out, uint32_t colour) {
    for (int i = 0; i < 4; ++i) out[i] = colour;
}

// Whole segments first to end - 1, into out: each run in stores of four,
// the run's last store and the blended pixel reaching into the next
// segment's place, which it then writes over.  Writes up to four pixels past
// the end.
void scale_segments(const uint32_t* __restrict line, const AxisSegment* __restrict segments, int first, int end,
                    uint32_t* __restrict out) {
    for (int s = first; s < end; ++s) {
        const AxisSegment& g = segments[s];
        uint32_t colour = line[g.pixel];
        int n = g.count;
        for (int i = 0; i < n; i += 4) store4(out + i, colour);
        out += n;
        *out = blend(line[g.blend_a], line[g.blend_b], g.weight);
        out += g.weight != 0;
    }
}

// One picture row (line, indexed by picture column) across the view's
// columns x0 to x1 - 1: whole segments fast, the pixels of the segments cut
// by the ends one by one.  Writes up to four pixels past x1 - x0.
void scale_row(const uint32_t* __restrict line, const AxisMap& columns, int x0, int x1, uint32_t* __restrict out) {
    const uint16_t* start = columns.segment_start;
    int first = columns.segment_of[x0];
    if (start[first] != x0) ++first;
    int end = columns.segment_of[x1 - 1];
    if (start[end + 1] == x1) ++end;
    if (end <= first) {
        scale_pixels(line, columns, x0, x1, out);
        return;
    }
    scale_pixels(line, columns, x0, start[first], out);
    scale_segments(line, columns.segments, first, end, out + (start[first] - x0));
    scale_pixels(line, columns, start[end], x1, out + (start[end] - x0));
}

// Two rows of pixels blended byte by byte, in 16-bit steps that the
// compiler turns into vector code.
void blend_rows(const uint32_t* __restrict upper, const uint32_t* __restrict lower, uint32_t w, int count,
                uint32_t* __restrict out) {
    const uint8_t* __restrict a = reinterpret_cast<const uint8_t*>(upper);
    const uint8_t* __restrict b = reinterpret_cast<const uint8_t*>(lower);
    uint8_t* __restrict o = reinterpret_cast<uint8_t*>(out);
    uint16_t wa = static_cast<uint16_t>(256 - w), wb = static_cast<uint16_t>(w);
    int bytes = count * 4;
    for (int i = 0; i < bytes; ++i)
        o[i] = static_cast<uint8_t>(static_cast<uint16_t>(a[i] * wa + b[i] * wb + 128) >> 8);
}

// A picture row in colours, for picture columns first to end - 1: the row
// itself for 32-bit colours; for mode 13h looked up through the DAC, only
// those columns, into line.
const uint32_t* picture_line(const Picture& picture, int row, int first, int end, uint32_t* __restrict line) {
    if (picture.indices == nullptr) return picture.colours + static_cast<ptrdiff_t>(row) * picture.pitch;
    const uint8_t* __restrict indices = picture.indices + static_cast<ptrdiff_t>(row) * picture.pitch;
    const uint32_t* __restrict table = picture.table;
    for (int p = first; p < end; ++p) line[p] = table[indices[p]];
    return line;
}

// Picture pixels first to end - 1 each repeated K times, exactly.
template <int K>
void repeat_exactly(const uint32_t* __restrict line, int first, int end, uint32_t* __restrict out) {
    for (int p = first; p < end; ++p, out += K) {
        uint32_t colour = line[p];
        for (int i = 0; i < K; ++i) out[i] = colour;
    }
}

// The same k times, k at least 4: stores of four, the last of them ending
// the run, over the one before where k is no multiple of four.
void repeat_exactly_by(const uint32_t* __restrict line, int k, int first, int end, uint32_t* __restrict out) {
    for (int p = first; p < end; ++p, out += k) {
        uint32_t colour = line[p];
        for (int i = 0; i + 4 <= k; i += 4) store4(out + i, colour);
        store4(out + k - 4, colour);
    }
}

// A picture row across the view's columns x0 to x1 - 1 when the columns
// repeat each picture pixel k times: straight into the window, writing
// nothing past x1.
void repeat_row(const uint32_t* __restrict line, const AxisMap& columns, int x0, int x1, uint32_t* __restrict out) {
    int k = columns.repeat;
    int first = (x0 + k - 1) / k, end = x1 / k;
    if (end <= first) {
        scale_pixels(line, columns, x0, x1, out);
        return;
    }
    scale_pixels(line, columns, x0, first * k, out);
    uint32_t* middle = out + (first * k - x0);
    switch (k) {
        case 1: memcpy(middle, line + first, static_cast<size_t>(end - first) * sizeof(uint32_t)); break;
        case 2: repeat_exactly<2>(line, first, end, middle); break;
        case 3: repeat_exactly<3>(line, first, end, middle); break;
        default: repeat_exactly_by(line, k, first, end, middle); break;
    }
    scale_pixels(line, columns, end * k, x1, out + (end * k - x0));
}

// Two picture rows in colours, kept while the window rows come from the
// same pair, so that each is looked up once.
class LineCache {
public:
    LineCache(const Picture& picture, int first, int end) : picture_(picture), first_(first), end_(end) {}

    const uint32_t* operator()(int row) {
        if (held_[0] == row) return at_[0];
        if (held_[1] == row) return at_[1];
        int slot = held_[0] < held_[1] ? 0 : 1;  // the older, upper row
        at_[slot] = picture_line(picture_, row, first_, end_, lines_[slot]);
        held_[slot] = row;
        return at_[slot];
    }

private:
    const Picture& picture_;
    int first_, end_;
    int held_[2] = {-1, -1};
    const uint32_t* at_[2] = {};
    uint32_t lines_[2][max_picture_side];
};

}  // namespace

Rect window_rect_showing(const ViewLayout& view, const AxisMap& columns, const AxisMap& rows, Rect picture_rect) {
    int x0, x1, y0, y1;
    axis_showing(columns, picture_rect.x, picture_rect.x + picture_rect.w, &x0, &x1);
    axis_showing(rows, picture_rect.y, picture_rect.y + picture_rect.h, &y0, &y1);
    if (x1 <= x0 || y1 <= y0) return {view.x, view.y, 0, 0};
    return {view.x + x0, view.y + y0, x1 - x0, y1 - y0};
}

void draw_bars(const ViewLayout& view, uint32_t* window, int window_w, int window_h, int window_pitch) {
    int view_end_x = view.x + view.w, view_end_y = view.y + view.h;
    for (int y = 0; y < window_h; ++y) {
        uint32_t* __restrict out = window + static_cast<ptrdiff_t>(y) * window_pitch;
        if (y < view.y || y >= view_end_y) {
            for (int x = 0; x < window_w; ++x) out[x] = opaque;
            continue;
        }
        for (int x = 0; x < view.x; ++x) out[x] = opaque;
        for (int x = view_end_x; x < window_w; ++x) out[x] = opaque;
    }
}

void scale_rect(const Picture& picture, const ViewLayout& view, const AxisMap& columns, const AxisMap& rows,
                Rect rect, uint32_t* window, int window_pitch, uint32_t* row_cache) {
    // In view coordinates, within the view.
    int x0 = rect.x - view.x, x1 = x0 + rect.w, y0 = rect.y - view.y, y1 = y0 + rect.h;
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    if (x1 > columns.length) x1 = columns.length;
    if (y1 > rows.length) y1 = rows.length;
    if (x1 <= x0 || y1 <= y0) return;
    int width = x1 - x0;
    int first = columns.a[x0], end = (columns.weight[x1 - 1] != 0 ? columns.b[x1 - 1] : columns.a[x1 - 1]) + 1;
    LineCache colours(picture, first, end);
    const uint16_t* __restrict a = rows.a;
    const uint16_t* __restrict b = rows.b;
    const uint8_t* __restrict weight = rows.weight;
    uint32_t* out = window + static_cast<ptrdiff_t>(view.y + y0) * window_pitch + view.x + x0;

    if (columns.repeat > 0) {
        // Columns that only repeat pixels: each window row straight from its
        // picture row, or from two blended at the picture's width.
        // A window row that shows the same picture row unblended as the one
        // above is a copy of that row, still in the cache, where each picture
        // pixel spreads over more window pixels than a copy costs to write.
        uint32_t mixed[max_picture_side];
        bool copy_rows = columns.repeat >= 4;
        size_t row_bytes = static_cast<size_t>(width) * sizeof(uint32_t);
        for (int y = y0; y < y1; ++y, out += window_pitch) {
            uint32_t w = weight[y];
            if (copy_rows && w == 0 && y > y0 && weight[y - 1] == 0 && a[y - 1] == a[y]) {
                memcpy(out, out - window_pitch, row_bytes);
                continue;
            }
            const uint32_t* line = colours(a[y]);
            if (w != 0) {
                blend_rows(line + first, colours(b[y]) + first, w, end - first, mixed + first);
                line = mixed;
            }
            repeat_row(line, columns, x0, x1, out);
        }
        return;
    }

    // Otherwise two picture rows scaled across into the row cache, reused
    // while the window rows come from the same pair: each picture row is
    // scaled once, and each window row is a copy of one or a blend of two.
    uint32_t* cache[2] = {row_cache, row_cache + row_cache_pixels(width) / 2};
    int cached[2] = {-1, -1};
    auto scaled = [&](int picture_row) -> const uint32_t* {
        if (cached[0] == picture_row) return cache[0];
        if (cached[1] == picture_row) return cache[1];
        int slot = cached[0] < cached[1] ? 0 : 1;  // the older, upper row
        scale_row(colours(picture_row), columns, x0, x1, cache[slot]);
        cached[slot] = picture_row;
        return cache[slot];
    };
    size_t row_bytes = static_cast<size_t>(width) * sizeof(uint32_t);
    for (int y = y0; y < y1; ++y, out += window_pitch) {
        const uint32_t* upper = scaled(a[y]);
        uint32_t w = weight[y];
        if (w == 0)
            memcpy(out, upper, row_bytes);
        else
            blend_rows(upper, scaled(b[y]), w, width, out);
    }
}

void scale_window(const Picture& picture, const ViewLayout& view, const AxisMap& columns, const AxisMap& rows,
                  uint32_t* window, int window_w, int window_h, int window_pitch, uint32_t* row_cache) {
    draw_bars(view, window, window_w, window_h, window_pitch);
    scale_rect(picture, view, columns, rows, {view.x, view.y, columns.length, rows.length}, window, window_pitch,
               row_cache);
}
