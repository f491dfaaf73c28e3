// input.cpp -- the SDL host's input: the window's events into the queue of
// presses that the PC takes (keys through the shared key table, Ctrl+Break)
// with the window's close beside it, the window's own keys (full screen, a
// screenshot, pause, mute), the pointer's moves, and the pause, during
// which the PC waits here.
#include <SDL2/SDL.h>
#include <stdint.h>

#include "platform/pc/host.h"
#include "platform/pc/kit/input_queue.h"
#include "platform/pc/kit/keys.h"
#include "platform/pc/sdl/pointer.h"
#include "platform/pc/sdl/sdl_host.h"
#include "platform/pc/sdl/sdl_keys.h"
#include "platform/pc/sdl/speaker.h"
#include "platform/pc/sdl/surface.h"
#include "platform/pc/sdl/window.h"
#include "platform/pc/sdl/x11.h"

namespace {

// SDL's event loop runs at least this often, for what it does by itself.
constexpr uint64_t quiet_pump_interval_us = 50000;
// While paused the window's events are waited for this long at most.
constexpr int paused_wait_ms = 100;

constexpr HostInput ctrl_break = {HostInputKind::CtrlBreak, 0, 0};

struct Input {
    InputQueue queue;
    uint64_t last_pump_us;  // when SDL's event loop last ran
    bool destroyed;  // by another client, and taken as a close
    // Paused by the user: the PC's clock stands still and its keyboard
    // rests.
    bool paused;
};
Input g_input;

void set_paused(bool paused) {
    if (paused == g_input.paused || window_handle() == nullptr) return;
    g_input.paused = paused;
    window_show_paused(paused);
}

void queue(HostInput input) {
    // Ctrl+Break is answered at once, paused or not.
    set_paused(false);
    input_queue_push(&g_input.queue, input);
}

void window_closed() {
    // The close button is answered at once, paused or not.
    set_paused(false);
    input_queue_close(&g_input.queue);
}

// While paused the PC waits here, at whatever host call it made, and its
// clock stands still; the window keeps answering and redrawing.
void hold_while_paused() {
    if (!g_input.paused) return;
    uint64_t since = clock_now_us();
    while (g_input.paused) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, paused_wait_ms) != 0) {
            host_sdl_handle_event(event);
            while (SDL_PollEvent(&event) != 0) host_sdl_handle_event(event);
        }
        window_draw_if_due(clock_now_us());
        speaker_rest_if_silent();
        pointer_rest(clock_now_us());
    }
    clock_stood_still(clock_now_us() - since);
}

}  // namespace

void input_gather() {
    if (!window_up()) return;
    // SDL's event loop costs a few system calls each time; on a display that
    // shares the pixels it runs only when the server has sent something, or
    // now and then.
    uint64_t at = clock_now_us();
    bool quiet = canvas_shared() && at - g_input.last_pump_us < quiet_pump_interval_us &&
                 !canvas_input_waiting() && !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    if (!quiet) {
        // One pump, then what it brought, without a pump for each event.
        g_input.last_pump_us = at;
        SDL_PumpEvents();
        SDL_Event event;
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
            host_sdl_handle_event(event);
    }
    // A window that another client destroys is closed as its close button
    // closes it; nothing is drawn into it any more.
    if (x11_window_destroyed() && !g_input.destroyed) {
        g_input.destroyed = true;
        window_closed();
    }
    speaker_rest_if_silent();
    pointer_rest(at);
    hold_while_paused();
}

bool input_waiting() {
    return input_queue_waiting(g_input.queue);
}

bool input_paused() {
    return g_input.paused;
}

void host_sdl_handle_event(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN: {
            BiosKey key = translate_sdl_key(event.key.keysym.sym, event.key.keysym.mod);
            switch (key.action) {
                // The PC's keyboard rests while it is paused.
                case KeyAction::Type:
                    if (!g_input.paused) queue({HostInputKind::Key, key.character, key.scan});
                    break;
                case KeyAction::Break: queue(ctrl_break); break;
                case KeyAction::ToggleFullscreen: window_toggle_full_screen(); break;
                case KeyAction::Capture: window_capture(); break;
                case KeyAction::TogglePause:
                    if (event.key.repeat == 0) set_paused(!g_input.paused);
                    break;
                case KeyAction::ToggleMute:
                    if (event.key.repeat == 0) window_toggle_mute();
                    break;
                case KeyAction::None: break;
            }
            break;
        }
        case SDL_MOUSEMOTION: pointer_moved(clock_now_us()); break;
        case SDL_QUIT: window_closed(); break;
        case SDL_SYSWMEVENT: x11_note_event(event); break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                window_closed();
            else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                window_redraw_all();
            else if (event.window.event == SDL_WINDOWEVENT_EXPOSED)
                window_resend_all();
            break;
        default: break;
    }
}

bool host_take_input(HostInput* input) {
    if (!input_waiting()) {
        input_gather();
        // Frames without a pause reach the window at a monitor's pace.
        window_draw_if_busy_due(clock_now_us());
    }
    return input_queue_pop(&g_input.queue, input);
}
