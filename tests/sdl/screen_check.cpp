// screen_check.cpp -- helper of the window tests: writes a program's
// fixture pictures, and judges a screenshot of the window (an X window
// dump, or a PNG from a Wayland compositor) or a screenshot the program
// saved (a PNG) against what the PC should be showing.
//
//   screen_check fixtures N DIR   write program N's image files into DIR
//   screen_check frame N S SHOT   does SHOT show a frame of those pictures in
//                                 colour scheme S, where the scaling puts
//                                 it, with black bars around it?
//   screen_check notice N S TEXT SHOT   does SHOT show TEXT in white VGA
//                                 glyphs near the top-left corner of the
//                                 picture (its lines, "\n" between them,
//                                 one below the other), and elsewhere such
//                                 a frame?
//   screen_check closing-notice N TEXT SHOT   the same over the closing
//                                 text screen
//   screen_check notice-text TEXT SHOT   does SHOT show TEXT so, over
//                                 whatever picture?
//   screen_check titled N S WxH SHOT   does SHOT, a whole desktop, show a
//                                 title bar of the client's own over a
//                                 WxH window showing such a frame?  Prints
//                                 the window's top-left corner in SHOT.
//   screen_check closing N SHOT   does SHOT show the text screen with N's
//                                 closing message on row 24?
//   screen_check crisp N SHOT     is that closing message crisp: does every
//                                 window column show one column of the
//                                 glyphs, unblended with its neighbours?
//   screen_check unblended N S SHOT   does every window pixel of the frame
//                                 SHOT shows show the colour of a picture
//                                 pixel where it lies, none a blend of
//                                 neighbours (whole factors, nearest)?
//   screen_check saved-frame N S PNG    is PNG 320 x 200, indexed, a frame
//                                 of those pictures index for index, with
//                                 the colours of scheme S?
//   screen_check saved-closing N PNG    is PNG the closing text screen as
//                                 the window draws it, pixel for pixel?
//   screen_check saved-png PNG    is PNG a whole, readable PNG?
//   screen_check saved-match PNG OTHER...   is PNG, index for index and
//                                 with its palette, one of the OTHERs?
// SHOT may be the window or the whole screen (a full-screen window).  Among
// the arguments, --dot K says how many pixels a dot of a notice's glyphs
// must take, and --scale MODE (sharp, integer, nearest) says how the window
// scales; sharp when not given; --frame L,T,R,B leaves out a frame of that
// many pixels on each side that the window draws in its own pixels (wine's
// without a window manager).  Exit status 0 when the answer is yes, 1
// when no (with the reason on standard error), 2 on bad use.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/pc/kit/picture.h"
#include "platform/platform.h"
#include "player/palette.h"
#include "tests/support/expected_screen.h"
#include "tests/support/expected_sets.h"
#include "tests/sdl/png_read.h"
#include "tests/support/picture_files.h"

namespace {

struct Shot {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;  // 0xRRGGBB, row by row
};

uint32_t be32(const std::vector<uint8_t>& d, size_t at) {
    return static_cast<uint32_t>(d[at]) << 24 | d[at + 1] << 16 | d[at + 2] << 8 | d[at + 3];
}

int mask_shift(uint32_t mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Reads a screenshot: an X window dump of a 24- or 32-bit TrueColor
// window, or an RGB PNG (as a Wayland compositor's screenshot tool writes).
bool read_whole_shot(const char* path, Shot& shot, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    static const uint8_t png_signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (d.size() >= sizeof png_signature && std::equal(png_signature, png_signature + 8, d.begin())) {
        SavedPng png;
        if (!read_saved_png(path, &png, &why)) return false;
        if (png.indexed) return why = "not an RGB screenshot", false;
        shot.width = png.width;
        shot.height = png.height;
        shot.rgb.resize(static_cast<size_t>(png.width) * png.height);
        for (size_t i = 0; i < shot.rgb.size(); ++i)
            shot.rgb[i] =
                static_cast<uint32_t>(png.pixels[i * 3]) << 16 | png.pixels[i * 3 + 1] << 8 | png.pixels[i * 3 + 2];
        return true;
    }
    if (d.size() < 100) return why = "no window dump", false;
    uint32_t header = be32(d, 0), format = be32(d, 8), width = be32(d, 16), height = be32(d, 20);
    uint32_t byte_order = be32(d, 28), bits = be32(d, 44), line = be32(d, 48);
    uint32_t masks[3] = {be32(d, 56), be32(d, 60), be32(d, 64)};
    uint32_t colours = be32(d, 76);
    if (format != 2 || (bits != 32 && bits != 24)) return why = "not a true-colour window dump", false;
    size_t at = header + static_cast<size_t>(colours) * 12;
    if (at + static_cast<size_t>(line) * height > d.size()) return why = "window dump cut short", false;
    shot.width = static_cast<int>(width);
    shot.height = static_cast<int>(height);
    shot.rgb.resize(static_cast<size_t>(width) * height);
    size_t step = bits / 8;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = &d[at + y * line + x * step];
            uint32_t v = 0;
            for (size_t b = 0; b < step; ++b)
                v |= static_cast<uint32_t>(p[b]) << (byte_order == 0 ? 8 * b : 8 * (step - 1 - b));
            uint32_t c = 0;
            for (int k = 0; k < 3; ++k) c = c << 8 | ((v & masks[k]) >> mask_shift(masks[k]) & 0xFF);
            shot.rgb[y * width + x] = c;
        }
    }
    return true;
}

