// win32_host.h -- how the files of the Windows host reach each other: the
// clock and its waits (clock.cpp), the input from the window's messages
// (input.cpp), the window with its presents (window.cpp), the speaker
// (speaker.cpp); console.cpp sets up the standard streams before main and
// writes the program's output.  host.h's functions are spread over them.
#pragma once

#include <windows.h>
#include <stdint.h>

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
// The PC's clock stood still for us while the show was paused.
void clock_stood_still(uint64_t us);

// --- input.cpp ----------------------------------------------------------------

// Takes the window's messages into the input queue; while the show is
// paused the PC stays here.
void input_gather();
// A wait has ended: one that a message cut short, with messages to take
// at once; one that none did, having looked for them all along.
void input_looked(bool messages_waiting);
// Whether presses wait for the PC to take them.
bool input_waiting();
bool input_paused();
// A key message of the window (WM_KEYDOWN, WM_SYSKEYDOWN): whether it was
// taken, else it is Windows' own (Alt+F4, Alt+Space).
bool input_key(UINT message, WPARAM wparam, LPARAM lparam);
// The window's close button, Alt+F4 or the task bar's close.
void input_closed();

// --- window.cpp ---------------------------------------------------------------

const char* program_name();
// Whether the window is open: it opens at the first present.
bool window_up();
// Draws the screen if a change or the blink phase is due; whether it drew.
bool window_draw_if_due(uint64_t at_us);
// Draws the screen if a change has waited for a monitor's frame.
void window_draw_if_busy_due(uint64_t at_us);
// wake_us, or the next turn of the text screen's blink phase if earlier.
uint64_t window_wake(uint64_t at_us, uint64_t wake_us);
// The window's own keys.
void window_toggle_full_screen();
void window_capture();
void window_toggle_mute();
// Shows the pause in the title and holds the speaker back.
void window_show_paused(bool paused);

// --- speaker.cpp --------------------------------------------------------------

// Opens the sound device in the background; without one the show is silent.
void speaker_open();
// Sounds pit_hz / divisor Hz; 0 silences it.
void speaker_tone(uint16_t divisor);
// Lets a sounding tone fade and closes the device.
void speaker_let_go();
