// wayland_absent.cpp -- wayland.h's answers in a build without the Wayland
// client library: a window on Wayland is SDL's own, with SDL's surface.
#include "platform/pc/sdl/wayland.h"

uint32_t wayland_keep_context_out() {
    return 0;
}

void wayland_keep_context_out_failed() {}

bool wayland_display_lacks_seat() {
    return false;
}

bool wayland_start(SDL_Window*) {
    return false;
}

bool wayland_started() {
    return false;
}

bool wayland_begin(SDL_Window*, Canvas*) {
    return false;
}

void wayland_show(const Rect*, int) {}

bool wayland_input_waiting() {
    return false;
}

void wayland_wait(uint64_t) {}

void wayland_shown_size(int* w, int* h, int* scale_120) {
    *w = *h = 0;
    *scale_120 = 120;
}