// Where the window must show the PC's picture, worked out here rather than
// taken from the backend.
struct Box {
    int x, y, w, h;
};

// The widths of a frame that the window draws in its own pixels (--frame:
// left, top, right, bottom), left out of every shot; none when all 0.
int g_frame[4] = {0, 0, 0, 0};

// A screenshot, less the window's own frame.
bool read_shot(const char* path, Shot& shot, std::string& why) {
    if (!read_whole_shot(path, shot, why)) return false;
    int w = shot.width - g_frame[0] - g_frame[2], h = shot.height - g_frame[1] - g_frame[3];
    if (g_frame[0] == 0 && g_frame[1] == 0 && g_frame[2] == 0 && g_frame[3] == 0) return true;
    if (w <= 0 || h <= 0) return why = "a window smaller than its frame", false;
    Shot inside;
    inside.width = w;
    inside.height = h;
    inside.rgb.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        std::copy_n(shot.rgb.begin() + static_cast<long>(y + g_frame[1]) * shot.width + g_frame[0], w,
                    inside.rgb.begin() + static_cast<long>(y) * w);
    shot = std::move(inside);
    return true;
}

enum class Scale { Sharp, Integer, Nearest };
Scale g_scale = Scale::Sharp;

// The largest 4:3 rectangle, centred.
Box four_by_three(int width, int height) {
    Box box{0, 0, width, height};
    if (width * 3 > height * 4)
        box.w = height * 4 / 3;
    else
        box.h = width * 3 / 4;
    box.x = (width - box.w) / 2;
    box.y = (height - box.h) / 2;
    return box;
}

// With whole factors only: the largest factor of the rows that fits, and
// the whole factor of the columns that comes nearest to 4:3 with it (a
// picture pixel seen at 4:3 is 5/6 as wide as tall, for 320 x 200 as for
// the 640 x 400 text screen), centred.
Box view_box(int width, int height, int picture_w, int picture_h) {
    if (g_scale == Scale::Integer) {
        for (int ky = height / picture_h; ky >= 1; --ky) {
            int kx = std::max(1, static_cast<int>(std::lround(ky * 5.0 / 6.0)));
            if (kx * picture_w <= width)
                return {(width - kx * picture_w) / 2, (height - ky * picture_h) / 2, kx * picture_w, ky * picture_h};
        }
    }
    return four_by_three(width, height);
}

// Whether a window pixel lies in the bars: more than one pixel outside the
// box, as the backend may round the box's edges either way.
bool in_bars(const Box& box, int x, int y) {
    return x < box.x - 1 || x > box.x + box.w || y < box.y - 1 || y > box.y + box.h;
}

int channel_difference(uint32_t a, uint32_t b) {
    int most = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        int d = std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
        if (d > most) most = d;
    }
    return most;
}

