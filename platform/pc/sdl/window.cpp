// window.cpp -- the SDL host's window: the emulated PC's monitor in an SDL
// window that opens at the first present (so a program that stops while
// loading needs no display), its presents of what changed with the host's
// notices over them, the window's own keys, the speaker (speaker.cpp),
// standard output and the end.
#include "platform/pc/sdl/window.h"

#include <SDL2/SDL.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/pc/host.h"
#include "platform/pc/kit/capture.h"
#include "platform/pc/kit/icon.h"
#include "platform/pc/kit/notice.h"
#include "platform/pc/kit/pacing.h"
#include "platform/pc/kit/present.h"
#include "platform/pc/kit/program.h"
#include "platform/pc/sdl/display.h"
#include "platform/pc/sdl/full_screen.h"
#include "platform/pc/sdl/pointer.h"
#include "platform/pc/sdl/sdl_host.h"
#include "platform/pc/sdl/speaker.h"
#include "platform/pc/sdl/surface.h"
#include "platform/pc/sdl/x11.h"

void (*host_sdl_presented)(const HostSdlPresent& present) = nullptr;

namespace {

struct Sdl {
    bool video_up;
    SDL_Window* window;
    PresentPacing pacing;
    bool redraw_all;  // the window's size changed: every pixel is drawn again
    bool resend_all;  // the display lost the window's contents: every pixel is sent again
    bool muted;
    // The tone the PC asked for, which a pause or mute holds back.
    uint16_t pc_divisor;
    uint64_t opened_us;
    bool frame_fitted;  // the window's frame is known to fit the desktop, or no longer waited for
};

// How long after the window opens its frame is waited for.
constexpr uint64_t frame_wait_us = 2000000;

Sdl g_sdl;
WindowSettings g_settings;
WindowPicture g_picture;
// What the window's keys did, drawn over the picture and never into the
// PC's screen.
Notices g_notices;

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

// Once the window manager has framed the window (its frame's size comes a
// moment after the window opens, if there is one): a frame that does not
// fit the desktop's usable area, its title bar out of reach, is made to
// fit, the window in the shape asked for, and placed in the middle.
// Whether the frame is known, or no longer waited for.
bool fit_frame_to_desktop(uint64_t at_us) {
    SDL_Window* window = g_sdl.window;
    if (at_us - g_sdl.opened_us > frame_wait_us || window_full_screen(window)) return true;
    // The frame's size is SDL's to know without asking the display; the
    // usable area is asked for only once there is a frame.
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0 || top + left + bottom + right == 0)
        return false;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window), &usable) != 0) return true;
    int x, y, w, h;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    bool inside = x - left >= usable.x && y - top >= usable.y && x + w + right <= usable.x + usable.w &&
                  y + h + bottom <= usable.y + usable.h;
    if (inside) return true;
    int room_w = usable.w - left - right, room_h = usable.h - top - bottom;
    w = g_settings.window_width;
    h = g_settings.window_height;
    fit_window_size(&w, &h, room_w, room_h, least_window_width, least_window_height);
    SDL_SetWindowSize(window, w, h);
    SDL_SetWindowPosition(window, usable.x + left + (room_w - w) / 2, usable.y + top + (room_h - h) / 2);
    return true;
}

