// web_host.cpp -- the page's backend of the window's rules (window_host.h):
// the emulated PC's monitor on the page's canvas, with the notice over
// it, its keyboard from the page's keydown events, its speaker as a
// WebAudio square wave, and sleeps that give the browser back its thread
// (Asyncify) until their time or a key.
//
// The page's own script (page.js) does what only a page can do; it reaches
// this file through web_host.js and the exported web_key_down.  The page
// keeps the sound off and on itself (its button does it too), and shows
// the pause in its title, its button and its status line.
#include <emscripten.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "platform/common/timer_chip.h"
#include "platform/pc/host.h"
#include "platform/pc/kit/notice.h"
#include "platform/pc/kit/png_write.h"
#include "platform/pc/kit/window_host.h"
#include "platform/pc/web/dom_keys.h"
#include "platform/pc/web/web_host.h"
#include "platform/pc/web/web_picture.h"

// What web_host.js gives this host of the page.
extern "C" {
// Puts a picture of width x height RGBA bytes on the canvas; text is the
// text screen's characters (write_web_text), or "" in graphics.
void web_show(const uint8_t* rgba, int width, int height, int mode, const char* text);
// Gives the browser its thread until deadline_ms on the page's clock (its
// timers keep it to about half a millisecond), or until a key comes when
// until_input.
void web_sleep(double deadline_ms, int until_input);
// The length of each timed wait the PC asks for, for the page's record.
void web_wait_begins(double ms);
// The speaker: a square wave of hz, the timer chip's divisor (0 silences
// it) for the page's record.
void web_tone(int divisor, double hz);
// The program's standard output.
void web_output(const char* text, size_t length);
// The program has ended with status; the page shows it.
void web_end(int status);
void web_fullscreen();
// The pause has begun (1) or ended (0).
void web_paused(int paused);
// Sound off, or on again; whether it is off now.
int web_toggle_mute();
// The keys (F1) shown or put away: 1 when the page shows them itself.
int web_show_keys(int shown);
// A screenshot: the bytes of a PNG file, as the window saves it; the
// number the page gave its file.
int web_screenshot(const uint8_t* png, size_t length);
}

namespace {

// A show without pauses never waits: it lets the browser have its thread
// this often all the same, to take keys and show the frames.
constexpr uint64_t longest_busy_us = 8000;

uint64_t g_last_yield_us;
// The picture as RGBA bytes, kept in words for the notice drawn over it.
uint32_t g_rgba[web_picture_bytes / 4];
char g_text[web_text_bytes];

uint64_t page_now_us() {
    return static_cast<uint64_t>(emscripten_get_now() * 1000.0);
}

void sleep_until(uint64_t wake_us, bool until_input) {
    web_sleep(wake_us == host_forever ? __builtin_inf() : static_cast<double>(wake_us) / 1000.0, until_input ? 1 : 0);
    g_last_yield_us = page_now_us();
}

// The page's timers wake within half a millisecond of the deadline, either
// side: a wake for the deadline is its end.
bool page_sleep(const WaitStep& step) {
    sleep_until(step.wake_us, step.until_input);
    return step.wake_us == step.deadline_us;
}

// The page wakes a paused program with each key and when the pause ends.
void page_sleep_paused(uint64_t wake_us) {
    sleep_until(wake_us, true);
}

// The page's events come through web_key_down and its buttons.
void page_pump(WindowHost*, uint64_t) {}

void page_busy(uint64_t at_us) {
    if (at_us - g_last_yield_us >= longest_busy_us) sleep_until(at_us, false);
}

// The canvas is always there.
void page_open(WindowHost*, const char*, int, int, bool, bool) {}

bool page_draw(const WindowDraw& d) {
    const PcScreen& screen = *d.screen;
    uint8_t* rgba = reinterpret_cast<uint8_t*>(g_rgba);
    WebPicture picture = draw_web_picture(screen, d.blink_phase, rgba);
    // The page scales the picture as a whole: the notice goes into it at
    // its own size.  Its colours are the same in RGBA bytes.
    ViewLayout whole{0, 0, picture.width, picture.height, picture.width, picture.height};
    draw_notice(d.notice, notice_rect(d.notice, whole, 120), notice_dot(whole, 120), g_rgba, picture.width);
    g_text[0] = '\0';
    if (screen.mode != graphics_mode) write_web_text(screen, g_text);
    web_show(rgba, picture.width, picture.height, screen.mode, g_text);
    return true;
}

bool page_toggle_full_screen() {
    web_fullscreen();
    return false;
}

void page_tone(uint16_t divisor) {
    web_tone(divisor, divisor != 0 ? static_cast<double>(pit_hz) / divisor : 0.0);
}

bool page_toggle_mute() {
    return web_toggle_mute() != 0;
}

void page_paused(bool paused) {
    web_paused(paused ? 1 : 0);
}

bool page_show_keys(bool shown) {
    return web_show_keys(shown ? 1 : 0) != 0;
}

// The page saves the file and numbers it as the window numbers its own.
void page_capture(const PcScreen& screen, bool blink_phase, const WindowSettings& settings,
                  char said[most_notice_characters + 1]) {
    uint8_t* png = static_cast<uint8_t*>(malloc(screen_png_room));
    size_t length = png != nullptr ? screen_png(screen, blink_phase, png) : 0;
    if (length > 0) {
        int number = web_screenshot(png, length);
        snprintf(said, most_notice_characters + 1, "Saved %s_%04d.png",
                 settings.title != nullptr ? settings.title : "anim", number);
    }
    free(png);
}

// Where the page puts a keydown event's code and key names, each a string
// of up to key_name_bytes - 1 bytes (page.js knows the size), before it
// calls web_key_down.
constexpr int key_name_bytes = 32;
char g_key_names[2][key_name_bytes];

}  // namespace

