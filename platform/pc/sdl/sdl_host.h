// sdl_host.h -- how the files of the SDL backend reach each other: the
// clock and its sleeps (clock.cpp), the window's events (input.cpp), and
// the window with its pictures (window.cpp).  The window's rules are the
// kit's (window_host.h); these only answer its questions.
#pragma once

#include <SDL2/SDL_video.h>
#include <stdint.h>

// window_host.h's, which the X files cannot include after X's own headers.
struct WaitStep;
struct WindowHost;

// --- clock.cpp ----------------------------------------------------------------

// The monotonic clock in microseconds.
uint64_t clock_now_us();
void clock_sleep_until(uint64_t at_us);
// One sleep of a wait, and one while paused (window_host.h).
bool clock_sleep(const WaitStep& step);
void clock_sleep_paused(uint64_t wake_us);
// Asks the scheduler for short slices of the processor (slices.cpp).
void ask_for_short_slices();

// --- input.cpp ----------------------------------------------------------------

// Takes the window's events to the window's rules.
void input_pump(WindowHost* host, uint64_t at_us);

// --- window.cpp ---------------------------------------------------------------

// The window, once the first present has opened it (else nullptr).
SDL_Window* window_handle();
// The program's name, as the title shows it.
const char* program_name();
// The window's size changed: every pixel is drawn again.
void window_redraw_all();
