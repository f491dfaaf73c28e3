// display.h -- the display under the window: SDL's video on the display
// that the environment names, and the reason in one line when none can be
// used.
#pragma once

#include <SDL2/SDL_video.h>
#include <stddef.h>
#include <stdint.h>

// Starts SDL's video on the X or Wayland display of DISPLAY and
// WAYLAND_DISPLAY (or the driver that SDL_VIDEODRIVER asks for), with the
// settings for reading keys that X needs where the display is X.  False
// when no display can be used, with the reason in one line.
bool start_display(char* reason, size_t capacity);

// Opens the window, w x h at place (SDL's window position for both axes),
// with flags; on Wayland without a rendering context where SDL can be kept
// from making one.  nullptr when it cannot be opened, with SDL's reason.
SDL_Window* open_display_window(const char* title, int place, int w, int h, uint32_t flags);
