// term_check.cpp -- helper of the terminal tests: judges what a tmux pane
// shows, read with capture-pane -e -N (characters and their colours),
// against what the PC should be showing.
//
//   term_check frame N S CAPTURE    does the pane show a frame of program
//                                   N's fixture pictures in colour scheme S,
//                                   reduced to the pane's cells within what
//                                   the block symbols can show?
//   term_check closing N CAPTURE    does it show the text screen with N's
//                                   closing message on row 24, in grey on
//                                   black, and nothing else?
//   term_check image N S SHOT COLUMNSxROWS CELL_WxCELL_H
//                                   does SHOT, an X window dump (or a PNG
//                                   file, for a Wayland terminal) of a
//                                   terminal of that many cells of that
//                                   many pixels from its top-left corner,
//                                   show a frame in scheme S as an image
//                                   (sixel) where the picture goes?
//
// The pane's size is that of the capture.  Exit status 0 when the answer
// is yes, 1 when no (with the reason on standard error), 2 on bad use.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/pc/term/cells.h"
#include "tests/sdl/png_read.h"
#include "tests/support/expected_screen.h"
#include "tests/support/expected_sets.h"

namespace {

constexpr uint32_t unset = 0xFF000000u;  // the terminal's default colour

struct Cell {
    uint32_t code = ' ';
    uint32_t fg = unset, bg = unset;
};

struct Pane {
    int columns = 0, rows = 0;
    std::vector<std::vector<Cell>> cells;
};

// The 256-colour palette past the 16 named colours.
uint32_t palette_256(unsigned n) {
    static const uint32_t named[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                       0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                       0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    if (n < 16) return named[n];
    if (n >= 232) {
        unsigned v = 8 + 10 * (n - 232);
        return v << 16 | v << 8 | v;
    }
    static const unsigned levels[6] = {0, 95, 135, 175, 215, 255};
    n -= 16;
    return levels[n / 36] << 16 | levels[n / 6 % 6] << 8 | levels[n % 6];
}

uint32_t next_utf8(const std::string& s, size_t* i) {
    unsigned char c = static_cast<unsigned char>(s[*i]);
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    uint32_t code = extra == 0 ? c : c & (0x3F >> extra);
    ++*i;
    for (int k = 0; k < extra && *i < s.size(); ++k, ++*i) code = code << 6 | (static_cast<unsigned char>(s[*i]) & 0x3F);
    return code;
}

void apply_sgr(const std::string& parameters, uint32_t* fg, uint32_t* bg) {
    std::vector<unsigned> p;
    std::stringstream in(parameters);
    std::string item;
    while (std::getline(in, item, ';')) p.push_back(item.empty() ? 0 : static_cast<unsigned>(std::atoi(item.c_str())));
    if (p.empty()) p.push_back(0);
    for (size_t i = 0; i < p.size(); ++i) {
        unsigned v = p[i];
        if (v == 0) *fg = *bg = unset;
        else if (v == 39) *fg = unset;
        else if (v == 49) *bg = unset;
        else if (v >= 30 && v <= 37) *fg = palette_256(v - 30);
        else if (v >= 40 && v <= 47) *bg = palette_256(v - 40);
        else if (v >= 90 && v <= 97) *fg = palette_256(v - 90 + 8);
        else if (v >= 100 && v <= 107) *bg = palette_256(v - 100 + 8);
        else if ((v == 38 || v == 48) && i + 1 < p.size()) {
            uint32_t* target = v == 38 ? fg : bg;
            if (p[i + 1] == 2 && i + 4 < p.size()) {
                *target = p[i + 2] << 16 | p[i + 3] << 8 | p[i + 4];
                i += 4;
            } else if (p[i + 1] == 5 && i + 2 < p.size()) {
                *target = palette_256(p[i + 2]);
                i += 2;
            }
        }
    }
}

bool read_pane(const char* path, Pane* pane) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    uint32_t fg = unset, bg = unset;
    while (std::getline(in, line)) {
        std::vector<Cell> row;
        for (size_t i = 0; i < line.size();) {
            if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
                size_t end = i + 2;
                while (end < line.size() && !(line[end] >= 0x40 && line[end] <= 0x7E)) ++end;
                if (end < line.size() && line[end] == 'm') apply_sgr(line.substr(i + 2, end - i - 2), &fg, &bg);
                i = end + 1;
                continue;
            }
            row.push_back({next_utf8(line, &i), fg, bg});
        }
        pane->cells.push_back(row);
        if (static_cast<int>(row.size()) > pane->columns) pane->columns = static_cast<int>(row.size());
    }
    pane->rows = static_cast<int>(pane->cells.size());
    for (auto& row : pane->cells) row.resize(static_cast<size_t>(pane->columns));
    return pane->rows > 0;
}

