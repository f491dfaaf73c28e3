// screen_check.cpp -- helper of the window tests: writes a program's
// fixture pictures, and judges a screenshot of the window (an X window
// dump) against what the PC should be showing.
//
//   screen_check fixtures N DIR   write program N's image files into DIR
//   screen_check frame N S SHOT   does SHOT show a frame of those pictures in
//                                 colour scheme S, in the largest centred
//                                 4:3 rectangle with black bars around it?
//   screen_check closing N SHOT   does SHOT show the text screen with N's
//                                 closing message on row 24?
// Exit status 0 when the answer is yes, 1 when no (with the reason on
// standard error), 2 on bad use.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/pc/sdl/picture.h"
#include "platform/platform.h"
#include "player/palette.h"
#include "tests/support/expected_screen.h"
#include "tests/support/expected_sets.h"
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

// Reads an X window dump of a 24- or 32-bit TrueColor window.
bool read_shot(const char* path, Shot& shot, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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

// Where the window must show the PC's picture: the largest 4:3 rectangle,
// centred, worked out here rather than taken from the backend.
struct Box {
    int x, y, w, h;
};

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
                     const std::vector<uint32_t>& colours, int* compared, int* ramp_compared) {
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
            ++*compared;
            if (index >= scheme_ramp_first && index < scheme_ramp_first + ramp_length) ++*ramp_compared;
            if (channel_difference(shot.rgb[wy * shot.width + wx], colours[y * screen_width + x]) > 3) ++bad;
        }
    }
    return bad;
}

int check_frame(int program, const char* shot_path, int scheme) {
    const AnimationSet& set = expected_set(program);
    Shot shot;
    std::string why;
    if (!read_shot(shot_path, shot, why)) return std::fprintf(stderr, "%s\n", why.c_str()), 1;

    // The window around the 4:3 view is black.
    Box view = four_by_three(shot.width, shot.height);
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
                                   &compared, &ramp_compared);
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

// Mean brightness of each text cell's area in the shot, and in the picture
// the PC should show, which must agree cell by cell: blank cells stay
// black and each character covers its own amount of ink.
int check_closing(int program, const char* shot_path) {
    const AnimationSet& set = expected_set(program);
    Shot shot;
    std::string why;
    if (!read_shot(shot_path, shot, why)) return std::fprintf(stderr, "%s\n", why.c_str()), 1;

    static PcScreen expected;
    expected.mode = text_mode;
    for (auto& row : expected.text)
        for (TextCell& cell : row) cell = {' ', 0x07};
    for (size_t i = 0; set.closing_message[i] != '\0'; ++i)
        expected.text[23][i] = {static_cast<uint8_t>(set.closing_message[i]), 0x07};
    expected.cursor_row = 24;
    expected.cursor_column = 0;
    std::vector<uint32_t> picture(text_width * text_height);
    render_text(expected, false, true, picture.data(), text_width);

    Box view = four_by_three(shot.width, shot.height);
    int bad = 0;
    for (int row = 0; row < text_rows; ++row) {
        for (int column = 0; column < text_columns; ++column) {
            if (row == 24 && column == 0) continue;  // the blinking cursor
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

int program_number(const char* text) {
    int n = std::atoi(text);
    return n >= 1 && n <= 4 ? n : 0;
}

}  // namespace

int main(int argc, char** argv) {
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
    if (program != 0 && command == "frame" && argc == 5 && scheme >= first_scheme && scheme <= last_scheme)
        return check_frame(program, argv[4], scheme);
    if (program != 0 && command == "closing" && argc == 4) return check_closing(program, argv[3]);
    std::fprintf(stderr, "usage: screen_check fixtures N DIR | frame N SCHEME SHOT | closing N SHOT\n");
    return 2;
}
