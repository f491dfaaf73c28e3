// input.cpp -- the SDL backend's events: keys through the shared key table
// and the window's close, resizes and repaints, the pointer's moves, all
// handed to the window's rules; SDL's game controllers, opened as they come
// and read at each pump; and a window that another client destroys, taken
// as closed.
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
    bool pads_started;      // SDL's game controllers, whose first events bring the pads plugged in
    SDL_GameController* pads[window_most_pads];
    PadState pad_states[window_most_pads];
};
Input g_input;

// A pad is followed through its events, so that a button tapped between
// two pumps is still a push.
int pad_slot(SDL_JoystickID id) {
    for (int slot = 0; slot < window_most_pads; ++slot) {
        SDL_GameController* pad = g_input.pads[slot];
        if (pad != nullptr && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id) return slot;
    }
    return -1;
}

void pad_added(int device) {
    for (int slot = 0; slot < window_most_pads; ++slot) {
        if (g_input.pads[slot] != nullptr) continue;
        g_input.pads[slot] = SDL_GameControllerOpen(device);
        g_input.pad_states[slot] = {};
        return;
    }
}

void pad_removed(WindowHost* host, SDL_JoystickID id) {
    int slot = pad_slot(id);
    if (slot < 0) return;
    SDL_GameControllerClose(g_input.pads[slot]);
    g_input.pads[slot] = nullptr;
    window_pad_gone(host, slot);
}

uint16_t pad_button(uint8_t button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadRight;
        case SDL_CONTROLLER_BUTTON_A: return PadA;
        case SDL_CONTROLLER_BUTTON_B: return PadB;
        case SDL_CONTROLLER_BUTTON_X: return PadX;
        case SDL_CONTROLLER_BUTTON_Y: return PadY;
        case SDL_CONTROLLER_BUTTON_BACK: return PadBack;
        case SDL_CONTROLLER_BUTTON_START: return PadStart;
        default: return PadOther;
    }
}

void pad_button_event(WindowHost* host, const SDL_ControllerButtonEvent& event) {
    int slot = pad_slot(event.which);
    if (slot < 0) return;
    PadState& state = g_input.pad_states[slot];
    uint16_t bit = pad_button(event.button);
    state.buttons = static_cast<uint16_t>(event.state == SDL_PRESSED ? state.buttons | bit : state.buttons & ~bit);
    window_pad(host, slot, state, clock_now_us());
}

void pad_axis_event(WindowHost* host, const SDL_ControllerAxisEvent& event) {
    int slot = pad_slot(event.which);
    if (slot < 0) return;
    PadState& state = g_input.pad_states[slot];
    if (event.axis == SDL_CONTROLLER_AXIS_LEFTX)
        state.stick_x = event.value;
    else if (event.axis == SDL_CONTROLLER_AXIS_LEFTY)
        state.stick_y = event.value;
    else
        return;
    window_pad(host, slot, state, clock_now_us());
}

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
        case SDL_CONTROLLERDEVICEADDED: pad_added(event.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: pad_removed(host, event.cdevice.which); break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: pad_button_event(host, event.cbutton); break;
        case SDL_CONTROLLERAXISMOTION: pad_axis_event(host, event.caxis); break;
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
        // SDL's game controllers start with the first pump, after the
        // window is up: a pad plugged in already comes as one added.
        // A machine without them has no pads, and nothing to say of it.
        if (!g_input.pads_started) {
            g_input.pads_started = true;
            SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
        }
        // One pump, then what it brought, without a pump for each event.
        g_input.last_pump_us = at_us;
        SDL_PumpEvents();
        SDL_Event event;
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) handle(host, event);
        // The repeats of the directions held.
        for (int slot = 0; slot < window_most_pads; ++slot)
            if (g_input.pads[slot] != nullptr) window_pad(host, slot, g_input.pad_states[slot], at_us);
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