// The mean of the picture's colours over [x0, x1) x [y0, y1).
void mean_colour(const std::vector<uint32_t>& picture, int x0, int x1, int y0, int y1, double out[3]) {
    out[0] = out[1] = out[2] = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n) {
            uint32_t c = picture[static_cast<size_t>(y) * screen_width + x];
            out[0] += c >> 16 & 0xFF;
            out[1] += c >> 8 & 0xFF;
            out[2] += c & 0xFF;
        }
    for (int k = 0; k < 3; ++k) out[k] /= n > 0 ? n : 1;
}

// The mean difference per colour channel between the pane's picture
// cells, quarter by quarter, and the picture reduced to those quarters;
// negative (with why) when the pane shows no picture there at all.
double picture_error(const Pane& pane, Rect rect, const std::vector<uint32_t>& picture, std::string* why) {
    double total = 0;
    int count = 0;
    for (int cy = 0; cy < rect.h; ++cy) {
        for (int cx = 0; cx < rect.w; ++cx) {
            const Cell& cell = pane.cells[static_cast<size_t>(rect.y + cy)][static_cast<size_t>(rect.x + cx)];
            int mask = block_quarters(cell.code);
            bool known = mask >= 0;
            if (!known || cell.bg == unset || (mask != 0 && cell.fg == unset)) {
                char text[120];
                std::snprintf(text, sizeof text, "cell %d,%d of the picture is U+%04X in %s colours", rect.x + cx,
                              rect.y + cy, cell.code, known ? "the default" : "some");
                *why = text;
                return -1;
            }
            for (int q = 0; q < 4; ++q) {
                // The quarter's picture pixels: half the cell's each way.
                int x0 = (2 * cx + (q & 1)) * screen_width / (2 * rect.w);
                int x1 = (2 * cx + (q & 1) + 1) * screen_width / (2 * rect.w);
                int y0 = (2 * cy + (q >> 1)) * screen_height / (2 * rect.h);
                int y1 = (2 * cy + (q >> 1) + 1) * screen_height / (2 * rect.h);
                if (x1 <= x0) x1 = x0 + 1;
                if (y1 <= y0) y1 = y0 + 1;
                double want[3];
                mean_colour(picture, x0, x1, y0, y1, want);
                uint32_t shown = (mask >> q & 1) != 0 ? cell.fg : cell.bg;
                double got[3] = {static_cast<double>(shown >> 16 & 0xFF), static_cast<double>(shown >> 8 & 0xFF),
                                 static_cast<double>(shown & 0xFF)};
                for (int k = 0; k < 3; ++k) total += std::fabs(got[k] - want[k]);
                count += 3;
            }
        }
    }
    return total / count;
}

// The most a correct picture is off per channel on average: two colours
// for the four quarters of a cell over the fixture's blocks of 6 x 5
// pixels, in 24-bit colours or the 256 colours' coarser steps.
constexpr double most_error_direct = 16.0;
constexpr double most_error_indexed = 22.0;

bool indexed_colours(const Pane& pane, Rect rect) {
    // A 256-colour terminal shows no channel value off the palette's steps.
    for (int cy = 0; cy < rect.h; ++cy)
        for (int cx = 0; cx < rect.w; ++cx) {
            const Cell& cell = pane.cells[static_cast<size_t>(rect.y + cy)][static_cast<size_t>(rect.x + cx)];
            for (uint32_t c : {cell.bg}) {
                if (c == unset) continue;
                unsigned r = c >> 16 & 0xFF;
                static const unsigned steps[] = {0, 95, 135, 175, 215, 255};
                bool on_step = false;
                for (unsigned s : steps) on_step = on_step || r == s;
                bool grey = (c >> 16 & 0xFF) == (c >> 8 & 0xFF) && (c >> 8 & 0xFF) == (c & 0xFF) && (r - 8) % 10 == 0;
                if (!on_step && !grey) return false;
            }
        }
    return true;
}

