// changes.cpp -- the rectangles where the emulated screen differs from what
// the window shows: row by row the span of what changed, then the rows cut
// into bands, each band one rectangle, where cutting saves more pixels than
// a rectangle of its own costs.
#include "platform/pc/kit/changes.h"

#include <string.h>

namespace {

// Collects the changed span of each row, top to bottom, and makes
// rectangles of them.
class Collector {
public:
    Collector(Changes* changes, int rectangle_cost) : changes_(changes), rectangle_cost_(rectangle_cost) {
        changes_->count = 0;
        changes_->whole = false;
    }

    // Rows y to y + h - 1 changed in columns x to x + w - 1; rows come in
    // order.
    void add(int x, int y, int w, int h) {
        if (count_ < max_spans) spans_[count_++] = {x, y, w, h};
    }

    // Makes the rectangles of the rows added.
    void finish() {
        // Runs of rows close together, each cut on its own.
        int first = 0;
        for (int i = 1; i <= count_; ++i) {
            bool apart = i == count_ || spans_[i].y > spans_[i - 1].y + spans_[i - 1].h + max_gap;
            if (!apart) continue;
            if (changes_->count == most_changes) {
                // No rectangle left: the last one takes in the rest.
                Rect& last = changes_->rects[most_changes - 1];
                Rect more = box(first, i);
                int x0 = last.x < more.x ? last.x : more.x;
                int x1 = last.x + last.w > more.x + more.w ? last.x + last.w : more.x + more.w;
                last = {x0, last.y, x1 - x0, more.y + more.h - last.y};
            } else {
                cut(first, i);
            }
            first = i;
        }
        count_ = 0;
    }

private:
    // Rows further apart than this are never in one rectangle.
    static constexpr int max_gap = 2;
    static constexpr int max_spans = text_height;

    Rect box(int first, int end) const {
        int x0 = spans_[first].x, x1 = spans_[first].x + spans_[first].w;
        for (int i = first + 1; i < end; ++i) {
            if (spans_[i].x < x0) x0 = spans_[i].x;
            if (spans_[i].x + spans_[i].w > x1) x1 = spans_[i].x + spans_[i].w;
        }
        int y0 = spans_[first].y, y1 = spans_[end - 1].y + spans_[end - 1].h;
        return {x0, y0, x1 - x0, y1 - y0};
    }

    static long area(const Rect& r) { return static_cast<long>(r.w) * r.h; }

    // Spans first to end - 1 as one rectangle, or cut in two where that
    // saves the most, and each part again, as long as rectangles are left
    // for the parts still to come.
    void cut(int first, int end) {
        Rect whole = box(first, end);
        int best = -1;
        long best_area = area(whole) - rectangle_cost_;
        if (changes_->count + reserved_ + 2 <= most_changes && end - first > 1) {
            // The columns of spans first to k - 1 from above, and of k to
            // end - 1 from below, for every k at once.
            int lo = spans_[end - 1].x, hi = spans_[end - 1].x + spans_[end - 1].w;
            for (int k = end - 1; k > first; --k) {
                if (spans_[k].x < lo) lo = spans_[k].x;
                if (spans_[k].x + spans_[k].w > hi) hi = spans_[k].x + spans_[k].w;
                below_[k] = {lo, hi};
            }
            lo = spans_[first].x;
            hi = spans_[first].x + spans_[first].w;
            for (int k = first + 1; k < end; ++k) {
                long upper = static_cast<long>(hi - lo) * (spans_[k - 1].y + spans_[k - 1].h - spans_[first].y);
                long lower = static_cast<long>(below_[k].hi - below_[k].lo) *
                             (spans_[end - 1].y + spans_[end - 1].h - spans_[k].y);
                if (upper + lower < best_area) {
                    best_area = upper + lower;
                    best = k;
                }
                if (spans_[k].x < lo) lo = spans_[k].x;
                if (spans_[k].x + spans_[k].w > hi) hi = spans_[k].x + spans_[k].w;
            }
        }
        if (best < 0) {
            changes_->rects[changes_->count++] = whole;
            return;
        }
        ++reserved_;
        cut(first, best);
        --reserved_;
        cut(best, end);
    }

