// surface.h -- the window's pixels: where the scaled picture is drawn, and
// the rectangles of them that are then sent to the display.
#pragma once

#include <SDL2/SDL_video.h>
#include <stdint.h>

#include "platform/pc/kit/present.h"

// The window's pixels to draw into, or false when the window has none (no
// size yet).  Each successful call is followed by canvas_show.
bool canvas_begin(SDL_Window* window, Canvas* canvas);
// Sends rectangles of the pixels to the display.
void canvas_show(SDL_Window* window, const Rect* rects, int count);
