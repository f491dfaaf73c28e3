// host.h -- what the emulated PC needs of the machine it runs on.
//
// A host (the SDL window, the browser, the test simulator) implements these
// few functions and the emulated PC (pc.cpp) builds every platform service
// on them, but for the files: those are the host's own, which the PC reads
// through the shared file module (kit/files.h) on every host alike.  The
// interface runs one way: the PC calls the host and takes its input from
// it; no host calls into the PC.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/platform.h"

constexpr uint8_t text_columns = 80;
constexpr uint8_t text_rows = 25;

struct TextCell {
    uint8_t character;
    uint8_t attribute;
};

// The emulated monitor's input: what a host shows.
struct PcScreen {
    uint32_t version;  // changes whenever anything below changes
    uint8_t mode;
    uint8_t frame_buffer[frame_buffer_bytes];
    uint8_t dac[dac_bytes];
    TextCell text[text_rows][text_columns];
    uint8_t cursor_column;  // 0-based
    uint8_t cursor_row;     // 0-based
};

// What a host hands the PC: a key typed, Ctrl-Break, or the close of the
// host's window, which asks the program to end as Esc does and to leave
// its closing wait.  A close is no key: the PC serves it before its
// keyboard buffer, which a close must not find full.
enum class HostInputKind : uint8_t { Key, CtrlBreak, Close };

struct HostInput {
    HostInputKind kind;
    uint8_t character;  // for a key
    uint8_t scan;
};

constexpr uint64_t host_forever = ~static_cast<uint64_t>(0);

// Called once by start_platform, before anything else of the host.
void host_start();
// Shows the screen as it is now.
void host_present(const PcScreen& screen);
// The oldest input not yet taken, in the order it came; false when there is
// none.  The host looks for new input when it has none left.
bool host_take_input(HostInput* input);
// Monotonic time in microseconds.
uint64_t host_now_us();
// Waits until deadline, gathering input meanwhile; with until_input it
// returns as soon as input is waiting to be taken.
void host_wait(uint64_t deadline_us, bool until_input);
// Speaker: a square wave of pit_hz / divisor Hz (timer_chip.h); 0 silences
// it.
void host_tone(uint16_t divisor);
// Standard output of the program.
void host_write_output(const char* text, size_t length);
// Ends the process; the screen and the speaker are let go.
[[noreturn]] void host_exit(uint8_t status);