// Compares the shot with a frame at the centres of the logical pixels whose
// neighbours all share their index, where the window's filtering cannot
// blend colours.  Returns the pixels that differ.
int frame_mismatches(const Shot& shot, const Box& view, const std::vector<uint8_t>& indices,
                     const std::vector<uint32_t>& colours, int* compared, int* ramp_compared,
                     const Box& skipped = {0, 0, 0, 0}) {
    int bad = 0;
    *compared = *ramp_compared = 0;
    for (int y = 1; y < screen_height - 1; ++y) {
        for (int x = 1; x < screen_width - 1; ++x) {
            uint8_t index = indices[y * screen_width + x];
            bool uniform = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) uniform &= indices[(y + dy) * screen_width + x + dx] == index;
            if (!uniform) continue;
            int wx = view.x + static_cast<int>((x + 0.5) * view.w / screen_width);
            int wy = view.y + static_cast<int>((y + 0.5) * view.h / screen_height);
            if (wx >= skipped.x && wx < skipped.x + skipped.w && wy >= skipped.y && wy < skipped.y + skipped.h)
                continue;
            ++*compared;
            if (index >= scheme_ramp_first && index < scheme_ramp_first + ramp_length) ++*ramp_compared;
            if (channel_difference(shot.rgb[wy * shot.width + wx], colours[y * screen_width + x]) > 3) ++bad;
        }
    }
    return bad;
}

// Whether the shot shows a frame in scheme, but in skipped.
int check_frame_in(const Shot& shot, int program, int scheme, const Box& skipped);

int check_frame(int program, const char* shot_path, int scheme) {
    Shot shot;
    std::string why;
    if (!read_shot(shot_path, shot, why)) return std::fprintf(stderr, "%s\n", why.c_str()), 1;
    return check_frame_in(shot, program, scheme, {0, 0, 0, 0});
}

// A window on a desktop whose title bar the client draws (libdecor's, in
// its plain theme: a band of one near-black colour, the title and the
// buttons in it): the band directly above a w x h picture of the window,
// as wide as it, and the picture a frame of program N in scheme S.  Prints
// the picture's top-left corner in the shot.
constexpr uint32_t title_bar_colour = 0x080706;

int check_titled(int program, int scheme, int w, int h, const char* shot_path) {
    Shot shot;
    std::string why;
    if (!read_shot(shot_path, shot, why)) return std::fprintf(stderr, "%s\n", why.c_str()), 1;
    int x0 = shot.width, y0 = shot.height, x1 = -1, y1 = -1;
    long count = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (shot.rgb[static_cast<size_t>(y) * shot.width + x] == title_bar_colour) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                ++count;
            }
    if (count == 0) return std::fprintf(stderr, "no title bar on the desktop\n"), 1;
    int bar_w = x1 - x0 + 1, bar_h = y1 - y0 + 1;
    // The title and the buttons take a small part of the band.
    if (bar_h < 16 || bar_h > 64 || count * 10 < static_cast<long>(bar_w) * bar_h * 7)
        return std::fprintf(stderr, "the title bar's colour covers %d x %d pixels at %d,%d, not a title bar\n",
                            bar_w, bar_h, x0, y0),
               1;
    if (bar_w != w)
        return std::fprintf(stderr, "the title bar at %d,%d is %d pixels wide, the window %d\n", x0, y0, bar_w, w),
               1;
    int top = y1 + 1;
    if (top + h > shot.height || x0 + w > shot.width)
        return std::fprintf(stderr, "a %d x %d window under the title bar at %d,%d leaves the desktop\n", w, h, x0,
                            y0),
               1;
    Shot picture;
    picture.width = w;
    picture.height = h;
    picture.rgb.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        std::copy_n(shot.rgb.begin() + static_cast<long>(top + y) * shot.width + x0, w,
                    picture.rgb.begin() + static_cast<long>(y) * w);
    int verdict = check_frame_in(picture, program, scheme, {0, 0, 0, 0});
    if (verdict == 0) std::printf("%d %d\n", x0, top);
    return verdict;
}