    Changes* changes_;
    int rectangle_cost_;
    Rect spans_[max_spans];
    struct Columns {
        int lo, hi;
    } below_[max_spans];
    int count_ = 0;
    int reserved_ = 0;  // rectangles kept for the second parts of cuts
};

// The first and last byte where two rows differ, compared eight bytes at a
// time; false when they are the same.
bool row_difference(const uint8_t* now, const uint8_t* was, int length, int* first, int* last) {
    int words = length / 8;
    int lo = 0;
    for (; lo < words; ++lo) {
        uint64_t a, b;
        memcpy(&a, now + lo * 8, 8);
        memcpy(&b, was + lo * 8, 8);
        if (a != b) break;
    }
    int x = lo * 8;
    while (x < length && now[x] == was[x]) ++x;
    if (x == length) return false;
    int hi = length - 1;
    while (hi >= words * 8 && now[hi] == was[hi]) --hi;
    if (hi < words * 8) {
        int w = words - 1;
        for (; w * 8 > x; --w) {
            uint64_t a, b;
            memcpy(&a, now + w * 8, 8);
            memcpy(&b, was + w * 8, 8);
            if (a != b) break;
        }
        hi = w * 8 + 7;
        while (now[hi] == was[hi]) --hi;
    }
    *first = x;
    *last = hi;
    return true;
}

// Measured on a display without a graphics card: a rectangle costs the
// server and the program about as much as 3,500 window pixels.
constexpr long rectangle_window_pixels = 3500;

void graphics_changes(ShownScreen* shown, const PcScreen& screen, int price, Changes* changes) {
    Collector collect(changes, price);
    // The DAC registers whose colour changed recolour their pixels.
    bool recoloured[256] = {};
    bool any_recoloured = false;
    if (memcmp(shown->dac, screen.dac, dac_bytes) != 0) {
        for (int i = 0; i < 256; ++i) {
            bool differs = false;
            for (int c = 0; c < 3; ++c) differs |= ((shown->dac[i * 3 + c] ^ screen.dac[i * 3 + c]) & 0x3F) != 0;
            recoloured[i] = differs;
            any_recoloured |= differs;
        }
        memcpy(shown->dac, screen.dac, dac_bytes);
    }
    for (int y = 0; y < graphics_height; ++y) {
        const uint8_t* now = screen.frame_buffer + y * graphics_width;
        uint8_t* was = shown->frame_buffer + y * graphics_width;
        int first = graphics_width, last = -1;
        row_difference(now, was, graphics_width, &first, &last);
        if (any_recoloured) {
            for (int x = 0; x < first; ++x)
                if (recoloured[now[x]]) {
                    first = x;
                    break;
                }
            for (int x = graphics_width - 1; x > last; --x)
                if (recoloured[now[x]]) {
                    last = x;
                    break;
                }
        }
        if (last < first) continue;
        memcpy(was + first, now + first, static_cast<size_t>(last - first + 1));
        collect.add(first, y, last - first + 1, 1);
    }
    collect.finish();
}

// A cell's pixels change when its character or attribute does, when the
// cursor comes or goes there, or when it blinks and the blink phase turns.
void text_changes(ShownScreen* shown, const PcScreen& screen, bool cursor_on, bool blink_on, Collector& collect) {
    bool blink_turned = blink_on != shown->blink_on;
    bool cursor_moved = cursor_on != shown->cursor_on || screen.cursor_column != shown->cursor_column ||
                        screen.cursor_row != shown->cursor_row;
    for (int row = 0; row < text_rows; ++row) {
        int first = text_columns, last = -1;
        for (int column = 0; column < text_columns; ++column) {
            const TextCell& now = screen.text[row][column];
            const TextCell& was = shown->text[row][column];
            bool differs = now.character != was.character || now.attribute != was.attribute ||
                           (blink_turned && (now.attribute & 0x80) != 0);
            if (cursor_moved) {
                differs |= shown->cursor_on && row == shown->cursor_row && column == shown->cursor_column;
                differs |= cursor_on && row == screen.cursor_row && column == screen.cursor_column;
            }
            if (!differs) continue;
            if (first > column) first = column;
            last = column;
        }
        if (last < first) continue;
        collect.add(first * cell_width, row * cell_height, (last - first + 1) * cell_width, cell_height);
    }
    memcpy(shown->text, screen.text, sizeof shown->text);
}

}  // namespace

int rectangle_price(int view_w, int view_h, int picture_w, int picture_h) {
    if (view_w <= 0 || view_h <= 0 || picture_w <= 0 || picture_h <= 0) return default_rectangle_price;
    long window_pixels = static_cast<long>(view_w) * view_h, picture_pixels = static_cast<long>(picture_w) * picture_h;
    long rectangle = rectangle_window_pixels * picture_pixels / window_pixels;
    if (rectangle < 1) rectangle = 1;
    if (rectangle > 8 * default_rectangle_price) rectangle = 8 * default_rectangle_price;
    return static_cast<int>(rectangle);
}

void take_changes(ShownScreen* shown, const PcScreen& screen, bool cursor_on, bool blink_on, Changes* changes,
                  int price) {
    bool graphics = screen.mode == graphics_mode;
    if (!shown->valid || shown->mode != screen.mode) {
        changes->count = 1;
        changes->whole = true;
        changes->rects[0] =
            graphics ? Rect{0, 0, graphics_width, graphics_height} : Rect{0, 0, text_width, text_height};
        memcpy(shown->frame_buffer, screen.frame_buffer, frame_buffer_bytes);
        memcpy(shown->dac, screen.dac, dac_bytes);
        memcpy(shown->text, screen.text, sizeof shown->text);
    } else {
        if (graphics) {
            graphics_changes(shown, screen, price, changes);
        } else {
            Collector collect(changes, price);
            text_changes(shown, screen, cursor_on, blink_on, collect);
            collect.finish();
        }
    }
    shown->valid = true;
    shown->mode = screen.mode;
    shown->cursor_column = screen.cursor_column;
    shown->cursor_row = screen.cursor_row;
    shown->cursor_on = cursor_on;
    shown->blink_on = blink_on;
}