void open_window() {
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
    // A window asked for larger than the desktop is made to fit its usable
    // area, and placed in the middle of it.  The desktop's size is known
    // without asking the display; its usable area is asked for only then.
    int w = g_settings.window_width, h = g_settings.window_height;
    SDL_Rect desktop, usable;
    bool fitted = SDL_GetDisplayBounds(0, &desktop) == 0 && (w > desktop.w || h > desktop.h) &&
                  SDL_GetDisplayUsableBounds(0, &usable) == 0 &&
                  fit_window_size(&w, &h, usable.w, usable.h, least_window_width, least_window_height);
    int place = fitted ? SDL_WINDOWPOS_CENTERED : SDL_WINDOWPOS_UNDEFINED;
    g_sdl.window = open_display_window(program_name(), place, w, h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (g_sdl.window == nullptr) {
        fprintf(stderr, "%s: cannot open a window: %s\n", program_name(), SDL_GetError());
        end_now(host_status_no_display);
    }
    g_sdl.opened_us = clock_now_us();
    x11_watch_window(g_sdl.window, program_name());
    SDL_SetWindowMinimumSize(g_sdl.window, least_window_width, least_window_height);
    set_window_icon(g_sdl.window);
    if (g_settings.fullscreen) set_window_full_screen(g_sdl.window, true);
    pointer_start(g_settings.fullscreen, clock_now_us());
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
void draw() {
    uint64_t begin_us = clock_now_us(), drawn_us = begin_us;
    uint64_t pixels = 0;
    Canvas canvas{};
    const PcScreen& screen = *g_sdl.pacing.screen;
    bool phase = cursor_phase(begin_us);

    // Nothing is drawn into a window that another client has destroyed.
    if (!x11_window_destroyed() && canvas_begin(g_sdl.window, &canvas)) {
        Rect sent[most_drawn];
        int count = present_screen(&g_picture, screen, phase, g_settings.scale, canvas, g_sdl.redraw_all,
                                   notice_text(g_notices, begin_us), sent);
        if (g_sdl.resend_all) {
            sent[0] = {0, 0, canvas.w, canvas.h};
            count = 1;
        }
        drawn_us = clock_now_us();
        canvas_show(g_sdl.window, sent, count);
        for (int i = 0; i < count; ++i) pixels += static_cast<uint64_t>(sent[i].w) * sent[i].h;
        g_sdl.redraw_all = false;
        g_sdl.resend_all = false;
    }

    uint64_t end_us = clock_now_us();
    paced_drawn(&g_sdl.pacing, phase, end_us);
    if (host_sdl_presented != nullptr)
        host_sdl_presented({screen.mode, screen.version, begin_us, end_us, drawn_us, pixels, canvas.w, canvas.h});
    // The sound device opens once the first picture is up, in the background.
    speaker_open();
}

// Whether the notice to show is not the one the window shows.
bool notice_due(uint64_t at_us) {
    return strcmp(notice_text(g_notices, at_us), g_picture.notice) != 0;
}

// The speaker sounds what the PC asks for unless muted or paused.
void sound_tone() {
    speaker_tone(g_sdl.muted || input_paused() ? 0 : g_sdl.pc_divisor);
}

}  // namespace

// --- for the rest of the host ---------------------------------------------------

const char* program_name() {
    return g_settings.title != nullptr ? g_settings.title : program_invocation_short_name;
}

bool window_up() {
    return g_sdl.video_up;
}

SDL_Window* window_handle() {
    return g_sdl.window;
}

bool window_draw_if_due(uint64_t at_us) {
    if (!g_sdl.video_up) return false;
    if (!g_sdl.frame_fitted) g_sdl.frame_fitted = fit_frame_to_desktop(at_us);
    if (!(draw_due(g_sdl.pacing, at_us) || notice_due(at_us))) return false;
    draw();
    return true;
}

void window_draw_if_busy_due(uint64_t at_us) {
    if (g_sdl.video_up && busy_draw_due(g_sdl.pacing, at_us)) draw();
}

uint64_t window_wake(uint64_t at_us, uint64_t wake_us) {
    if (!g_sdl.video_up) return wake_us;
    uint64_t wake = paced_wake(g_sdl.pacing, at_us, wake_us);
    uint64_t notice = notice_change_us(g_notices, at_us);
    return notice < wake ? notice : wake;
}

void window_redraw_all() {
    if (g_sdl.pacing.screen == nullptr) return;
    g_sdl.pacing.pending = g_sdl.redraw_all = true;
}

void window_resend_all() {
    if (g_sdl.pacing.screen == nullptr) return;
    g_sdl.pacing.pending = g_sdl.resend_all = true;
}

void window_toggle_full_screen() {
    if (g_sdl.window == nullptr) return;
    bool full = !window_full_screen(g_sdl.window);
    set_window_full_screen(g_sdl.window, full);
    pointer_full_screen(full, clock_now_us());
}

void window_capture() {
    if (g_sdl.pacing.screen == nullptr) return;
    std::string path, error;
    uint64_t at = clock_now_us();
    if (!capture_screen(*g_sdl.pacing.screen, cursor_phase(at), g_settings.capture_dir, program_name(), &path,
                        &error)) {
        fprintf(stderr, "%s: no screenshot: %s\n", program_name(), error.c_str());
        notice_say(&g_notices, "No screenshot (see the terminal)", at);
        return;
    }
    notice_say(&g_notices, ("Saved " + path.substr(path.rfind('/') + 1)).c_str(), at);
}

void window_toggle_mute() {
    g_sdl.muted = !g_sdl.muted;
    notice_say(&g_notices, g_sdl.muted ? "Sound off" : "Sound on", clock_now_us());
    sound_tone();
}

void window_show_paused(bool paused) {
    std::string title = program_name();
    SDL_SetWindowTitle(g_sdl.window, paused ? (title + " (paused)").c_str() : title.c_str());
    notice_paused(&g_notices, paused);
    sound_tone();
}

// --- host.h and window.h --------------------------------------------------------

void host_present(const PcScreen& screen) {
    pace_present(&g_sdl.pacing, screen);
    if (!g_sdl.video_up) {
        open_window();
        draw();
    }
}

SDL_Window* host_sdl_window() {
    return g_sdl.window;
}

void host_tone(uint16_t divisor) {
    g_sdl.pc_divisor = divisor;
    sound_tone();
}

uint16_t host_sdl_sounding_divisor() {
    return speaker_divisor();
}

void host_configure_window(const WindowSettings& settings) {
    g_settings = settings;
    g_sdl.muted = settings.muted;
}

void host_write_output(const char* text, size_t length) {
    fwrite(text, 1, length, stdout);
    fflush(stdout);
}

void host_exit(uint8_t status) {
    end_now(status);
}