// Where text lies in the shot in white glyphs of the VGA font, dot x dot
// window pixels a font dot: every inked dot white, every other one not.
bool find_text(const Shot& shot, const Box& region, const std::string& text, int dot, int* at_x, int* at_y) {
    int w = static_cast<int>(text.size()) * cell_width * dot, h = cell_height * dot;
    auto white = [&](int x, int y) { return shot.rgb[static_cast<size_t>(y) * shot.width + x] == 0xFFFFFF; };
    for (int y0 = region.y; y0 + h <= region.y + region.h && y0 + h <= shot.height; ++y0) {
        for (int x0 = region.x; x0 + w <= region.x + region.w && x0 + w <= shot.width; ++x0) {
            bool match = true;
            for (size_t c = 0; c < text.size() && match; ++c) {
                const uint8_t* glyph = vga_font[static_cast<uint8_t>(text[c])];
                for (int line = 0; line < cell_height && match; ++line)
                    for (int d = 0; d < cell_width && match; ++d) {
                        bool ink = (glyph[line] & (0x80 >> d)) != 0;
                        // The centre of the dot's block of window pixels.
                        int x = x0 + (static_cast<int>(c) * cell_width + d) * dot + dot / 2;
                        int y = y0 + line * dot + dot / 2;
                        match = white(x, y) == ink;
                    }
            }
            if (match) {
                *at_x = x0;
                *at_y = y0;
                return true;
            }
        }
    }
    return false;
}

// The pixels a dot of a notice's glyphs must take (--dot), 0 for any.
int g_notice_dot = 0;

