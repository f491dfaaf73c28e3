// x11.h -- everything the SDL host does with X itself, beside SDL: the
// one policy for the X library's errors, a window that another client
// destroys, whether a window manager runs, where the pointer is, why a
// local X server turns a connection away, and the window's pixels in
// memory shared with the X server, sent without waiting for the server to
// take them, with the display's connection for waits that wake on the
// server's events and for a cheap look at whether any have come.
#pragma once

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_video.h>
#include <stddef.h>
#include <stdint.h>

#include "platform/pc/kit/present.h"

// Before an X display opens: keys are read as keys, never as text, with no
// input method and no compose table.  Undone when another display opened
// instead: the settings are put back as they were.
void x11_read_keys_as_keys();
void x11_undo_keys_as_keys();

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

// Where the mouse pointer is on the screen of the window, asked of the X
// server itself; false for a window on any other display.
bool x11_pointer_place(SDL_Window* window, int* x, int* y);

// Why a local X display (":N" or "unix:N") turns a connection away when
// its libraries said nothing: false when it is not local or takes one.
bool x11_local_refusal(const char* display, char* why, size_t capacity);

// Takes the window over on an X display that shares memory with the
// program, in a visual of 8 bits of red, green and blue; false for any
// other display.
bool x_shared_start(SDL_Window* window);
bool x_shared_started();

// The window's pixels at w x h, once the server has taken everything sent
// from them before; false when the server will not share them after all.
bool x_shared_begin(int w, int h, Canvas* canvas);
// Sends rectangles of the pixels; the server takes them in its own time.
void x_shared_show(const Rect* rects, int count);

// Whether the server has sent anything that has not been looked at yet.
bool x_shared_input_waiting();
// Sleeps until deadline_us (clock_now_us) or until the server sends
// something, whichever comes first; a signal ends it early as well.
void x_shared_wait(uint64_t deadline_us);
