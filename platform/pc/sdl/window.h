// window.h -- the SDL backend of the window's rules (window_host.h), for
// the programs' main, and what it offers beyond host.h for the benchmark
// and the tests that drive it directly.
#pragma once

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_video.h>
#include <stdint.h>

// The window on X or Wayland through SDL, for the window's rules
// (window_host.h, which X's own headers keep out of here).
struct WindowBackend;
extern const WindowBackend sdl_window_backend;

// Exit statuses of the ways the host itself ends a program.
constexpr uint8_t host_status_no_display = 1;       // no window could be opened
constexpr uint8_t host_status_interrupted = 255;   // SIGINT (Ctrl+C), as Ctrl-Break
constexpr uint8_t host_status_terminated = 143;    // SIGTERM, as a shell reports it

// One host event as the host handles it: keys and Ctrl+Break into the
// input that the PC takes, the window's close button, Alt+Enter, repaints;
// for g_window_host.
void host_sdl_handle_event(const SDL_Event& event);

// The divisor the speaker sounds now, 0 when silent: what the PC asked
// for, unless sound is off (Ctrl+F8, --mute) or the show is paused.
uint16_t host_sdl_sounding_divisor();

// One picture as it reached the window.
struct HostSdlPresent {
    uint8_t mode;                  // the mode shown
    uint32_t version;              // the screen's version shown
    uint64_t begin_us, end_us;     // the monotonic clock when drawing began and when the window had it
    uint64_t drawn_us;             // and when the pixels were drawn, before they were sent
    uint64_t pixels;               // window pixels drawn and sent to the display
    int window_w, window_h;        // the window's size in pixels
};
// Called, when set, each time a picture has actually reached the window.
extern void (*host_sdl_presented)(const HostSdlPresent& present);

// The window, once the first present has opened it (else nullptr).
SDL_Window* host_sdl_window();
