// host.h -- what the emulated PC needs of the machine it runs on.
//
// A backend (the SDL window, the test simulator) implements these few
// functions; the emulated PC (pc.cpp) builds every platform service on them.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct PcScreen;

constexpr uint64_t host_forever = ~static_cast<uint64_t>(0);

// Called once by start_platform, before anything else.
void host_start();
// Shows the screen as it is now.
void host_present(const PcScreen& screen);
// Moves pending host input into the keyboard buffer (pc_type_key, pc_break).
void host_take_input();
// Monotonic time in microseconds.
uint64_t host_now_us();
// Waits until deadline, taking input meanwhile; with until_key it returns as
// soon as a key (or Ctrl-Break) has reached the keyboard buffer.
void host_wait(uint64_t deadline_us, bool until_key);
// Speaker: a square wave of 1193181 / divisor Hz; 0 silences it.
void host_tone(uint16_t divisor);
// Standard output of the program.
void host_write_output(const char* text, size_t length);
// Ends the process; the screen and the speaker are let go.
[[noreturn]] void host_exit(uint8_t status);

// Things the PC did that a person could tell, for backends that keep a record.
enum class HostTrace : uint8_t {
    ModeSet,         // value: the mode
    DacUpload,       // value: registers loaded
    FileOpened,      // text: the name asked for
    BlockAllocated,  // value: bytes
    BlockReleased,   // value: bytes
};
void host_trace(HostTrace what, uint32_t value, const char* text);
