// console_script.cpp -- the console sequence shared by the DOS test program
// and the host comparison tool.
#include "tests/dos/console_script.h"

#include "platform/platform.h"

void run_console_script() {
    clear_text_screen();
    set_text_cursor(1, 25);
    write_text("last row\nscrolled");
    set_text_cursor(80, 25);
    write_text("!");  // wraps below the last row: scrolls again
    set_text_cursor(1, 10);
    write_text("first\a line\bE\rF\b\bG");  // the second backspace stays in column 1
    set_text_cursor(75, 12);
    write_text("wrapping past the edge");
    set_text_cursor(0, 5);   // outside: ignored
    set_text_cursor(81, 5);  // outside: ignored
    set_text_cursor(1, 26);  // outside: ignored
    write_line(" after");
    set_text_cursor(1, 24);
    write_line("row 24 then row 25 without a scroll");
    write_text("end");
}
