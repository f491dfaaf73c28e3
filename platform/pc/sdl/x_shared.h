// x_shared.h -- the window on an X display: its pixels in memory shared
// with the X server and sent without waiting for the server to take them,
// and the display's connection, for waits that wake on the server's events
// and for a cheap look at whether any have come.
#pragma once

#include <SDL2/SDL_video.h>
#include <stdint.h>

#include "platform/pc/kit/present.h"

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
// Sleeps until deadline_us (host_now_us() time) or until the server sends
// something, whichever comes first; a signal ends it early as well.
void x_shared_wait(uint64_t deadline_us);
