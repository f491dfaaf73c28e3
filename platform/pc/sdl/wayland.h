// wayland.h -- everything the SDL host does with Wayland itself, beside
// SDL: a window that SDL opens without a rendering context, and the
// window's pixels in shared-memory buffers of our own, attached to SDL's
// surface in the output's device pixels, with the display's connection for
// waits that wake on the compositor's events and for a cheap look at
// whether any have come.
#pragma once

#include <SDL2/SDL_video.h>
#include <stdint.h>

#include "platform/pc/kit/present.h"

// The window flags that keep SDL's rendering context (and with it EGL) out
// of a window on Wayland, where SDL would otherwise make one for every
// window; 0 when that cannot be had.  Called before the window is made;
// wayland_keep_context_out_failed() undoes it when the window could not be
// made that way after all.
uint32_t wayland_keep_context_out();
void wayland_keep_context_out_failed();

// Whether the Wayland display that the environment names offers no seat
// (no keyboard or pointer), where SDL 2.26 cannot start; false too when the
// display cannot be reached, which SDL then says.
bool wayland_display_lacks_seat();

// Takes the window's surface over on a Wayland display that shares memory
// with the program: from now on only the buffers of this file are attached
// to it.  False on any other display, before anything was attached.
bool wayland_start(SDL_Window* window);
bool wayland_started();

// The window's pixels at its size in device pixels, in a buffer that the
// compositor has let go, holding the picture last shown; false when there
// are none (no size yet, or no memory for them).
bool wayland_begin(SDL_Window* window, Canvas* canvas);
// Shows those pixels, the rectangles given marked as changed; the
// compositor takes them in its own time.
void wayland_show(const Rect* rects, int count);

// Whether the compositor has sent SDL anything that it has not handled yet.
bool wayland_input_waiting();
// Sleeps until deadline_us (clock_now_us) or until the compositor sends
// something, whichever comes first; a signal ends it early as well.
void wayland_wait(uint64_t deadline_us);

// The buffers' size in device pixels and the scale they are shown at, in
// 120ths (240: twice the window's size in the compositor's units), as last
// shown: for the tests.
void wayland_shown_size(int* w, int* h, int* scale_120);