int check_frame(int program, int scheme, const char* path) {
    Pane pane;
    if (!read_pane(path, &pane)) {
        std::fprintf(stderr, "cannot read the capture %s\n", path);
        return 2;
    }
    Rect rect = fit_picture(pane.columns, pane.rows, 8, 16);
    const AnimationSet& set = expected_set(program);
    bool indexed = indexed_colours(pane, rect);
    double limit = indexed ? most_error_indexed : most_error_direct;
    // The scheme changes one ramp only, a part of the picture: the frame
    // is in scheme S when S is the nearest of all seven, and near enough.
    double best = 1e9, best_other = 1e9;
    int best_frame = -1, other_scheme = 0;
    for (int s = 1; s <= 7; ++s) {
        for (uint16_t f = 0; f < set.frame_count; ++f) {
            std::string why;
            std::vector<uint32_t> picture =
                expected_colour_screen(set, f, static_cast<ColourScheme>(s), PicturePattern::Blocks);
            double error = picture_error(pane, rect, picture, &why);
            if (error < 0) {
                std::fprintf(stderr, "no picture in the pane's %dx%d cells at %d,%d: %s\n", rect.w, rect.h, rect.x,
                             rect.y, why.c_str());
                return 1;
            }
            if (s == scheme && error < best) {
                best = error;
                best_frame = f;
            }
            if (s != scheme && error < best_other) {
                best_other = error;
                other_scheme = s;
            }
        }
    }
    if (best <= limit && best < best_other) {
        std::fprintf(stderr, "frame %d in scheme %d, %.1f off per channel (%s colours; scheme %d %.1f)\n", best_frame,
                     scheme, best, indexed ? "256" : "24-bit", other_scheme, best_other);
        return 0;
    }
    std::fprintf(stderr,
                 "no frame in scheme %d: nearest is frame %d, %.1f off per channel (at most %.1f), scheme %d %.1f\n",
                 scheme, best_frame, best, limit, other_scheme, best_other);
    return 1;
}

bool same_colour(uint32_t shown, uint32_t want) {
    return shown == want || shown == palette_256(nearest_256(want));
}

int check_closing(int program, const char* path) {
    Pane pane;
    if (!read_pane(path, &pane)) {
        std::fprintf(stderr, "cannot read the capture %s\n", path);
        return 2;
    }
    const char* message = expected_set(program).closing_message;
    int left = pane.columns > text_columns ? (pane.columns - text_columns) / 2 : 0;
    int top = pane.rows > text_rows ? (pane.rows - text_rows) / 2 : 0;
    for (int row = 0; row < pane.rows; ++row) {
        for (int column = 0; column < pane.columns; ++column) {
            const Cell& cell = pane.cells[static_cast<size_t>(row)][static_cast<size_t>(column)];
            int index = column - left;
            bool on_message = row == top + 23 && index >= 0 && index < static_cast<int>(std::strlen(message));
            uint32_t want = on_message ? static_cast<uint8_t>(message[index]) : ' ';
            if (cell.code != want) {
                std::fprintf(stderr, "cell %d,%d shows U+%04X, expected U+%04X\n", column, row, cell.code, want);
                return 1;
            }
            // The text screen's cells are grey (attribute 07h) on black, or
            // the nearest of 256 colours.
            bool in_text = index >= 0 && index < text_columns && row >= top && row < top + text_rows;
            if (in_text && (!same_colour(cell.bg, 0x000000) || (want != ' ' && !same_colour(cell.fg, 0xAAAAAA)))) {
                std::fprintf(stderr, "cell %d,%d is %06X on %06X, expected AAAAAA on 000000\n", column, row, cell.fg,
                             cell.bg);
                return 1;
            }
        }
    }
    return 0;
}

// An X window dump: 32 bits a pixel.
bool read_xwd(const char* path, int* w, int* h, std::vector<uint32_t>* rgb) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto be32 = [&d](size_t at) {
        return static_cast<uint32_t>(d[at]) << 24 | d[at + 1] << 16 | d[at + 2] << 8 | d[at + 3];
    };
    if (d.size() < 100) return false;
    uint32_t header = be32(0), bits = be32(44), line = be32(48), colours = be32(76), byte_order = be32(28);
    *w = static_cast<int>(be32(16));
    *h = static_cast<int>(be32(20));
    size_t at = header + colours * 12;
    if (bits != 32 || d.size() < at + static_cast<size_t>(line) * *h) return false;
    rgb->resize(static_cast<size_t>(*w) * *h);
    for (int y = 0; y < *h; ++y)
        for (int x = 0; x < *w; ++x) {
            const uint8_t* p = &d[at + static_cast<size_t>(y) * line + static_cast<size_t>(x) * 4];
            uint32_t v = byte_order == 0 ? p[2] << 16 | p[1] << 8 | p[0] : p[1] << 16 | p[2] << 8 | p[3];
            (*rgb)[static_cast<size_t>(y) * *w + x] = v;
        }
    return true;
}

