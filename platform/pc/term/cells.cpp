// cells.cpp -- the terminal's screen as cells.
#include "platform/pc/term/cells.h"

#include <stdio.h>
#include <string.h>

#include "platform/pc/cp437.h"

namespace {

constexpr uint32_t notice_fg = 0xE0E0E0;
constexpr uint32_t notice_bg = 0x303030;

// Drops the top byte, so that two cells of the same colour compare equal whatever that byte holds.
uint32_t rgb_of(uint32_t argb) {
    return argb & 0xFFFFFF;
}

// Packs the code six bits at a time behind a lead byte that tells the length. The upper half
// block, 0x2580, takes the three-byte branch and becomes E2 96 80.
void append_utf8(uint32_t code, std::string* out) {
    if (code < 0x80) {
        out->push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out->push_back(static_cast<char>(0xC0 | code >> 6));
        out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | code >> 12));
        out->push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | code >> 18));
        out->push_back(static_cast<char>(0x80 | (code >> 12 & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// The SGR parameters of a colour: 38 for the foreground, 48 for the
// background.
void append_colour(int which, uint32_t rgb, TermColours colours, std::string* out) {
    // The longest text is the direct form with three-digit channels, such as 38;2;255;255;255: 16
    // characters and the terminator.
    char text[48];
    if (colours == TermColours::Direct)
        snprintf(text, sizeof text, "%d;2;%u;%u;%u", which, rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF);
    else
        snprintf(text, sizeof text, "%d;5;%u", which, nearest_256(rgb));
    *out += text;
}

// The cube's six levels of each primary.
constexpr uint8_t cube_levels[6] = {0, 95, 135, 175, 215, 255};

// A tie keeps the lower level, as only a strictly smaller difference replaces the best: 115 lies
// 20 from both 95 and 135 and gives index 1.
int nearest_level(int v) {
    int best = 0;
    for (int i = 1; i < 6; ++i)
        if (__builtin_abs(cube_levels[i] - v) < __builtin_abs(cube_levels[best] - v)) best = i;
    return best;
}

// The squared distance; a square root would not change which of two colours is nearer.
int distance(int r, int g, int b, int r2, int g2, int b2) {
    return (r - r2) * (r - r2) + (g - g2) * (g - g2) + (b - b2) * (b - b2);
}

}  // namespace

// Both cell sizes must be above zero, since each is a divisor. For 80 x 25 cells of 8 x 16 pixels,
// the full width would need 30 rows, so the height becomes 25, the width 67, and the result is {6,
// 0, 67, 25}.
Rect fit_picture(int columns, int rows, int cell_w, int cell_h) {
    if (columns <= 0 || rows <= 0) return {0, 0, 0, 0};
    // As wide as the terminal, or as high: whichever fits.
    int w = columns;
    // Adding half the divisor rounds to the nearest row instead of down.
    int h = (w * cell_w * 3 + 2 * cell_h) / (4 * cell_h);
    if (h > rows) {
        h = rows;
        w = (h * cell_h * 4 + cell_w + cell_w / 2) / (3 * cell_w);
        // Rounding to the nearest column may go past the terminal's edge.
        if (w > columns) w = columns;
    }
    // A very small terminal can round to nothing: one column of 8 x 16 cells gives a height of 0
    // rows.
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    return {(columns - w) / 2, (rows - h) / 2, w, h};
}

// Character 0 becomes a space because a cell with code 0 counts as covered by an image, and
// send_cells would skip it.
uint32_t cp437_unicode(uint8_t character) {
    return character == 0 ? ' ' : cp437_unicode_table[character];
}

// Goes by the grid's own size, so columns and rows must be set before, within the array's limits.
void clear_cells(TermGrid* grid) {
    for (int y = 0; y < grid->rows; ++y)
        for (int x = 0; x < grid->columns; ++x) grid->cells[y][x] = {' ', 0xAAAAAA, 0};
}

// The text screen's top-left cell on the terminal (negative: cut off).
static void text_origin(const TermGrid& grid, int* left, int* top) {
    *left = grid.columns > text_columns ? (grid.columns - text_columns) / 2 : 0;
    *top = grid.rows > text_rows ? (grid.rows - text_rows) / 2 : 0;
}

// Clearing first leaves blank black cells around the text when the terminal is larger than 80 x
// 25.
void text_cells(const PcScreen& screen, TermGrid* grid) {
    clear_cells(grid);
    int left, top;
    text_origin(*grid, &left, &top);
    for (int row = 0; row < text_rows && top + row < grid->rows; ++row) {
        for (int column = 0; column < text_columns && left + column < grid->columns; ++column) {
            // The low four bits of the attribute pick the character's colour, the next three the
            // background: 0x1E is colour 14 on colour 1, and so is 0x9E.
            const TextCell& cell = screen.text[row][column];
            // Bit 7 blinks; the terminal shows those characters steadily.
            grid->cells[top + row][left + column] = {cp437_unicode(cell.character),
                                                     rgb_of(text_colours[cell.attribute & 0x0F]),
                                                     rgb_of(text_colours[cell.attribute >> 4 & 0x07])};
        }
    }
}

// Uses the same origin as text_cells, so the cursor falls on its character. The position is
// zero-based, and is written even when the result is false.
bool text_cursor_cell(const PcScreen& screen, const TermGrid& grid, int* column, int* row) {
    int left, top;
    text_origin(grid, &left, &top);
    *column = left + screen.cursor_column;
    *row = top + screen.cursor_row;
    return screen.cursor_column < text_columns && screen.cursor_row < text_rows && *column < grid.columns &&
           *row < grid.rows;
}

void notice_cells(const char* text, Rect picture, TermGrid* grid) {
    if (text[0] == '\0') return;
    int end = picture.x + picture.w;
    if (end > grid->columns) end = grid->columns;
    // A band as wide as the longest line, a space either side, as the
    // window's band has a margin; its lines one below the other.
    int longest = 0;
    // A newline is stepped over, but the end of the text is not, so the loop stops on the
    // terminator.
    for (const char* line = text; *line != '\0';) {
        int length = static_cast<int>(strcspn(line, "\n"));
        if (length > longest) longest = length;
        line += line[length] == '\n' ? length + 1 : length;
    }
    int row = picture.y;
    // An empty line inside the text still gets its row of the band; a newline at the very end adds
    // none.
    for (const char* line = text; *line != '\0' && row < picture.y + picture.h && row < grid->rows; ++row) {
        int length = static_cast<int>(strcspn(line, "\n"));
        // Starts at -1 and runs through longest for the space on either side: with a longest line
        // of 5 characters the band is 7 cells wide. Shorter lines are filled up with spaces, so
        // the band keeps a straight edge.
        for (int i = -1, x = picture.x; i <= longest && x < end; ++i, ++x) {
            uint8_t c = i >= 0 && i < length ? static_cast<uint8_t>(line[i]) : ' ';
            grid->cells[row][x] = {c, notice_fg, notice_bg};
        }
        line += line[length] == '\n' ? length + 1 : length;
    }
}

// A space counts as a symbol with no foreground quarter, so it can be compared with the blocks.
// 0x2599 gives 0xD: top left, bottom left and bottom right.
int block_quarters(uint32_t code) {
    switch (code) {
        case ' ': return 0;
        case 0x2580: return 0x3;  // upper half
        case 0x2584: return 0xC;  // lower half
        case 0x2588: return 0xF;  // full
        case 0x258C: return 0x5;  // left half
        case 0x2590: return 0xA;  // right half
        case 0x2596: return 0x4;
        case 0x2597: return 0x8;
        case 0x2598: return 0x1;
        case 0x2599: return 0xD;
        case 0x259A: return 0x9;
        case 0x259B: return 0x7;
        case 0x259C: return 0xB;
        case 0x259D: return 0x2;
        case 0x259E: return 0x6;
        case 0x259F: return 0xE;
        default: return -1;
    }
}

// Finds the best cube colour and the best grey, then takes the nearer. 0x808080 is 147 from the
// cube's 135 grey but exactly on the ramp's 128, so it gives 232 + 12 = 244.
uint8_t nearest_256(uint32_t rgb) {
    int r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
    int ri = nearest_level(r), gi = nearest_level(g), bi = nearest_level(b);
    int cube = distance(r, g, b, cube_levels[ri], cube_levels[gi], cube_levels[bi]);
    // The grey ramp: 8, 18 ... 238.
    int mean = (r + g + b) / 3;
    int grey_index = mean < 8 ? 0 : (mean - 8 + 5) / 10;
    if (grey_index > 23) grey_index = 23;
    int grey = 8 + 10 * grey_index;
    // On a tie the cube wins.
    if (distance(r, g, b, grey, grey, grey) < cube) return static_cast<uint8_t>(232 + grey_index);
    return static_cast<uint8_t>(16 + 36 * ri + 6 * gi + bi);
}

namespace {

bool near_colour(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift <= 16; shift += 8) {
        // The channels are made signed before subtracting, as an unsigned difference would wrap
        // when b is the larger.
        int d = static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF);
        if (d > tolerance || d < -tolerance) return false;
    }
    return true;
}

// Whether a cell shows what one wants, or so nearly that sending it is not
// worth its bytes: block symbols whose every quarter is within tolerance
// of the wanted colour.
bool shows_enough(const TermCell& shown, const TermCell& want, int tolerance) {
    if (shown == want) return true;
    if (tolerance == 0) return false;
    // The comparison is of what is seen, not of codes: a full block in red matches a space on a
    // red background. Any other character has no quarters, so the slightest difference sends it
    // again.
    int a = block_quarters(shown.code), b = block_quarters(want.code);
    if (a < 0 || b < 0) return false;
    for (int q = 0; q < 4; ++q) {
        uint32_t s = (a >> q & 1) ? shown.fg : shown.bg;
        uint32_t w = (b >> q & 1) ? want.fg : want.bg;
        if (!near_colour(s, w, tolerance)) return false;
    }
    return true;
}

}  // namespace

