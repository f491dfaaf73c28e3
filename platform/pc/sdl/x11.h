// x11.h -- everything the SDL host does with X itself, beside SDL: the
// one policy for the X library's errors, a window that another client
// destroys, whether a window manager runs, and why a local X server turns
// a connection away.
#pragma once

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_video.h>
#include <stddef.h>

// Watches the program's window from now on, where it is on X: an error
// about the window once it is gone, or the news of its destruction, marks
// it destroyed instead of ending the program.  Any other error that no
// probe of this file expects, or a lost connection, ends the program
// with one line on standard error, under its name, and status 1.
void x11_watch_window(SDL_Window* window, const char* program);
// Takes the news of a destroyed window from SDL's system events.
void x11_note_event(const SDL_Event& event);
bool x11_window_destroyed();

// Whether an X window manager runs for the window; true for a window on
// any other display, where someone always makes a window full screen.
bool x11_window_manager_present(SDL_Window* window);

// Why a local X display (":N" or "unix:N") turns a connection away when
// its libraries said nothing: false when it is not local or takes one.
bool x11_local_refusal(const char* display, char* why, size_t capacity);