// Finds text, its lines ("\n" between them) one below the other, near the
// top-left corner of view; the band around it, which is not looked at
// further, into band.  0 when it is there, 1 (with the reason) when not.
int find_notice(const Shot& shot, const Box& view, const std::string& text, Box* band) {
    std::vector<std::string> lines;
    for (size_t at = 0;;) {
        size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    size_t longest = 0;
    for (const std::string& line : lines) longest = std::max(longest, line.size());
    // Near the corner: within the view's top eighth, from its left edge.
    Box corner{view.x, view.y, view.w, view.h / 8};
    int x = 0, y = 0, dot = 0;
    for (int k = 1; k <= 8 && dot == 0; ++k)
        if (find_text(shot, corner, lines[0], k, &x, &y)) dot = k;
    if (dot == 0) return std::fprintf(stderr, "no '%s' near the picture's top-left corner\n", lines[0].c_str()), 1;
    if (g_notice_dot != 0 && dot != g_notice_dot)
        return std::fprintf(stderr, "'%s' is in glyphs of %d pixels a dot, not %d\n", lines[0].c_str(), dot,
                            g_notice_dot),
               1;
    if (x - view.x > view.w / 8)
        return std::fprintf(stderr, "'%s' is %d pixels from the picture's left edge\n", lines[0].c_str(), x - view.x),
               1;
    for (size_t i = 1; i < lines.size(); ++i) {
        int line_y = y + static_cast<int>(i) * cell_height * dot, at_x = 0, at_y = 0;
        Box place{x, line_y, static_cast<int>(lines[i].size()) * cell_width * dot, cell_height * dot};
        if (!find_text(shot, place, lines[i], dot, &at_x, &at_y))
            return std::fprintf(stderr, "line %zu, '%s', is not under the one before it\n", i + 1, lines[i].c_str()),
                   1;
    }
    *band = {view.x, view.y, x - view.x + static_cast<int>(longest) * cell_width * dot + 16 * dot,
             y - view.y + static_cast<int>(lines.size()) * cell_height * dot + 8 * dot};
    return 0;
}

// Reads the shot and finds text over the view of a w x h picture.
int read_notice(const char* shot_path, int w, int h, const std::string& text, Shot* shot, Box* band) {
    std::string why;
    if (!read_shot(shot_path, *shot, why)) return std::fprintf(stderr, "%s\n", why.c_str()), 1;
    return find_notice(*shot, view_box(shot->width, shot->height, w, h), text, band);
}

int check_notice(int program, int scheme, const std::string& text, const char* shot_path) {
    Shot shot;
    Box band;
    if (read_notice(shot_path, screen_width, screen_height, text, &shot, &band) != 0) return 1;
    // The rest of the picture is a frame.
    return check_frame_in(shot, program, scheme, band);
}

int check_closing_in(const Shot& shot, int program, const Box& skipped);

// The notice over the closing text screen, and the screen around it.
int check_closing_notice(int program, const std::string& text, const char* shot_path) {
    Shot shot;
    Box band;
    if (read_notice(shot_path, text_width, text_height, text, &shot, &band) != 0) return 1;
    return check_closing_in(shot, program, band);
}

int check_frame_in(const Shot& shot, int program, int scheme, const Box& skipped) {
    const AnimationSet& set = expected_set(program);
    // A window still coming up or changing size, not (yet) one that shows
    // the picture: the fixture is judged only in a window of a usable size.
    if (shot.width < screen_width || shot.height < screen_height) {
        std::fprintf(stderr, "a %d x %d window, smaller than the picture\n", shot.width, shot.height);
        return 1;
    }

    // The window around the view is black.
    Box view = view_box(shot.width, shot.height, screen_width, screen_height);
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (in_bars(view, x, y) && shot.rgb[y * shot.width + x] != 0) {
                std::fprintf(stderr, "the bar at %d,%d of a %d x %d window is not black\n", x, y, shot.width,
                             shot.height);
                return 1;
            }

    int best = -1, best_bad = 0;
    for (uint16_t f = 0; f < set.frame_count; ++f) {
        int compared = 0, ramp_compared = 0;
        int bad = frame_mismatches(shot, view, expected_screen(set, f, PicturePattern::Blocks),
                                   expected_colour_screen(set, f, static_cast<ColourScheme>(scheme),
                                                          PicturePattern::Blocks),
                                   &compared, &ramp_compared, skipped);
        if (compared < 5000 || ramp_compared < 300) {
            std::fprintf(stderr, "fixture too fine to judge: %d pixels, %d of the scheme ramp\n", compared,
                         ramp_compared);
            return 2;
        }
        if (best < 0 || bad < best_bad) best = f, best_bad = bad;
    }
    if (best_bad == 0) return 0;
    std::fprintf(stderr, "no frame matches in scheme %d: nearest is frame %d with %d pixels off\n", scheme, best,
                 best_bad);
    return 1;
}

// Every window pixel in the view shows the colour of the picture pixel it
// lies in or of one next to it (the backend may round the edges either
// way), in the frame that matches best: none is a blend.
int check_unblended(int program, const char* shot_path, int scheme) {
    const AnimationSet& set = expected_set(program);
    Shot shot;
    std::string why;
    if (!read_shot(shot_path, shot, why)) return std::fprintf(stderr, "%s\n", why.c_str()), 1;
    Box view = view_box(shot.width, shot.height, screen_width, screen_height);
    int best = -1, best_blended = 0, best_x = 0, best_y = 0;
    for (uint16_t f = 0; f < set.frame_count; ++f) {
        std::vector<uint32_t> colours =
            expected_colour_screen(set, f, static_cast<ColourScheme>(scheme), PicturePattern::Blocks);
        int blended = 0, first_x = 0, first_y = 0;
        for (int y = std::max(view.y, 0); y < std::min(view.y + view.h, shot.height); ++y) {
            int py = (y - view.y) * screen_height / view.h;
            for (int x = std::max(view.x, 0); x < std::min(view.x + view.w, shot.width); ++x) {
                int px = (x - view.x) * screen_width / view.w;
                uint32_t got = shot.rgb[y * shot.width + x];
                bool one = false;
                for (int dy = -1; dy <= 1 && !one; ++dy)
                    for (int dx = -1; dx <= 1 && !one; ++dx) {
                        int qx = std::clamp(px + dx, 0, screen_width - 1);
                        int qy = std::clamp(py + dy, 0, screen_height - 1);
                        one = channel_difference(got, colours[qy * screen_width + qx]) <= 2;
                    }
                if (!one && blended++ == 0) first_x = x, first_y = y;
            }
        }
        if (best < 0 || blended < best_blended) best = f, best_blended = blended, best_x = first_x, best_y = first_y;
    }
    if (best_blended == 0) return 0;
    std::fprintf(stderr,
                 "frame %d is nearest, with %d window pixels of no picture pixel's colour, the first at %d,%d\n", best,
                 best_blended, best_x, best_y);
    return 1;
}

// The closing screen as the PC should show it, drawn as the window draws
// text: the message on row 24, the cursor (when on) at column 1 of row 25.
std::vector<uint32_t> closing_picture(const AnimationSet& set, bool cursor_on) {
    static PcScreen expected;
    expected.mode = text_mode;
    for (auto& row : expected.text)
        for (TextCell& cell : row) cell = {' ', 0x07};
    for (size_t i = 0; set.closing_message[i] != '\0'; ++i)
        expected.text[23][i] = {static_cast<uint8_t>(set.closing_message[i]), 0x07};
    expected.cursor_row = 24;
    expected.cursor_column = 0;
    std::vector<uint32_t> picture(text_width * text_height);
    render_text(expected, cursor_on, true, picture.data(), text_width);
    return picture;
}

// Mean brightness of each text cell's area in the shot, and in the picture
// the PC should show, which must agree cell by cell: blank cells stay
// black and each character covers its own amount of ink.
// Cells under skipped (a notice's band) are not looked at.
int check_closing_in(const Shot& shot, int program, const Box& skipped) {
    const AnimationSet& set = expected_set(program);
    std::vector<uint32_t> picture = closing_picture(set, false);

    Box view = view_box(shot.width, shot.height, text_width, text_height);
    int bad = 0;
    for (int row = 0; row < text_rows; ++row) {
        for (int column = 0; column < text_columns; ++column) {
            if (row == 24 && column == 0) continue;  // the blinking cursor
            int left = view.x + column * cell_width * view.w / text_width;
            int top = view.y + row * cell_height * view.h / text_height;
            if (left < skipped.x + skipped.w && top < skipped.y + skipped.h &&
                left + cell_width * view.w / text_width > skipped.x &&
                top + cell_height * view.h / text_height > skipped.y)
                continue;
            double want = 0, got = 0;
            for (int y = 0; y < cell_height; ++y)
                for (int x = 0; x < cell_width; ++x)
                    want += picture[(row * cell_height + y) * text_width + column * cell_width + x] & 0xFF;
            want /= cell_width * cell_height;
            int x0 = view.x + column * cell_width * view.w / text_width;
            int x1 = view.x + (column + 1) * cell_width * view.w / text_width;
            int y0 = view.y + row * cell_height * view.h / text_height;
            int y1 = view.y + (row + 1) * cell_height * view.h / text_height;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) got += shot.rgb[y * shot.width + x] & 0xFF;
            got /= (x1 - x0) * (y1 - y0);
            if (std::fabs(got - want) > 6 + want * 0.15) {
                if (bad++ < 5)
                    std::fprintf(stderr, "cell %d,%d: brightness %.1f, expected %.1f\n", column + 1, row + 1, got,
                                 want);
            }
        }
    }
    return bad == 0 ? 0 : 1;
}