// The share of the fixture's blocks whose middle the image shows in the
// picture's colour there.
double image_agreement(const std::vector<uint32_t>& shot, int shot_w, Rect pixels, const std::vector<uint32_t>& picture) {
    int agree = 0, count = 0;
    for (int by = 0; by < screen_height / 5; ++by)
        for (int bx = 0; bx < screen_width / 6; ++bx) {
            int px = bx * 6 + 3, py = by * 5 + 2;
            int sx = pixels.x + (2 * px + 1) * pixels.w / (2 * screen_width);
            int sy = pixels.y + (2 * py + 1) * pixels.h / (2 * screen_height);
            uint32_t want = picture[static_cast<size_t>(py) * screen_width + px];
            uint32_t got = shot[static_cast<size_t>(sy) * shot_w + sx];
            bool near = true;
            for (int shift = 0; shift <= 16; shift += 8) {
                int d = static_cast<int>(want >> shift & 0xFF) - static_cast<int>(got >> shift & 0xFF);
                near = near && d <= 40 && d >= -40;
            }
            agree += near;
            ++count;
        }
    return static_cast<double>(agree) / count;
}

int check_image(int program, int scheme, const char* path, const char* cells, const char* cell) {
    int columns = 0, rows = 0, cell_w = 0, cell_h = 0;
    if (std::sscanf(cells, "%dx%d", &columns, &rows) != 2 || std::sscanf(cell, "%dx%d", &cell_w, &cell_h) != 2)
        return 2;
    int w = 0, h = 0;
    std::vector<uint32_t> shot;
    std::string name = path;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) {
        SavedPng png;
        std::string why;
        if (!read_saved_png(name, &png, &why) || png.indexed) {
            std::fprintf(stderr, "cannot read the screenshot %s: %s\n", path, png.indexed ? "indexed" : why.c_str());
            return 2;
        }
        w = png.width;
        h = png.height;
        shot.resize(static_cast<size_t>(w) * h);
        for (size_t i = 0; i < shot.size(); ++i)
            shot[i] = png.pixels[i * 3] << 16 | png.pixels[i * 3 + 1] << 8 | png.pixels[i * 3 + 2];
    } else if (!read_xwd(path, &w, &h, &shot)) {
        std::fprintf(stderr, "cannot read the window dump %s\n", path);
        return 2;
    }
    // An image leaves the terminal's last row free.
    Rect rect = fit_picture(columns, rows - 1, cell_w, cell_h);
    Rect pixels{rect.x * cell_w, rect.y * cell_h, rect.w * cell_w, rect.h * cell_h};
    if (pixels.x + pixels.w > w || pixels.y + pixels.h > h) {
        std::fprintf(stderr, "the dump (%dx%d) is smaller than the terminal\n", w, h);
        return 2;
    }
    const AnimationSet& set = expected_set(program);
    double best = 0, best_other = 0;
    int other_scheme = 0;
    for (int s = 1; s <= 7; ++s)
        for (uint16_t f = 0; f < set.frame_count; ++f) {
            double a = image_agreement(shot, w, pixels,
                                       expected_colour_screen(set, f, static_cast<ColourScheme>(s), PicturePattern::Blocks));
            if (s == scheme && a > best) best = a;
            if (s != scheme && a > best_other) {
                best_other = a;
                other_scheme = s;
            }
        }
    // Blocks cut by a layer's edge may show either side.
    if (best >= 0.9 && best > best_other) return 0;
    std::fprintf(stderr, "no frame in scheme %d as an image at %d,%d %dx%d: %.0f%% of the blocks agree (scheme %d %.0f%%)\n",
                 scheme, pixels.x, pixels.y, pixels.w, pixels.h, best * 100, other_scheme, best_other * 100);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string command = argc > 1 ? argv[1] : "";
    int program = argc > 2 ? std::atoi(argv[2]) : 0;
    bool program_ok = program >= 1 && program <= 4;
    if (command == "frame" && argc == 5 && program_ok) {
        int scheme = std::atoi(argv[3]);
        if (scheme >= 1 && scheme <= 7) return check_frame(program, scheme, argv[4]);
    }
    if (command == "closing" && argc == 4 && program_ok) return check_closing(program, argv[3]);
    if (command == "image" && argc == 7 && program_ok) {
        int scheme = std::atoi(argv[3]);
        if (scheme >= 1 && scheme <= 7) return check_image(program, scheme, argv[4], argv[5], argv[6]);
    }
    std::fprintf(stderr, "usage: term_check frame N SCHEME CAPTURE | closing N CAPTURE | image N SCHEME XWD CxR WxH\n");
    return 2;
}
