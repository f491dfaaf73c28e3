// notice.cpp -- the host's notices: which line is up, where it goes and
// how it is drawn.
#include "platform/pc/kit/notice.h"

#include <string.h>

namespace {

// Keeps one timed line and one pause flag in Notices, and turns whichever counts now into pixels.
// The order is notice_text for the line, notice_rect for its place, then draw_notice with that
// same rect, which reads the dot size and character count back out of it.
constexpr const char* paused_text = "Paused - Alt+P to go on";

// The band around the glyphs, and its distance from the view's corner, in
// dots.
constexpr int margin_dots = 8;
constexpr int pad_x_dots = 6;
constexpr int pad_y_dots = 3;

// The next line of a notice laid out at most room characters wide, from
// text + *at: false when none is left; else its start and length, and *at
// moved to where the line after it starts.  A line too long for the room
// is broken at its last space that fits (the spaces there go with the
// break), a word longer than the room where the room ends.
bool next_line(const char* text, int room, int* at, int* start, int* length) {
    const char* line = text + *at;
    *start = *at;
    if (*line == '\0' || room < 1) return false;
    int end = 0;
    while (line[end] != '\0' && line[end] != '\n' && end <= room) ++end;
    if (end <= room) {
        *length = end;
        *at += end + (line[end] == '\n' ? 1 : 0);
        return true;
    }
    int space = room;
    while (space > 0 && line[space] != ' ') --space;
    int next = space > 0 ? space : room;
    *length = next;
    while (line[next] == ' ') ++next;
    if (line[next] == '\n') ++next;
    *at += next;
    return true;
}

bool more_lines(const char* text, int room, int at) {
    int start = 0, length = 0;
    return next_line(text, room, &at, &start, &length);
}

// A notice laid out room characters wide and at most rows lines high: the
// lines it shows and the longest of them, counting the "..." that ends
// the last when more of the text is left than fits.
void measure_lines(const char* text, int room, int rows, int* lines, int* longest) {
    *lines = 0;
    *longest = 0;
    int at = 0, start = 0, length = 0;
    while (*lines < rows && next_line(text, room, &at, &start, &length)) {
        ++*lines;
        if (*lines == rows && more_lines(text, room, at)) length = length + 3 < room ? length + 3 : room;
        if (length > *longest) *longest = length;
    }
}

}  // namespace

const char* const keys_notice =
    "Keys of the show\n"
    "  Up    Ctrl+E  slower\n"
    "  Down  Ctrl+X  faster\n"
    "  Left  Ctrl+S  recolour\n"
    "  Right Ctrl+D  recolour back\n"
    "  Esc           end the show\n"
    "Keys of the window\n"
    "  Alt+Enter     full screen\n"
    "  Ctrl+F5       screenshot\n"
    "  Alt+P         pause\n"
    "  Alt+M Ctrl+F8 sound off, on\n"
    "  Ctrl+Break    end at once\n"
    "Any key or F1 closes this";
const char* const key_hint_notice = "Press any key to end";

int notice_dot(const ViewLayout& view, int scale_120) {
    if (scale_120 < 1) scale_120 = 120;
    int units = static_cast<int>(static_cast<int64_t>(view.h) * 120 / scale_120) / 480;
    if (units < 1) units = 1;
    int k = (units * scale_120 + 60) / 120;
    return k < 1 ? 1 : k;
}

void notice_copy(char out[most_notice_bytes + 1], const char* text) {
    int n = 0;
    for (; n < most_notice_bytes && text[n] != '\0'; ++n) out[n] = text[n];
    out[n] = '\0';
}

void notice_say(Notices* notices, const char* text, uint64_t at_us) {
    int n = 0;
    for (; n < most_notice_bytes && text[n] != '\0' && text[n] != '\n'; ++n) notices->passing[n] = text[n];
    notices->passing[n] = '\0';
    notices->passing_until_us = at_us + (notices->shown_us != 0 ? notices->shown_us : notice_shown_us);
}

void notice_keys(Notices* notices, const char* keys) {
    notices->keys = keys;
}