int check_closing(int program, const char* shot_path) {
    Shot shot;
    std::string why;
    if (!read_shot(shot_path, shot, why)) return std::fprintf(stderr, "%s\n", why.c_str()), 1;
    return check_closing_in(shot, program, {0, 0, 0, 0});
}

// The closing message is crisp when each window column shows one column of
// the glyphs alone.  Rows may blend, as the 4:3 stretch needs, so each
// window column is judged over the whole band of window rows that row 24
// reaches: where its glyph column has no ink the band is black throughout,
// and where the glyph column has two inked dots one above the other some
// window pixel shows the ink's full colour.  A column blended with its
// neighbours fails both ways.
int check_crisp(int program, const char* shot_path) {
    const AnimationSet& set = expected_set(program);
    Shot shot;
    std::string why;
    if (!read_shot(shot_path, shot, why)) return std::fprintf(stderr, "%s\n", why.c_str()), 1;
    std::vector<uint32_t> picture = closing_picture(set, false);
    Box view = view_box(shot.width, shot.height, text_width, text_height);
    if (view.w % text_width != 0) {
        std::fprintf(stderr, "the text view is %d columns wide, no whole multiple of %d\n", view.w, text_width);
        return 1;
    }
    int k = view.w / text_width;
    const int top = 23 * cell_height, bottom = 24 * cell_height;
    int band_top = std::max(0, view.y + top * view.h / text_height - 1);
    int band_bottom = std::min(shot.height, view.y + bottom * view.h / text_height + 2);
    uint32_t ink = text_colours[7] & 0xFFFFFF;
    int message_end = static_cast<int>(std::strlen(set.closing_message)) * cell_width;
    int bad = 0, inked = 0;
    for (int x = view.x; x < view.x + message_end * k; ++x) {
        int column = (x - view.x) / k;
        int dots = 0;
        bool two_above_each_other = false;
        for (int y = top; y < bottom; ++y) {
            bool on = (picture[y * text_width + column] & 0xFFFFFF) != 0;
            bool below = y + 1 < bottom && (picture[(y + 1) * text_width + column] & 0xFFFFFF) != 0;
            dots += on;
            two_above_each_other |= on && below;
        }
        int lit = 0, full = 0;
        for (int y = band_top; y < band_bottom; ++y) {
            uint32_t c = shot.rgb[y * shot.width + x];
            lit += c != 0;
            full += channel_difference(c, ink) <= 2;
        }
        bool fine = dots == 0 ? lit == 0 : !two_above_each_other || full > 0;
        inked += dots > 0;
        if (!fine && bad++ < 5)
            std::fprintf(stderr, "window column %d (glyph column %d, %d dots): %d pixels lit, %d at full ink\n", x,
                         column, dots, lit, full);
    }
    if (inked < 100) return std::fprintf(stderr, "only %d inked columns: no message to judge\n", inked), 2;
    return bad == 0 ? 0 : 1;
}