// shown must hold what the terminal really displays, unless all is set; otherwise cells that seem
// equal are left out wrongly.
void send_cells(const TermGrid& want, TermGrid* shown, TermColours colours, int tolerance, bool all,
                std::string* out) {
    shown->columns = want.columns;
    shown->rows = want.rows;
    // Nothing is assumed about the colours left set on the terminal, so the first cell sent
    // carries both, even if it is a space.
    bool colours_known = false;
    uint32_t fg = 0, bg = 0;
    for (int y = 0; y < want.rows; ++y) {
        int cursor = -1;  // the column the terminal's cursor is at in this row, -1 unknown
        for (int x = 0; x < want.columns; ++x) {
            const TermCell& cell = want.cells[y][x];
            // A cell skipped here keeps its old value in shown, so small changes over several
            // frames add up against what was last sent until they pass the tolerance.
            if (cell.code == 0 || (!all && shows_enough(shown->cells[y][x], cell, tolerance))) continue;
            if (cursor >= 0 && cursor < x) {
                // Along the row: one cell in the colours already set is
                // written again, a longer way is stepped over.
                const TermCell& between = want.cells[y][cursor];
                // Writing the character takes at most three bytes for a block symbol, the step
                // four. A cell with code 0 must not be written, as that would draw over the image.
                if (x - cursor == 1 && between.code != 0 && colours_known && between.bg == bg &&
                    (between.fg == fg || between.code == ' ')) {
                    append_utf8(between.code, out);
                    // The cell may have been skipped as merely close enough; now it is shown
                    // exactly.
                    shown->cells[y][cursor] = between;
                } else {
                    char step[24];
                    snprintf(step, sizeof step, "\x1b[%dC", x - cursor);
                    *out += step;
                }
            } else if (cursor != x) {
                char move[32];
                // Terminal positions count from 1.
                snprintf(move, sizeof move, "\x1b[%d;%dH", y + 1, x + 1);
                *out += move;
            }
            bool fg_changes = !colours_known || cell.fg != fg;
            bool bg_changes = !colours_known || cell.bg != bg;
            if (colours == TermColours::Indexed && colours_known) {
                // Two colours that fall on the same palette entry need no change: 0x808080 and
                // 0x818181 both give 244.
                fg_changes = fg_changes && nearest_256(cell.fg) != nearest_256(fg);
                bg_changes = bg_changes && nearest_256(cell.bg) != nearest_256(bg);
            }
            // A space shows no foreground.
            if (cell.code == ' ' && colours_known) fg_changes = false;
            if (fg_changes || bg_changes) {
                *out += "\x1b[";
                if (fg_changes) append_colour(38, cell.fg, colours, out);
                if (fg_changes && bg_changes) *out += ';';
                if (bg_changes) append_colour(48, cell.bg, colours, out);
                *out += 'm';
                // Only a colour really sent is remembered. After a space whose foreground was left
                // out, the next visible character is still compared with what the terminal has
                // set.
                if (fg_changes) fg = cell.fg;
                if (bg_changes) bg = cell.bg;
                colours_known = true;
            }
            append_utf8(cell.code, out);
            shown->cells[y][x] = cell;
            cursor = x + 1;
        }
    }
}
