// full_screen.cpp -- full screen and back, with or without a window
// manager.
#include "platform/pc/sdl/full_screen.h"

#include "platform/pc/sdl/x11.h"

namespace {

// Full screen made by hand on a bare X server, and the window's place
// before it.
bool g_by_hand = false;
SDL_Rect g_windowed;

}  // namespace

bool window_full_screen(SDL_Window* window) {
    return g_by_hand || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void set_window_full_screen(SDL_Window* window, bool full) {
    if (full == window_full_screen(window)) return;
    if (!full) {
        if (!g_by_hand) {
            SDL_SetWindowFullscreen(window, 0);
            return;
        }
        g_by_hand = false;
        SDL_SetWindowBordered(window, SDL_TRUE);
        SDL_SetWindowSize(window, g_windowed.w, g_windowed.h);
        SDL_SetWindowPosition(window, g_windowed.x, g_windowed.y);
        return;
    }
    if (x11_window_manager_present(window)) {
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &bounds) != 0) return;
    SDL_GetWindowPosition(window, &g_windowed.x, &g_windowed.y);
    SDL_GetWindowSize(window, &g_windowed.w, &g_windowed.h);
    g_by_hand = true;
    SDL_SetWindowBordered(window, SDL_FALSE);
    SDL_SetWindowPosition(window, bounds.x, bounds.y);
    SDL_SetWindowSize(window, bounds.w, bounds.h);
    SDL_RaiseWindow(window);
}
