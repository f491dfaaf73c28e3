// console_script.h -- one fixed sequence of console calls, run both on the
// simulated PC and under DOS so that the two text screens can be compared.
#pragma once

// Clears the screen and exercises every console rule: bell, backspace,
// carriage return, line feed, wrap at the right edge, scrolling below the
// last row, a cursor place outside the window, write_line on row 24.
void run_console_script();
