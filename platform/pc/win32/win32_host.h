// win32_host.h -- how the files of the Windows backend reach each other:
// the clock and its sleeps (clock.cpp), the window's messages (input.cpp),
// the window with its pictures (window.cpp), the speaker (speaker.cpp);
// the messages' own fiber (messages.cpp); console.cpp sets up the standard streams before main and writes the
// program's output.  The window's rules are the kit's (window_host.h);
// these only answer its questions.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "platform/pc/kit/window_host.h"

// Exit statuses of the ways the host itself ends a program, as on Linux.
constexpr uint8_t host_status_no_display = 1;      // no window could be opened
constexpr uint8_t host_status_interrupted = 255;   // Ctrl+C in the console, as Ctrl-Break
constexpr uint8_t host_status_terminated = 143;    // the console closed, as SIGTERM

// --- clock.cpp ----------------------------------------------------------------

// The monotonic clock in microseconds.
uint64_t clock_now_us();
// Sleeps until at_us on the high-resolution timer; with messages, a message
// for the window wakes it sooner, and it returns true.
bool clock_sleep_until(uint64_t at_us, bool messages);
// One sleep of a wait, and one while paused (window_host.h).
bool clock_sleep(const WaitStep& step);
void clock_sleep_paused(uint64_t wake_us);

// --- input.cpp ----------------------------------------------------------------

// Takes the window's messages to the window's rules.
void input_pump(WindowHost* host, uint64_t at_us);
// A sleep from at_us until wake_us, cut shorter while a gamepad is plugged
// in, for reading it.
uint64_t input_pad_wake(uint64_t at_us, uint64_t wake_us);
// A wait has ended: one that a message cut short, with messages to take
// at once; one that none did, having looked for them all along.
void input_looked(bool messages_waiting);
// A key message of the window (WM_KEYDOWN, WM_SYSKEYDOWN): whether it was
// taken, else it is Windows' own (Alt+F4, Alt+Space).
bool input_key(WindowHost* host, UINT message, WPARAM wparam, LPARAM lparam);

// --- messages.cpp -------------------------------------------------------------

// Takes the thread's waiting messages to the window procedure; inside
// Windows' own loop of a drag, a resize or a menu, comes back at the loop's
// next tick and goes on with the loop at the next call.
void messages_take();
// The window procedure's: Windows' own loop begins or ends
// (WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE, WM_ENTERMENULOOP, WM_EXITMENULOOP).
void messages_loop_begins(HWND window);
void messages_loop_ends(HWND window);
// WM_TIMER: whether it was the loop's tick, which gave the PC its turn.
bool messages_tick(WPARAM timer);

// --- speaker.cpp --------------------------------------------------------------

// Opens the sound device in the background; without one the show is silent.
void speaker_open();
// Sounds pit_hz / divisor Hz; 0 silences it.
void speaker_tone(uint16_t divisor);
// Lets a sounding tone fade and closes the device.
void speaker_let_go();
