// window.cpp -- the SDL backend's window: the emulated PC's monitor in an
// SDL window, its pictures drawn into the window's pixels (surface.cpp)
// with the notice over them, its frame and place on the desktop, full
// screen, the title, the pointer, the speaker (speaker.cpp), standard
// output and the end; and the backend's record, which gathers the answers
// of clock.cpp, input.cpp and this file for the window's rules.
#include "platform/pc/sdl/window.h"

#include <SDL2/SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <vector>

#include "platform/pc/host.h"
#include "platform/pc/kit/capture.h"
#include "platform/pc/kit/icon.h"
#include "platform/pc/kit/present.h"
#include "platform/pc/kit/window_host.h"
#include "platform/pc/sdl/display.h"
#include "platform/pc/sdl/full_screen.h"
#include "platform/pc/sdl/sdl_host.h"
#include "platform/pc/kit/speaker.h"
#include "platform/pc/sdl/surface.h"
#include "platform/pc/sdl/x11.h"

void (*host_sdl_presented)(const HostSdlPresent& present) = nullptr;

namespace {

struct Sdl {
    bool video_up;
    SDL_Window* window;
};

Sdl g_sdl;
WindowPicture g_picture;

void let_go() {
    speaker_let_go();
    // The window goes with the connection to the display when the process
    // ends, and a desktop full screen changes no display mode, so nothing
    // is left to restore.  Taking SDL's video down by hand instead races
    // with its own event handling and can end the program through the X
    // library's error handler.
    if (!g_sdl.video_up) SDL_Quit();
    fflush(stdout);
    fflush(stderr);
}

// The process ends without the handlers and destructors that exit() runs:
// a sound library may still be at work in another thread (an open that
// never finished, SDL's audio thread), and ending under it must neither
// wait for it nor pull its state away.  Standard output is flushed.
[[noreturn]] void end_now(uint8_t status) {
    let_go();
    _exit(status);
}

void set_window_icon(SDL_Window* window) {
    std::vector<uint32_t> pixels(window_icon_size * window_icon_size);
    draw_icon(window_icon_size, pixels.data());
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), window_icon_size, window_icon_size, 32,
                                                           window_icon_size * 4, SDL_PIXELFORMAT_ARGB8888);
    if (icon == nullptr) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

