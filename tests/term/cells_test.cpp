// cells_test.cpp -- the terminal's cells: the picture fitted at 4:3, the
// text screen as characters in its colours, the notice, the 256 colours,
// and that a terminal is sent only the cells that changed.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <memory>
#include <string>

#include "platform/pc/term/cells.h"

namespace {

TEST(TerminalCells, PictureFitsAtFourToThree) {
    struct Case {
        int columns, rows, cell_w, cell_h;
        Rect want;
    };
    const Case cases[] = {
        {80, 25, 8, 16, {6, 0, 67, 25}},      // cells twice as high as wide: 67 x 25 is 536 x 400
        {160, 50, 8, 16, {13, 0, 133, 50}},
        {240, 67, 8, 16, {30, 0, 179, 67}},
        {80, 60, 8, 16, {0, 15, 80, 30}},     // a tall terminal: bars above and below
        {100, 30, 10, 20, {10, 0, 80, 30}},
        {80, 25, 10, 10, {23, 0, 33, 25}},   // square cells
        {1, 1, 8, 16, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        Rect r = fit_picture(c.columns, c.rows, c.cell_w, c.cell_h);
        EXPECT_EQ(r.x, c.want.x) << c.columns << "x" << c.rows;
        EXPECT_EQ(r.y, c.want.y) << c.columns << "x" << c.rows;
        EXPECT_EQ(r.w, c.want.w) << c.columns << "x" << c.rows;
        EXPECT_EQ(r.h, c.want.h) << c.columns << "x" << c.rows;
    }
}

TEST(TerminalCells, CodePage437) {
    EXPECT_EQ(cp437_unicode('A'), 0x41u);
    EXPECT_EQ(cp437_unicode(0), 0x20u);
    EXPECT_EQ(cp437_unicode(1), 0x263Au);
    EXPECT_EQ(cp437_unicode(0x7F), 0x2302u);
    EXPECT_EQ(cp437_unicode(0x80), 0xC7u);
    EXPECT_EQ(cp437_unicode(0xB0), 0x2591u);
    EXPECT_EQ(cp437_unicode(0xC4), 0x2500u);
    EXPECT_EQ(cp437_unicode(0xDB), 0x2588u);
    EXPECT_EQ(cp437_unicode(0xE1), 0xDFu);
    EXPECT_EQ(cp437_unicode(0xFE), 0x25A0u);
    EXPECT_EQ(cp437_unicode(0xFF), 0xA0u);
}

TEST(TerminalCells, TextScreenInItsColours) {
    auto screen = std::make_unique<PcScreen>();
    for (auto& row : screen->text)
        for (auto& cell : row) cell = {' ', 0x07};
    screen->text[23][0] = {'H', 0x1E};  // yellow on blue
    screen->text[0][79] = {0xC4, 0x07};
    auto grid = std::make_unique<TermGrid>();
    grid->columns = 100;
    grid->rows = 30;
    text_cells(*screen, grid.get());
    // In the middle of a larger terminal.
    EXPECT_EQ(grid->cells[2 + 23][10 + 0], (TermCell{'H', 0xFFFF55, 0x0000AA}));
    EXPECT_EQ(grid->cells[2][10 + 79], (TermCell{0x2500, 0xAAAAAA, 0}));
    EXPECT_EQ(grid->cells[0][0].code, static_cast<uint32_t>(' '));
    screen->cursor_column = 0;
    screen->cursor_row = 24;
    int column, row;
    ASSERT_TRUE(text_cursor_cell(*screen, *grid, &column, &row));
    EXPECT_EQ(column, 10);
    EXPECT_EQ(row, 26);
    // A smaller terminal shows the top left, and no cursor off it.
    grid->columns = 60;
    grid->rows = 20;
    text_cells(*screen, grid.get());
    EXPECT_EQ(grid->cells[0][59].code, static_cast<uint32_t>(' '));
    EXPECT_FALSE(text_cursor_cell(*screen, *grid, &column, &row));
}

TEST(TerminalCells, NoticeOverThePicture) {
    auto grid = std::make_unique<TermGrid>();
    grid->columns = 20;
    grid->rows = 5;
    clear_cells(grid.get());
    notice_cells("Sound off", {2, 1, 8, 3}, grid.get());
    std::string shown;
    for (int x = 0; x < 20; ++x) shown += static_cast<char>(grid->cells[1][x].code);
    EXPECT_EQ(shown, "   Sound o          ");  // cut at the picture's edge
    EXPECT_NE(grid->cells[1][2].bg, grid->cells[1][0].bg);
    EXPECT_EQ(grid->cells[1][10].bg, grid->cells[1][0].bg);

    // Lines one below the other in a band as wide as the longest, cut
    // below the picture's last row.
    clear_cells(grid.get());
    notice_cells("Keys\n  Up slower\nEsc\nmore", {1, 1, 18, 3}, grid.get());
    const char* rows[] = {"                    ", "  Keys              ", "    Up slower       ",
                          "  Esc               ", "                    "};
    for (int y = 0; y < 5; ++y) {
        std::string line;
        for (int x = 0; x < 20; ++x) line += static_cast<char>(grid->cells[y][x].code);
        EXPECT_EQ(line, rows[y]) << "row " << y;
    }
    EXPECT_NE(grid->cells[3][13].bg, grid->cells[3][0].bg) << "the band reaches past the short line";
    EXPECT_EQ(grid->cells[3][14].bg, grid->cells[3][0].bg);
}

TEST(TerminalCells, NearestOf256) {
    EXPECT_EQ(nearest_256(0x000000), 16);
    EXPECT_EQ(nearest_256(0xFFFFFF), 231);
    EXPECT_EQ(nearest_256(0xFF0000), 196);
    EXPECT_EQ(nearest_256(0x5F87AF), 16 + 36 * 1 + 6 * 2 + 3);
    EXPECT_EQ(nearest_256(0x808080), 244);  // a grey between the cube's steps
    EXPECT_EQ(nearest_256(0x0000AA), 16 + 3);
}

// What the terminal shows after a stream of send_cells output, from a
// grid's worth of cells: a small interpreter of the sequences sent.
struct Screen {
    int columns, rows;
    std::vector<TermCell> cells;
    int x = 0, y = 0;
    uint32_t fg = 0, bg = 0;
};

void run(Screen* s, const std::string& out) {
    for (size_t i = 0; i < out.size();) {
        if (out[i] == '\x1b') {
            size_t end = out.find_first_of("HmC", i);
            std::string p = out.substr(i + 2, end - i - 2);
            if (out[end] == 'C') {
                s->x += atoi(p.c_str());
            } else if (out[end] == 'H') {
                sscanf(p.c_str(), "%d;%d", &s->y, &s->x);
                --s->y;
                --s->x;
            } else {
                unsigned w, r, g, b;
                for (size_t at = 0; at < p.size();) {
                    sscanf(p.c_str() + at, "%u;2;%u;%u;%u", &w, &r, &g, &b);
                    (w == 38 ? s->fg : s->bg) = r << 16 | g << 8 | b;
                    size_t next = p.find(';', at);
                    for (int k = 0; k < 4 && next != std::string::npos; ++k) next = p.find(';', next + 1);
                    at = next == std::string::npos ? p.size() : next + 1;
                }
            }
            i = end + 1;
            continue;
        }
        unsigned char c = static_cast<unsigned char>(out[i]);
        uint32_t code = c;
        int extra = c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (extra) code = c & (0x3F >> extra);
        for (int k = 0; k < extra; ++k) code = code << 6 | (out[i + 1 + k] & 0x3F);
        i += 1 + extra;
        s->cells[s->y * s->columns + s->x] = {code, code == ' ' ? 0 : s->fg, s->bg};
        ++s->x;
    }
}

TEST(TerminalCells, OnlyWhatChangedIsSent) {
    auto want = std::make_unique<TermGrid>();
    auto shown = std::make_unique<TermGrid>();
    want->columns = 30;
    want->rows = 4;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 30; ++x) want->cells[y][x] = {0x2580, static_cast<uint32_t>(x * 0x10101), 0x102030};
    Screen screen{30, 4, std::vector<TermCell>(120)};
    std::string out;
    send_cells(*want, shown.get(), TermColours::Direct, picture_tolerance, true, &out);
    run(&screen, out);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 30; ++x) ASSERT_EQ(screen.cells[y * 30 + x], want->cells[y][x]) << x << "," << y;
    size_t full = out.size();

