// window_pad.cpp -- the pads a window's backend reads, as the window's keys:
// each pad's presses (gamepad.h) go where the keyboard's go.
#include "platform/pc/kit/window_host.h"

int window_pad(WindowHost* host, int slot, const PadState& state, uint64_t at_us) {
    if (slot < 0 || slot >= window_most_pads) return 0;
    // The PC starts on its text screen, before anything is presented.
    const PcScreen* screen = host->pacing.screen;
    bool text_screen = screen == nullptr || screen->mode != graphics_mode;
    PadPress presses[pad_most_presses];
    int count = pad_presses(&host->pads[slot], state, at_us, text_screen, presses);
    for (int i = 0; i < count; ++i) window_key(host, presses[i].key, presses[i].repeat);
    return count;
}

void window_pad_gone(WindowHost* host, int slot) {
    if (slot >= 0 && slot < window_most_pads) host->pads[slot] = {};
}
