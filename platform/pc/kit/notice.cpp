// notice.cpp -- the host's notices: which line is up, where it goes and
// how it is drawn.
#include "platform/pc/kit/notice.h"

#include <string.h>

namespace {

constexpr const char* paused_text = "Paused - Alt+P to go on";

// Window pixels for each dot of the font: the view's height in units in
// 480ths, in pixels.
int dot_size(const ViewLayout& view, int scale_120) {
    if (scale_120 < 1) scale_120 = 120;
    int units = static_cast<int>(static_cast<int64_t>(view.h) * 120 / scale_120) / 480;
    if (units < 1) units = 1;
    int k = (units * scale_120 + 60) / 120;
    return k < 1 ? 1 : k;
}

// The band around the glyphs, and its distance from the view's corner, in
// dots.
constexpr int margin_dots = 8;
constexpr int pad_x_dots = 6;
constexpr int pad_y_dots = 3;

int fitting_characters(const char* text, const ViewLayout& view, int k) {
    int room = (view.w - 2 * margin_dots * k - 2 * pad_x_dots * k) / (cell_width * k);
    int length = static_cast<int>(strlen(text));
    if (room < 0) room = 0;
    return length < room ? length : room;
}

}  // namespace

void notice_copy(char out[most_notice_characters + 1], const char* text) {
    int n = 0;
    for (; n < most_notice_characters && text[n] != '\0'; ++n) out[n] = text[n];
    out[n] = '\0';
}

void notice_say(Notices* notices, const char* text, uint64_t at_us) {
    notice_copy(notices->passing, text);
    notices->passing_until_us = at_us + (notices->shown_us != 0 ? notices->shown_us : notice_shown_us);
}

void notice_paused(Notices* notices, bool paused) {
    // The pause's line takes the place of what a key said at once.
    if (paused && !notices->paused) notices->passing[0] = '\0';
    notices->paused = paused;
}

const char* notice_text(const Notices& notices, uint64_t at_us) {
    if (notices.passing[0] != '\0' && at_us < notices.passing_until_us) return notices.passing;
    return notices.paused ? paused_text : "";
}

uint64_t notice_change_us(const Notices& notices, uint64_t at_us) {
    if (notices.passing[0] != '\0' && at_us < notices.passing_until_us) return notices.passing_until_us;
    return UINT64_MAX;
}

Rect notice_rect(const char* text, const ViewLayout& view, int scale_120) {
    int k = dot_size(view, scale_120);
    int characters = fitting_characters(text, view, k);
    if (characters == 0) return {0, 0, 0, 0};
    Rect r{view.x + margin_dots * k, view.y + margin_dots * k, (characters * cell_width + 2 * pad_x_dots) * k,
           (cell_height + 2 * pad_y_dots) * k};
    if (r.y + r.h > view.y + view.h) return {0, 0, 0, 0};
    return r;
}

void draw_notice(const char* text, Rect rect, uint32_t* pixels, int pitch) {
    if (rect.w <= 0 || rect.h <= 0) return;
    int k = rect.h / (cell_height + 2 * pad_y_dots);
    int characters = (rect.w / k - 2 * pad_x_dots) / cell_width;
    // The band: what is under it at a quarter of its brightness.
    for (int y = rect.y; y < rect.y + rect.h; ++y) {
        uint32_t* row = pixels + static_cast<int64_t>(y) * pitch;
        for (int x = rect.x; x < rect.x + rect.w; ++x) row[x] = opaque | ((row[x] >> 2) & 0x3F3F3Fu);
    }
    uint32_t ink = text_colours[15];
    int top = rect.y + pad_y_dots * k, left = rect.x + pad_x_dots * k;
    for (int c = 0; c < characters && text[c] != '\0'; ++c) {
        const uint8_t* glyph = vga_font[static_cast<uint8_t>(text[c])];
        for (int line = 0; line < cell_height; ++line) {
            for (int dot = 0; dot < cell_width; ++dot) {
                if ((glyph[line] & (0x80 >> dot)) == 0) continue;
                for (int dy = 0; dy < k; ++dy) {
                    uint32_t* out = pixels + static_cast<int64_t>(top + line * k + dy) * pitch + left +
                                    (c * cell_width + dot) * k;
                    for (int dx = 0; dx < k; ++dx) out[dx] = ink;
                }
            }
        }
    }
}
