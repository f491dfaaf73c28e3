// sdl_host.h -- how the files of the SDL host reach each other: the clock
// and its waits (clock.cpp), the input from the window's events
// (input.cpp), and the window with its presents (window.cpp).  host.h's
// functions are spread over the three.
#pragma once

#include <SDL2/SDL_video.h>
#include <stdint.h>

// --- clock.cpp ----------------------------------------------------------------

// The monotonic clock in microseconds.
uint64_t clock_now_us();
void clock_sleep_until(uint64_t at_us);
// The PC's clock stood still for us while the show was paused.
void clock_stood_still(uint64_t us);
// Asks the scheduler for short slices of the processor (slices.cpp).
void ask_for_short_slices();

// --- input.cpp ----------------------------------------------------------------

// Takes the window's events into the input queue; while the show is paused
// the PC stays here.
void input_gather();
// Whether presses wait for the PC to take them.
bool input_waiting();
bool input_paused();

// --- window.cpp ---------------------------------------------------------------

const char* program_name();
// Whether the window is open: it opens at the first present.
bool window_up();
SDL_Window* window_handle();
// Draws the screen if a change, the blink phase or another notice is due;
// whether it drew.
bool window_draw_if_due(uint64_t at_us);
// Draws the screen if a change has waited for a monitor's frame.
void window_draw_if_busy_due(uint64_t at_us);
// wake_us, or the next turn of the text screen's blink phase or the end of
// a notice if earlier.
uint64_t window_wake(uint64_t at_us, uint64_t wake_us);
// The window's size changed: every pixel is drawn again; or the display
// lost its contents: every pixel is sent again.
void window_redraw_all();
void window_resend_all();
// The window's own keys.
void window_toggle_full_screen();
void window_capture();
void window_toggle_mute();
// Shows the pause in the title and over the picture, and holds the speaker
// back.
void window_show_paused(bool paused);
