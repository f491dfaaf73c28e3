// pc.h -- the emulated PC under the platform services, as the drivers
// above it see it (the simulated machine's runs, the tests): power-on, the
// screen, the keyboard buffer, and an observer of what the PC does.
#pragma once

#include <stdint.h>

#include "platform/pc/host.h"

// 640 KB of conventional memory less DOS, the program and its stack.
constexpr uint32_t conventional_heap_bytes = 573440;
constexpr uint32_t largest_heap_bytes = 655360;

// The BIOS's 8 x 8 character set, code page 437, one byte a row with the
// leftmost pixel in bit 7: console output in mode 13h is drawn in it.
extern const uint8_t bios_font_8x8[256][8];

// The machine as the program finds it: text mode 3, a blank screen in
// attribute 07h, the cursor at the top left, a heap of heap_bytes, no open
// files, and in the keyboard buffer whatever input the host already holds.
// start_platform powers on with the conventional heap if nothing has.
void pc_power_on(uint32_t heap_bytes);

// The screen, read only for showing; writable before the program starts to
// set up what it finds.
const PcScreen& pc_screen();
PcScreen& pc_screen_before_start();

// A key typed straight into the buffer, as a driver of the PC sets one up:
// false when the 15-key buffer is full and the key was dropped.
bool pc_type_key(uint8_t character, uint8_t scan);
// Ctrl-Break straight into the keyboard controller.
void pc_break();

// Keys waiting in the buffer, oldest first, as scan << 8 | character.
uint8_t pc_keys_waiting(uint16_t* keys, uint8_t capacity);

// Things the PC did that a person could tell, for a driver that keeps a
// record of them.
enum class PcEvent : uint8_t {
    ModeSet,         // value: the mode
    DacUpload,       // value: registers loaded
    FileOpened,      // value: the record size; text: the name asked for
    BlockAllocated,  // value: bytes
    BlockReleased,   // value: bytes
    FatalStop,       // value: the code; after the report, before the end
};
using PcObserver = void (*)(PcEvent what, uint32_t value, const char* text);
// Installs the observer (nullptr: none); pc_power_on keeps it.
void pc_observe(PcObserver observer);