int check_saved_frame(int program, const char* path, int scheme) {
    const AnimationSet& set = expected_set(program);
    SavedPng png;
    std::string why;
    if (!read_saved_png(path, &png, &why)) return std::fprintf(stderr, "%s\n", why.c_str()), 1;
    if (!png.indexed || png.width != screen_width || png.height != screen_height)
        return std::fprintf(stderr, "not an indexed %d x %d PNG\n", screen_width, screen_height), 1;
    std::array<uint32_t, palette_entries> colours = scheme_colours(static_cast<ColourScheme>(scheme));
    if (png.palette.size() != colours.size() || !std::equal(colours.begin(), colours.end(), png.palette.begin()))
        return std::fprintf(stderr, "the palette is not that of scheme %d\n", scheme), 1;
    int best = -1;
    size_t best_off = png.pixels.size();
    for (uint16_t f = 0; f < set.frame_count; ++f) {
        std::vector<uint8_t> want = expected_screen(set, f, PicturePattern::Blocks);
        size_t off = 0;
        for (size_t i = 0; i < want.size(); ++i) off += want[i] != png.pixels[i];
        if (off == 0) return std::printf("%d\n", f), 0;
        if (off < best_off) best = f, best_off = off;
    }
    std::fprintf(stderr, "no frame matches: nearest is frame %d with %zu indices off\n", best, best_off);
    return 1;
}

int check_saved_closing(int program, const char* path) {
    const AnimationSet& set = expected_set(program);
    SavedPng png;
    std::string why;
    if (!read_saved_png(path, &png, &why)) return std::fprintf(stderr, "%s\n", why.c_str()), 1;
    if (png.indexed || png.width != text_width || png.height != text_height)
        return std::fprintf(stderr, "not an RGB %d x %d PNG\n", text_width, text_height), 1;
    for (bool cursor : {false, true}) {
        std::vector<uint32_t> want = closing_picture(set, cursor);
        size_t off = 0;
        for (size_t i = 0; i < want.size(); ++i) {
            uint32_t got = static_cast<uint32_t>(png.pixels[i * 3]) << 16 | png.pixels[i * 3 + 1] << 8 |
                           png.pixels[i * 3 + 2];
            off += got != (want[i] & 0xFFFFFF);
        }
        if (off == 0) return 0;
    }
    std::fprintf(stderr, "the PNG is not the closing screen\n");
    return 1;
}

int program_number(const char* text) {
    int n = std::atoi(text);
    return n >= 1 && n <= 4 ? n : 0;
}

}  // namespace

