// window.h -- what the SDL window backend offers beyond host.h, for the
// benchmark and the tests that drive it directly.
#pragma once

#include <SDL2/SDL_events.h>
#include <stdint.h>

// Exit statuses of the ways the host itself ends a program.
constexpr uint8_t host_status_no_display = 1;       // no window could be opened
constexpr uint8_t host_status_second_close = 255;  // the window closed twice
constexpr uint8_t host_status_interrupted = 255;   // SIGINT (Ctrl+C), as Ctrl-Break
constexpr uint8_t host_status_terminated = 143;    // SIGTERM, as a shell reports it

// One host event as the backend handles it: keys and Ctrl+Break into the
// input that the PC takes, the window's close button, Alt+Enter, repaints.
void host_sdl_handle_event(const SDL_Event& event);

// Called, when set, each time a picture has actually reached the window,
// with the mode shown and host_now_us() at that moment.
extern void (*host_sdl_presented)(uint8_t mode, uint64_t at_us);
