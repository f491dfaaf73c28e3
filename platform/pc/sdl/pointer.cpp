// pointer.cpp -- the mouse pointer hidden over the window while it rests.
// SDL hides it over its windows only.  A window that moves or grows under
// a pointer that stays where it is (going to full screen, for one) brings
// motion events too, so a hidden pointer comes back only when its place on
// the screen has changed; the display is asked where it is (SDL's own idea
// of that place on X lags behind).
#include "platform/pc/sdl/pointer.h"

#include <SDL2/SDL.h>

#include "platform/pc/kit/test_settings.h"
#include "platform/pc/sdl/sdl_host.h"
#include "platform/pc/sdl/x11.h"

namespace {

struct Pointer {
    bool hidden;
    uint64_t moved_us;  // when it last moved, or the window last changed
    int x, y;           // where on the screen it was
};
Pointer g_pointer;

void show(bool shown) {
    if (shown != g_pointer.hidden) return;
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
    g_pointer.hidden = !shown;
}

void place(int* x, int* y) {
    if (!x11_pointer_place(window_handle(), x, y)) SDL_GetGlobalMouseState(x, y);
}

void note_place() {
    place(&g_pointer.x, &g_pointer.y);
}

}  // namespace

void pointer_start(bool full_screen, uint64_t at_us) {
    g_pointer.moved_us = at_us;
    note_place();
    if (full_screen) show(false);
}

void pointer_full_screen(bool full_screen, uint64_t at_us) {
    g_pointer.moved_us = at_us;
    note_place();
    show(!full_screen);
}

void pointer_moved(uint64_t at_us) {
    // A shown pointer only waits longer, which a false move costs nothing.
    if (g_pointer.hidden) {
        int x, y;
        place(&x, &y);
        if (x == g_pointer.x && y == g_pointer.y) return;
        show(true);
    }
    g_pointer.moved_us = at_us;
}

void pointer_rest(uint64_t at_us) {
    // at_us may be from before the last move was seen.
    static const uint64_t rest_us = test_setting_us("ANIM_TEST_POINTER_REST_MS", pointer_rest_us);
    if (g_pointer.hidden || at_us < g_pointer.moved_us + rest_us) return;
    note_place();
    show(false);
}
