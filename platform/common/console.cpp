// console.cpp -- the text console's teletype rules.
#include "platform/common/console.h"

namespace {

// At the last row the cursor stays put and the contents move instead. The column is untouched, so
// a bare line feed keeps it.
void next_row(Console* console, const ConsoleScreen& screen) {
    if (console->row + 1 < console->rows)
        ++console->row;
    else
        screen.scroll_up(console->attribute);
}

void put_char(Console* console, const ConsoleScreen& screen, char c) {
    switch (c) {
        case '\a': screen.bell(); break;
        case '\b':
            // Moves without erasing, and stops at column 0 rather than going back a row.
            if (console->column > 0) --console->column;
            break;
        case '\r': console->column = 0; break;
        case '\n': next_row(console, screen); break;
        default:
            screen.put_cell(console->column, console->row, static_cast<uint8_t>(c), console->attribute);
            // Wraps at once: with 80 columns, writing at column 79 leaves the cursor at column 0
            // of the next row.
            if (++console->column == console->columns) {
                console->column = 0;
                next_row(console, screen);
            }
    }
}

}  // namespace

void console_write(Console* console, const ConsoleScreen& screen, const char* text) {
    while (*text != '\0') put_char(console, screen, *text++);
}