void notice_key_hint(Notices* notices, bool waiting, uint64_t at_us) {
    notices->key_hint = waiting;
    notices->key_hint_us = at_us;
}

void notice_paused(Notices* notices, bool paused) {
    // The pause's line takes the place of what a key said at once.
    if (paused && !notices->paused) notices->passing[0] = '\0';
    notices->paused = paused;
}

const char* notice_text(const Notices& notices, uint64_t at_us) {
    if (notices.keys != nullptr) return notices.keys;
    if (notices.passing[0] != '\0' && at_us < notices.passing_until_us) return notices.passing;
    if (notices.paused) return paused_text;
    return notices.key_hint && at_us >= notices.key_hint_us ? key_hint_notice : "";
}

uint64_t notice_change_us(const Notices& notices, uint64_t at_us) {
    uint64_t change = UINT64_MAX;
    if (notices.passing[0] != '\0' && at_us < notices.passing_until_us) change = notices.passing_until_us;
    if (notices.key_hint && at_us < notices.key_hint_us && notices.key_hint_us < change) change = notices.key_hint_us;
    return change;
}

Rect notice_rect(const char* text, const ViewLayout& view, int scale_120) {
    int k = notice_dot(view, scale_120);
    int room = (view.w - 2 * margin_dots * k - 2 * pad_x_dots * k) / (cell_width * k);
    int rows = (view.h - margin_dots * k - 2 * pad_y_dots * k) / (cell_height * k);
    int lines = 0, characters = 0;
    measure_lines(text, room, rows, &lines, &characters);
    if (characters <= 0 || lines <= 0) return {0, 0, 0, 0};
    return {view.x + margin_dots * k, view.y + margin_dots * k, (characters * cell_width + 2 * pad_x_dots) * k,
            (lines * cell_height + 2 * pad_y_dots) * k};
}

void draw_notice(const char* text, Rect rect, int dot, uint32_t* pixels, int pitch) {
    if (rect.w <= 0 || rect.h <= 0 || dot < 1) return;
    int k = dot;
    int characters = (rect.w / k - 2 * pad_x_dots) / cell_width;
    int rows = (rect.h / k - 2 * pad_y_dots) / cell_height;
    // The band: what is under it at a quarter of its brightness.
    for (int y = rect.y; y < rect.y + rect.h; ++y) {
        uint32_t* row = pixels + static_cast<int64_t>(y) * pitch;
        for (int x = rect.x; x < rect.x + rect.w; ++x) row[x] = opaque | ((row[x] >> 2) & 0x3F3F3Fu);
    }
    uint32_t ink = text_colours[15];
    // The lines as notice_rect laid them out: the rect is as wide as the
    // longest, which lays the text out the same.
    int at = 0, start = 0, length = 0;
    for (int row = 0; row < rows && next_line(text, characters, &at, &start, &length); ++row) {
        // The last line shown ends in "..." when more is left than fits.
        char shown[most_notice_bytes + 1];
        int count = length < most_notice_bytes ? length : most_notice_bytes;
        memcpy(shown, text + start, static_cast<size_t>(count));
        if (row == rows - 1 && more_lines(text, characters, at)) {
            if (count > characters - 3) count = characters > 3 ? characters - 3 : 0;
            for (int dots = 0; dots < 3 && count < characters; ++dots) shown[count++] = '.';
        }
        for (int column = 0; column < count; ++column) {
            const uint8_t* glyph = vga_font[static_cast<uint8_t>(shown[column])];
            int top = rect.y + (pad_y_dots + row * cell_height) * k;
            int left = rect.x + (pad_x_dots + column * cell_width) * k;
            for (int y = 0; y < cell_height; ++y) {
                for (int d = 0; d < cell_width; ++d) {
                    if ((glyph[y] & (0x80 >> d)) == 0) continue;
                    for (int dy = 0; dy < k; ++dy) {
                        uint32_t* out = pixels + static_cast<int64_t>(top + y * k + dy) * pitch + left + d * k;
                        for (int dx = 0; dx < k; ++dx) out[dx] = ink;
                    }
                }
            }
        }
    }
}
