// pc.h -- the emulated PC under the platform services: its screen, keyboard
// buffer and power-on state, as the host backends see them.
#pragma once

#include <stdint.h>

constexpr uint8_t text_columns = 80;
constexpr uint8_t text_rows = 25;

// 640 KB of conventional memory less DOS, the program and its stack.
constexpr uint32_t conventional_heap_bytes = 573440;
constexpr uint32_t largest_heap_bytes = 655360;

struct TextCell {
    uint8_t character;
    uint8_t attribute;
};

struct PcScreen {
    uint32_t version;  // changes whenever anything below changes
    uint8_t mode;
    uint8_t frame_buffer[64000];
    uint8_t dac[768];  // 6-bit red, green, blue per register
    TextCell text[text_rows][text_columns];
    uint8_t cursor_column;  // 0-based
    uint8_t cursor_row;     // 0-based
};

// The machine as the program finds it: text mode 3, a blank screen in
// attribute 07h, the cursor at the top left, an empty keyboard buffer, a
// heap of heap_bytes and no open files.
void pc_power_on(uint32_t heap_bytes);

// The screen, read only for showing; writable before the program starts to
// set up what it finds.
const PcScreen& pc_screen();
PcScreen& pc_screen_before_start();

// A key press from the host: false when the 15-key buffer is full and the
// key was dropped.
bool pc_type_key(uint8_t character, uint8_t scan);
// Ctrl-Break from the host.
void pc_break();

// Keys waiting in the buffer, oldest first, as scan << 8 | character.
uint8_t pc_keys_waiting(uint16_t* keys, uint8_t capacity);
