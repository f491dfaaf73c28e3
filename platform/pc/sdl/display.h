// display.h -- the display under the window: SDL's video on the display
// that the environment names, the reason in one line when none can be
// used, and a window that another client destroys on X.
#pragma once

#include <SDL2/SDL.h>
#include <stddef.h>

// Starts SDL's video on the X or Wayland display of DISPLAY and
// WAYLAND_DISPLAY (or the driver that SDL_VIDEODRIVER asks for).  False
// when no display can be used, with the reason in one line.
bool start_display(char* reason, size_t capacity);

// Watches the program's window from now on: an X error about a window that
// is gone, or the news of its destruction, marks it destroyed instead of
// ending the program.  Any other X error, or a lost connection, ends the
// program with one line on standard error, under its name, and status 1.
void watch_window(SDL_Window* window, const char* program);
// Takes the news of a destroyed window from SDL's system events.
void note_window_event(const SDL_Event& event);
// Whether another client has destroyed the window.
bool window_destroyed();