void prepare() {
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // SDL asks the session's message bus to hold off the screen saver; where
    // there is no session bus the bus library would start one for the
    // display first, a program of its own, which takes milliseconds.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    // Display libraries that cannot use a display say why on standard error
    // in their own words; the program says it once, in one line.
    char reason[400];
    if (!start_display(reason, sizeof reason)) {
        fprintf(stderr, "%s: cannot open a window: %s\n", program_name(), reason);
        end_now(host_status_no_display);
    }
    // The picture is scaled here and only copied to the window, which X's
    // shared-memory images and Wayland's shared-memory buffers do with the
    // least work; a rendering context behind the surface would cost far
    // more, above all without a graphics card.  Other displays keep SDL's
    // own way of showing a window surface.
    if (strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

bool desktop(Rect* area) {
    SDL_Rect r;
    if (SDL_GetDisplayBounds(0, &r) != 0) return false;
    *area = {r.x, r.y, r.w, r.h};
    return true;
}

bool usable_area(Rect* area) {
    SDL_Rect r;
    int display = g_sdl.window != nullptr ? SDL_GetWindowDisplayIndex(g_sdl.window) : 0;
    if (SDL_GetDisplayUsableBounds(display, &r) != 0) return false;
    *area = {r.x, r.y, r.w, r.h};
    return true;
}

void open_window(WindowHost*, const char* title, int w, int h, bool centred, bool full_screen) {
    int place = centred ? SDL_WINDOWPOS_CENTERED : SDL_WINDOWPOS_UNDEFINED;
    g_sdl.window = open_display_window(title, place, w, h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (g_sdl.window == nullptr) {
        fprintf(stderr, "%s: cannot open a window: %s\n", title, SDL_GetError());
        end_now(host_status_no_display);
    }
    x11_watch_window(g_sdl.window, title);
    SDL_SetWindowMinimumSize(g_sdl.window, least_window_width, least_window_height);
    set_window_icon(g_sdl.window);
    if (full_screen) set_window_full_screen(g_sdl.window, true);
    // Keys are read as keys; no input method stands in between.
    SDL_StopTextInput();
    // On X and Wayland the pixels go through memory shared with the server.
    canvas_start(g_sdl.window);
    g_sdl.video_up = true;
}

// Draws what changed on the screen since it was last drawn into the
// window's pixels and sends those rectangles to the display: everything,
// bars and all, after a change of the window's size or of the picture's;
// every pixel sent again, and nothing drawn again, after the display lost
// the window's contents.
bool draw(const WindowDraw& d) {
    uint64_t begin_us = clock_now_us(), drawn_us = begin_us;
    uint64_t pixels = 0;
    Canvas canvas{};
    bool drew = false;
    // Nothing is drawn into a window that another client has destroyed.
    if (!x11_window_destroyed() && canvas_begin(g_sdl.window, &canvas)) {
        Rect sent[most_drawn];
        int count = present_screen(&g_picture, *d.screen, d.blink_phase, d.scale, canvas, d.redraw_all, d.notice,
                                   sent);
        if (d.resend_all) {
            sent[0] = {0, 0, canvas.w, canvas.h};
            count = 1;
        }
        drawn_us = clock_now_us();
        canvas_show(g_sdl.window, sent, count);
        for (int i = 0; i < count; ++i) pixels += static_cast<uint64_t>(sent[i].w) * sent[i].h;
        drew = true;
    }
    if (host_sdl_presented != nullptr)
        host_sdl_presented(
            {d.screen->mode, d.screen->version, begin_us, clock_now_us(), drawn_us, pixels, canvas.w, canvas.h});
    return drew;
}

bool frame(WindowFrame* f) {
    SDL_Window* window = g_sdl.window;
    if (window_full_screen(window)) {
        f->full_screen = true;
        return true;
    }
    // The frame's size is SDL's to know without asking the display.
    if (SDL_GetWindowBordersSize(window, &f->top, &f->left, &f->bottom, &f->right) != 0 ||
        f->top + f->left + f->bottom + f->right == 0)
        return false;
    SDL_GetWindowPosition(window, &f->inside.x, &f->inside.y);
    SDL_GetWindowSize(window, &f->inside.w, &f->inside.h);
    return true;
}

void place(Rect inside) {
    SDL_SetWindowSize(g_sdl.window, inside.w, inside.h);
    SDL_SetWindowPosition(g_sdl.window, inside.x, inside.y);
}

void set_title(const char* title) {
    SDL_SetWindowTitle(g_sdl.window, title);
}

bool toggle_full_screen() {
    bool full = !window_full_screen(g_sdl.window);
    set_window_full_screen(g_sdl.window, full);
    return full;
}

bool window_size(int* w, int* h) {
    if (g_sdl.window == nullptr || window_full_screen(g_sdl.window)) return false;
    SDL_GetWindowSize(g_sdl.window, w, h);
    return *w > 0 && *h > 0;
}

// SDL hides the pointer over its windows only.
void show_pointer(bool shown) {
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

// The display is asked where the pointer is: SDL's own idea of that place
// on X lags behind.
bool pointer_place(int* x, int* y) {
    if (!x11_pointer_place(g_sdl.window, x, y)) SDL_GetGlobalMouseState(x, y);
    return true;
}

}  // namespace

const WindowBackend sdl_window_backend = {
    .now_us = clock_now_us, .sleep = clock_sleep, .sleep_paused = clock_sleep_paused, .pump = input_pump,
    .prepare = prepare, .desktop = desktop, .usable_area = usable_area, .open = open_window, .draw = draw,
    // The sound device opens once the first picture is up, in the background.
    .first_drawn = speaker_open,
    .frame = frame, .place = place, .fit_opening = window_fit_opening, .fit_frame = window_fit_frame,
    .set_title = set_title, .toggle_full_screen = toggle_full_screen, .window_size = window_size,
    .tone = speaker_tone, .capture = capture_into_folder, .show_pointer = show_pointer, .pointer_place = pointer_place,
};

SDL_Window* window_handle() {
    return g_sdl.window;
}

const char* program_name() {
    return window_name(g_window_host);
}

void window_redraw_all() {
    window_resized(&g_window_host);
}

SDL_Window* host_sdl_window() {
    return g_sdl.window;
}

uint16_t host_sdl_sounding_divisor() {
    return speaker_divisor();
}

void host_write_output(const char* text, size_t length) {
    // The report goes to a terminal given back as it was found.
    window_leave(&g_window_host);
    fwrite(text, 1, length, stdout);
    fflush(stdout);
}

void host_exit(uint8_t status) {
    window_show_over(&g_window_host, status);
    window_leave(&g_window_host);
    end_now(status);
}
