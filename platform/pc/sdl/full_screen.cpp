// full_screen.cpp -- full screen and back, with or without a window
// manager.
#include "platform/pc/sdl/full_screen.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// Full screen made by hand on a bare X server, and the window's place
// before it.
bool g_by_hand = false;
SDL_Rect g_windowed;

int ignore_x_error(Display*, XErrorEvent*) {
    return 0;
}

// The window that a property of window names, or None.
Window window_property(Display* display, Window window, Atom property) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    Window named = None;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1)
        named = *reinterpret_cast<Window*>(data);
    if (data != nullptr) XFree(data);
    return named;
}

// Whether an X window manager runs: the root names a window that names
// itself, as the desktop conventions have it.  Displays other than X
// always have someone to make a window full screen.
bool window_manager_present(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    Display* display = info.info.x11.display;
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0) return true;
    // The named window may be gone with a window manager that has ended.
    XSync(display, False);
    int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(ignore_x_error);
    Window named = window_property(display, attributes.root, check);
    bool present = named != None && window_property(display, named, check) == named;
    XSync(display, False);
    XSetErrorHandler(previous);
    return present;
}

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
    if (window_manager_present(window)) {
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
