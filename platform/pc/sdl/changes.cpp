// changes.cpp -- the rectangles where the emulated screen differs from what
// the window shows: row by row the span of what changed, the spans of
// neighbouring rows taken together while they lie alike.
#include "platform/pc/sdl/changes.h"

#include <string.h>

namespace {

// Collects the changed span of each row, top to bottom, into rectangles.
class Collector {
public:
    explicit Collector(Changes* changes) : changes_(changes) {
        changes_->count = 0;
        changes_->whole = false;
    }
    ~Collector() { close(); }

    // Rows y to y + h - 1 changed in columns x to x + w - 1.
    void add(int x, int y, int w, int h) {
        if (open_ && joins(x, y, w)) {
            int x1 = x + w > r_.x + r_.w ? x + w : r_.x + r_.w;
            r_.x = x < r_.x ? x : r_.x;
            r_.w = x1 - r_.x;
            r_.h = y + h - r_.y;
            return;
        }
        close();
        r_ = {x, y, w, h};
        open_ = true;
    }

private:
    // Rows a little apart, whose spans are alike: neither is more than a
    // quarter (and a few pixels) narrower than the two together.  Once
    // there are as many rectangles as can be, every further row joins the
    // last one.
    bool joins(int x, int y, int w) const {
        if (changes_->count == most_changes - 1) return true;
        if (y > r_.y + r_.h + max_gap) return false;
        int x0 = x < r_.x ? x : r_.x;
        int x1 = x + w > r_.x + r_.w ? x + w : r_.x + r_.w;
        int both = x1 - x0;
        int narrower = w < r_.w ? w : r_.w;
        return both * 4 <= narrower * 5 + slack * 4;
    }

    void close() {
        if (open_) changes_->rects[changes_->count++] = r_;
        open_ = false;
    }

    static constexpr int max_gap = 2;  // rows between two that still join
    static constexpr int slack = 8;    // pixels

    Changes* changes_;
    Rect r_{};
    bool open_ = false;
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

void graphics_changes(ShownScreen* shown, const PcScreen& screen, Collector& collect) {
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

void take_changes(ShownScreen* shown, const PcScreen& screen, bool cursor_on, bool blink_on, Changes* changes) {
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
        Collector collect(changes);
        if (graphics)
            graphics_changes(shown, screen, collect);
        else
            text_changes(shown, screen, cursor_on, blink_on, collect);
    }
    shown->valid = true;
    shown->mode = screen.mode;
    shown->cursor_column = screen.cursor_column;
    shown->cursor_row = screen.cursor_row;
    shown->cursor_on = cursor_on;
    shown->blink_on = blink_on;
}