constexpr WindowBackend web_window_backend = {
    .now_us = page_now_us, .sleep = page_sleep, .sleep_paused = page_sleep_paused, .pump = page_pump,
    .busy = page_busy, .wait_begins = web_wait_begins,
    // The page has no desktop to fit, no title of the window's (the page
    // shows the pause in its own) and no pointer to hide.
    .open = page_open, .draw = page_draw, .toggle_full_screen = page_toggle_full_screen,
    .show_keys = page_show_keys, .tone = page_tone,
    .toggle_mute = page_toggle_mute, .paused = page_paused, .capture = page_capture,
};

extern "C" EMSCRIPTEN_KEEPALIVE char* web_key_names() {
    return &g_key_names[0][0];
}

// A keydown event of the page, its names in web_key_names, repeat when the
// key is held: 0 when the PC has no such key and the browser keeps it, 1
// when the page has taken it, 2 when it was one of the window's own keys,
// which the browser never gets (Ctrl+F5 would reload the page).
extern "C" EMSCRIPTEN_KEEPALIVE int web_key_down(int shift, int ctrl, int alt, int caps_lock, int num_lock,
                                                 int repeat) {
    g_key_names[0][key_name_bytes - 1] = '\0';
    g_key_names[1][key_name_bytes - 1] = '\0';
    uint8_t modifiers = modifiers_from_dom(shift != 0, ctrl != 0, alt != 0, caps_lock != 0, num_lock != 0);
    BiosKey bios = translate_dom_key(g_key_names[0], g_key_names[1], modifiers);
    window_key(&g_window_host, bios, repeat != 0);
    // For None, Type, Break, ToggleFullscreen, Capture, TogglePause,
    // ToggleMute and ShowKeys, in that order.
    constexpr uint8_t taken[] = {0, 1, 1, 1, 2, 2, 2, 2};
    static_assert(static_cast<int>(KeyAction::ShowKeys) == 7, "one answer for each KeyAction");
    return taken[static_cast<uint8_t>(bios.action)];
}

// A pad as the page's Gamepad API gives it, at each of the browser's frames:
// the buttons of its standard mapping pressed, bit i for button i, and its
// left stick; whether it pressed anything, so that a program waiting for a
// key goes on.
extern "C" EMSCRIPTEN_KEEPALIVE int web_pad(int slot, int pressed, int x, int y) {
    // A, B, X, Y, the shoulders, the triggers, Back, Start, the sticks'
    // presses, the d-pad's up, down, left and right, the guide.
    constexpr uint16_t pad_of[] = {PadA,     PadB,     PadX,    PadY,     PadOther, PadOther,
                                   PadOther, PadOther, PadBack, PadStart, PadOther, PadOther,
                                   PadUp,    PadDown,  PadLeft, PadRight, PadOther};
    PadState state{0, static_cast<int16_t>(x), static_cast<int16_t>(y)};
    for (int i = 0; i < 17; ++i)
        if ((pressed >> i & 1) != 0) state.buttons |= pad_of[i];
    return window_pad(&g_window_host, slot, state, page_now_us());
}

// The page's pause button: as Alt+P.
extern "C" EMSCRIPTEN_KEEPALIVE void web_toggle_pause() {
    window_toggle_pause(&g_window_host);
}

// The page's screenshot button: as Ctrl+F5.
extern "C" EMSCRIPTEN_KEEPALIVE void web_capture() {
    window_capture(&g_window_host);
}

// How many times the PC has presented its screen: with no pause between
// frames, only some of them are drawn, and this counts them all.
extern "C" EMSCRIPTEN_KEEPALIVE uint32_t web_present_count() {
    return g_window_host.presents;
}

void host_start() {
    g_last_yield_us = page_now_us();
}

// host.h's, over the page's window, its record given as a constant: the
// sleeps are then direct calls, as Asyncify must see them to give the
// browser its thread back from under them.
uint64_t host_now_us() {
    return window_now_us(g_window_host);
}

void host_wait(uint64_t deadline_us, bool until_input) {
    window_wait(&g_window_host, web_window_backend, deadline_us, until_input);
}

bool host_take_input(HostInput* input) {
    return window_take_input(&g_window_host, web_window_backend, input);
}

void host_tone(uint16_t divisor) {
    window_tone(&g_window_host, divisor);
}

void host_present(const PcScreen& screen) {
    window_present(&g_window_host, screen);
}

void host_write_output(const char* text, size_t length) {
    web_output(text, length);
}

void host_exit(uint8_t status) {
    // The last screen stays on the page: a break's ^C, the cleared text.
    if (g_window_host.pacing.pending) window_draw_now(&g_window_host);
    web_tone(0, 0.0);
    web_end(status);
    emscripten_force_exit(status);
    __builtin_unreachable();
}
