// full_screen.h -- desktop full screen for the window, with or without a
// window manager.  A window manager is asked for full screen in the usual
// way; on a bare X server, where no one would act on that request, the
// window itself is made to cover its display and put back afterwards.
#pragma once

#include <SDL2/SDL_video.h>

bool window_full_screen(SDL_Window* window);
void set_window_full_screen(SDL_Window* window, bool full);