    // The same cells again: nothing.
    out.clear();
    send_cells(*want, shown.get(), TermColours::Direct, picture_tolerance, false, &out);
    EXPECT_EQ(out, "");

    // Two cells changed: those two, far less than everything.
    want->cells[1][5] = {0x2584, 0xFF0000, 0x00FF00};
    want->cells[3][29] = {' ', 0, 0x0000FF};
    out.clear();
    send_cells(*want, shown.get(), TermColours::Direct, picture_tolerance, false, &out);
    run(&screen, out);
    EXPECT_LT(out.size() * 20, full);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 30; ++x) {
            TermCell w = want->cells[y][x];
            if (w.code == ' ') w.fg = 0;
            ASSERT_EQ(screen.cells[y * 30 + x], w) << x << "," << y;
        }
    // Along a row: steps over the cells between, or writes one again.
    want->cells[2][3] = {0x2584, 0xFF0000, 0x00FF00};
    want->cells[2][5] = {0x2584, 0xFF0000, 0x00FF00};
    want->cells[2][12] = {0x2584, 0xFF0000, 0x00FF00};
    out.clear();
    send_cells(*want, shown.get(), TermColours::Direct, picture_tolerance, false, &out);
    run(&screen, out);
    EXPECT_EQ(out.find("\x1b[3;"), out.rfind("\x1b[3;")) << "more than one move in the row";
    for (int x = 0; x < 30; ++x) ASSERT_EQ(screen.cells[2 * 30 + x], want->cells[2][x]) << x;

    // A shade's difference is not worth sending; more than that is sent.
    TermCell near = want->cells[0][0];
    near.fg += 0x0A0A0A;
    want->cells[0][0] = near;
    out.clear();
    send_cells(*want, shown.get(), TermColours::Direct, picture_tolerance, false, &out);
    EXPECT_EQ(out, "");
    near.fg += 0x0A0000;
    want->cells[0][0] = near;
    out.clear();
    send_cells(*want, shown.get(), TermColours::Direct, picture_tolerance, false, &out);
    run(&screen, out);
    EXPECT_EQ(screen.cells[0], near);
    // Text is sent exactly: a space a shade off black is a different cell.
    want->cells[0][1] = {' ', 0, 0x000000};
    shown->cells[0][1] = {' ', 0, 0x090909};
    out.clear();
    send_cells(*want, shown.get(), TermColours::Direct, 0, false, &out);
    EXPECT_NE(out, "");

    // Everything, when asked.
    out.clear();
    send_cells(*want, shown.get(), TermColours::Direct, picture_tolerance, true, &out);
    EXPECT_GT(out.size(), full / 2);
}

TEST(TerminalCells, IndexedColours) {
    auto want = std::make_unique<TermGrid>();
    auto shown = std::make_unique<TermGrid>();
    want->columns = 2;
    want->rows = 1;
    want->cells[0][0] = {'a', 0xFF0000, 0x000000};
    want->cells[0][1] = {'b', 0xFE0101, 0x010101};  // the same colours in 256
    std::string out;
    send_cells(*want, shown.get(), TermColours::Indexed, 0, true, &out);
    EXPECT_EQ(out, "\x1b[1;1H\x1b[38;5;196;48;5;16mab");
}

}  // namespace
