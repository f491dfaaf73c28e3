// surface.h -- the window's pixels: where the scaled picture is drawn, and
// the rectangles of them that are then sent to the display; and, where the
// pixels are shared with the display server, that server's connection for
// the host's waits.
#pragma once

#include <SDL2/SDL_video.h>
#include <stdint.h>

#include "platform/pc/kit/present.h"

// Takes the window's pixels over where the display shares memory with the
// program (X's shared images, Wayland's shared-memory buffers).
void canvas_start(SDL_Window* window);

// The window's pixels to draw into, or false when the window has none (no
// size yet).  Each successful call is followed by canvas_show.
bool canvas_begin(SDL_Window* window, Canvas* canvas);
// Sends rectangles of the pixels to the display.
void canvas_show(SDL_Window* window, const Rect* rects, int count);

// Whether the pixels are shared with the display server, whose connection
// the host then watches itself.
bool canvas_shared();
// Whether the server has sent SDL anything that it has not handled yet.
bool canvas_input_waiting();
// Sleeps until deadline_us (clock_now_us) or until the server sends
// something, whichever comes first; a signal ends it early as well.
void canvas_wait(uint64_t deadline_us);
