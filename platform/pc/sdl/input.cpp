// input.cpp -- the SDL backend's events: keys through the shared key table
// and the window's close, resizes and repaints, the pointer's moves, all
// handed to the window's rules; and a window that another client destroys,
// taken as closed.
#include <SDL2/SDL.h>
#include <stdint.h>

#include "platform/pc/kit/window_host.h"
#include "platform/pc/sdl/sdl_host.h"
#include "platform/pc/sdl/sdl_keys.h"
#include "platform/pc/kit/speaker.h"
#include "platform/pc/sdl/surface.h"
#include "platform/pc/sdl/window.h"
#include "platform/pc/sdl/x11.h"

namespace {

// SDL's event loop runs at least this often, for what it does by itself.
constexpr uint64_t quiet_pump_interval_us = 50000;

struct Input {
    uint64_t last_pump_us;  // when SDL's event loop last ran
    bool destroyed;         // by another client, and taken as a close
};
Input g_input;

void handle(WindowHost* host, const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
            window_key(host, translate_sdl_key(event.key.keysym.sym, event.key.keysym.mod), event.key.repeat != 0);
            break;
        case SDL_MOUSEMOTION: window_pointer_moved(host, clock_now_us()); break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT) {
                int w = 0, h = 0;
                SDL_GetWindowSize(window_handle(), &w, &h);
                window_clicked(host, event.button.x, event.button.y, w, h);
            }
            break;
        case SDL_QUIT: window_closed(host); break;
        case SDL_DROPFILE:
            window_dropped(host, event.drop.file);
            SDL_free(event.drop.file);
            break;
        case SDL_DROPCOMPLETE: window_drop_done(host); break;
        case SDL_SYSWMEVENT: x11_note_event(event); break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                window_closed(host);
            else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                window_resized(host);
            else if (event.window.event == SDL_WINDOWEVENT_EXPOSED)
                window_exposed(host);
            break;
        default: break;
    }
}

}  // namespace

void input_pump(WindowHost* host, uint64_t at_us) {
    // SDL's event loop costs a few system calls each time; on a display that
    // shares the pixels it runs only when the server has sent something, or
    // now and then.
    bool quiet = canvas_shared() && at_us - g_input.last_pump_us < quiet_pump_interval_us &&
                 !canvas_input_waiting() && !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    if (!quiet) {
        // One pump, then what it brought, without a pump for each event.
        g_input.last_pump_us = at_us;
        SDL_PumpEvents();
        SDL_Event event;
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) handle(host, event);
    }
    // A window that another client destroys is closed as its close button
    // closes it; nothing is drawn into it any more.
    if (x11_window_destroyed() && !g_input.destroyed) {
        g_input.destroyed = true;
        window_closed(host);
    }
    speaker_rest_if_silent();
}

void host_sdl_handle_event(const SDL_Event& event) {
    handle(&g_window_host, event);
}
