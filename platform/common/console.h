// console.h -- the text console's teletype rules, the same on the emulated
// PC and on DOS: the bell, backspace, carriage return and line feed, a wrap
// after the last column and a scroll below the last row.  Freestanding; the
// screen it writes on is a few functions of the caller's.
#pragma once

#include <stdint.h>

// The console's size, its cursor and the attribute it writes in.
struct Console {
    uint8_t columns;
    uint8_t rows;
    uint8_t column;  // 0-based
    uint8_t row;     // 0-based
    uint8_t attribute;
};

// What the console writes on.
struct ConsoleScreen {
    void (*put_cell)(uint8_t column, uint8_t row, uint8_t character, uint8_t attribute);
    // Every row one up, the last row blank in attribute.
    void (*scroll_up)(uint8_t attribute);
    // The bell: a tone of console_bell_hz for console_bell_ms.
    void (*bell)();
};

constexpr uint16_t console_bell_hz = 800;
constexpr uint16_t console_bell_ms = 125;

// Writes text at the cursor and moves the cursor past it.
void console_write(Console* console, const ConsoleScreen& screen, const char* text);