int main(int argc, char** argv) {
    // --dot K, anywhere after the command.
    for (int i = 2; i + 1 < argc; ++i) {
        if (std::string(argv[i]) != "--dot") continue;
        g_notice_dot = std::atoi(argv[i + 1]);
        if (g_notice_dot < 1 || g_notice_dot > 8) return std::fprintf(stderr, "no dot of %s pixels\n", argv[i + 1]), 2;
        for (int j = i; j + 2 < argc; ++j) argv[j] = argv[j + 2];
        argc -= 2;
        break;
    }
    // --scale MODE, anywhere after the command.
    for (int i = 2; i + 1 < argc; ++i) {
        if (std::string(argv[i]) != "--scale") continue;
        std::string mode = argv[i + 1];
        if (mode == "integer") g_scale = Scale::Integer;
        else if (mode == "nearest") g_scale = Scale::Nearest;
        else if (mode != "sharp") return std::fprintf(stderr, "unknown scaling %s\n", mode.c_str()), 2;
        for (int j = i; j + 2 < argc; ++j) argv[j] = argv[j + 2];
        argc -= 2;
        break;
    }
    // --frame LEFT,TOP,RIGHT,BOTTOM, anywhere after the command.
    for (int i = 2; i + 1 < argc; ++i) {
        if (std::string(argv[i]) != "--frame") continue;
        int* f = g_frame;
        if (std::sscanf(argv[i + 1], "%d,%d,%d,%d", &f[0], &f[1], &f[2], &f[3]) != 4 || f[0] < 0 || f[1] < 0 ||
            f[2] < 0 || f[3] < 0)
            return std::fprintf(stderr, "not a frame's widths: %s\n", argv[i + 1]), 2;
        for (int j = i; j + 2 < argc; ++j) argv[j] = argv[j + 2];
        argc -= 2;
        break;
    }
    std::string command = argc > 1 ? argv[1] : "";
    int program = argc > 2 ? program_number(argv[2]) : 0;
    if (program != 0 && command == "fixtures" && argc == 4) {
        try {
            write_set(expected_set(program), argv[3], PicturePattern::Blocks);
            return 0;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 2;
        }
    }
    int scheme = argc > 3 ? std::atoi(argv[3]) : 0;
    bool scheme_ok = scheme >= first_scheme && scheme <= last_scheme;
    if (program != 0 && command == "frame" && argc == 5 && scheme_ok) return check_frame(program, argv[4], scheme);
    if (program != 0 && command == "unblended" && argc == 5 && scheme_ok)
        return check_unblended(program, argv[4], scheme);
    if (program != 0 && command == "titled" && argc == 6 && scheme_ok) {
        int w = 0, h = 0;
        if (std::sscanf(argv[4], "%dx%d", &w, &h) == 2 && w > 0 && h > 0)
            return check_titled(program, scheme, w, h, argv[5]);
    }
    if (program != 0 && command == "notice" && argc == 6 && scheme_ok)
        return check_notice(program, scheme, argv[4], argv[5]);
    if (command == "notice-text" && argc == 4) {
        Shot shot;
        Box band;
        return read_notice(argv[3], screen_width, screen_height, argv[2], &shot, &band);
    }
    if (program != 0 && command == "saved-frame" && argc == 5 && scheme_ok)
        return check_saved_frame(program, argv[4], scheme);
    if (command == "saved-match" && argc >= 4) {
        SavedPng png, candidate;
        std::string why;
        if (!read_saved_png(argv[2], &png, &why)) return std::fprintf(stderr, "%s\n", why.c_str()), 1;
        for (int i = 3; i < argc; ++i)
            if (read_saved_png(argv[i], &candidate, &why) && png.indexed && candidate.indexed &&
                png.width == candidate.width && png.height == candidate.height && png.pixels == candidate.pixels &&
                png.palette == candidate.palette)
                return std::printf("%s\n", argv[i]), 0;
        return std::fprintf(stderr, "%s equals none of the %d pictures\n", argv[2], argc - 3), 1;
    }
    if (command == "saved-png" && argc == 3) {
        SavedPng png;
        std::string why;
        if (read_saved_png(argv[2], &png, &why)) return 0;
        return std::fprintf(stderr, "%s\n", why.c_str()), 1;
    }
    if (program != 0 && command == "closing-notice" && argc == 5)
        return check_closing_notice(program, argv[3], argv[4]);
    if (program != 0 && argc == 4) {
        if (command == "closing") return check_closing(program, argv[3]);
        if (command == "crisp") return check_crisp(program, argv[3]);
        if (command == "saved-closing") return check_saved_closing(program, argv[3]);
    }
    std::fprintf(stderr,
                 "usage: screen_check fixtures N DIR | frame N SCHEME SHOT | notice N SCHEME TEXT SHOT |\n"
                 "       notice-text TEXT SHOT |\n"
                 "       titled N SCHEME WxH SHOT |\n"
                 "       closing N SHOT | closing-notice N TEXT SHOT | crisp N SHOT | unblended N SCHEME SHOT |\n"
                 "       saved-frame N SCHEME PNG | saved-closing N PNG   [--scale MODE] [--dot K]\n");
    return 2;
}
