// cells.h -- the terminal's screen as cells: each cell one character in a
// foreground and a background colour.  Where the picture goes in the
// terminal (the 4:3 picture fitted to its cells), the text screen as real
// characters in the VGA attributes' colours, the notice over the picture,
// and what a terminal is sent to turn the cells it shows into the cells
// wanted: only the cells that differ, in 24-bit or 256 colours.  Pure
// code, checked by the tests directly.
#pragma once

#include <stdint.h>

#include <string>

#include "platform/pc/host.h"
#include "platform/pc/kit/picture.h"

// The largest terminal drawn into; a larger one shows this much of it.
constexpr int most_term_columns = 400;
constexpr int most_term_rows = 200;

// A cell: a Unicode character, and its colours as 0xRRGGBB.  A cell whose
// character is 0 is covered by an image (sixel, kitty) and never sent.
struct TermCell {
    uint32_t code;
    uint32_t fg, bg;
    bool operator==(const TermCell&) const = default;
};

struct TermGrid {
    int columns, rows;
    TermCell cells[most_term_rows][most_term_columns];
};

enum class TermColours : uint8_t { Direct, Indexed };

// The largest rectangle of whole cells, in the middle of a terminal of
// columns x rows cells of cell_w x cell_h pixels, that shows a picture at
// 4:3 (mode 13h and the text screen are both meant to be seen so).
Rect fit_picture(int columns, int rows, int cell_w, int cell_h);

// The Unicode character of a code page 437 character.
uint32_t cp437_unicode(uint8_t character);

// Fills the grid with blank black cells.
void clear_cells(TermGrid* grid);
// The text screen into the grid: the 80 x 25 cells from its top-left
// corner, in the middle of a larger terminal; a smaller one shows the top
// left of it.
void text_cells(const PcScreen& screen, TermGrid* grid);
// The notice over the picture at its top-left cell, light on dark grey,
// its lines one below the other, cut at the picture's right edge and below
// its last row.
void notice_cells(const char* text, Rect picture, TermGrid* grid);

// Where the text screen's cursor is on the terminal; false when it is off
// the terminal.
bool text_cursor_cell(const PcScreen& screen, const TermGrid& grid, int* column, int* row);

// Which quarters of a block symbol's cell show its foreground (bit 0 top
// left, 1 top right, 2 bottom left, 3 bottom right); -1 for a character
// that is no block symbol.
int block_quarters(uint32_t code);

// The nearest colour of a 256-colour terminal's palette (16 to 255: the
// colour cube and the grey ramp, which terminals leave as they are).
uint8_t nearest_256(uint32_t rgb);

// A picture's block symbol is sent again only when one of its quarters is
// further off than this in a colour channel: cells that chafa draws a
// shade apart from one frame to the next are left.
constexpr int picture_tolerance = 12;

// Appends to out what turns shown into want and makes shown want (within
// tolerance for block symbols, 0 for exactly): the cells that differ, each run of them after
// one cursor move or step along the row, colours only where they change;
// every cell when all is set.  The terminal's autowrap is taken to be off.
void send_cells(const TermGrid& want, TermGrid* shown, TermColours colours, int tolerance, bool all,
                std::string* out);
