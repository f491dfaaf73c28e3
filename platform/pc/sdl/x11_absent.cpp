// x11_absent.cpp -- x11.h's answers in a build without the X library: no
// window is ever on X as far as this program can tell, and SDL's own way
// of showing a window's surface serves wherever it opens.
#include "platform/pc/sdl/x11.h"

void x11_read_keys_as_keys() {}
void x11_undo_keys_as_keys() {}
void x11_watch_window(SDL_Window*, const char*) {}
void x11_note_event(const SDL_Event&) {}

bool x11_window_destroyed() {
    return false;
}

bool x11_window_manager_present(SDL_Window*) {
    return true;
}

bool x11_pointer_place(SDL_Window*, int*, int*) {
    return false;
}

bool x11_local_refusal(const char*, char*, size_t) {
    return false;
}

bool x_shared_start(SDL_Window*) {
    return false;
}

bool x_shared_started() {
    return false;
}

bool x_shared_begin(int, int, Canvas*) {
    return false;
}

void x_shared_show(const Rect*, int) {}

bool x_shared_input_waiting() {
    return false;
}

void x_shared_wait(uint64_t) {}
