// web_host.cpp -- the host of the browser version: the emulated PC's monitor
// on the page's canvas, its keyboard from the page's keydown events, its
// speaker as a WebAudio square wave, and waits that give the browser back
// its thread (Asyncify) until the deadline or a key; and the window's own
// keys: the pause (the PC's clock stands still), the sound, a screenshot.
//
// The page's own script (page.js) does what only a page can do; it reaches
// this file through web_host.js and the exported web_key_down.  As in the
// window, presents are only marked here and drawn at the start of the
// following wait, so drawing never lengthens a frame.
#include <emscripten.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include "platform/common/timer_chip.h"
#include "platform/pc/host.h"
#include "platform/pc/kit/input_queue.h"
#include "platform/pc/kit/pacing.h"
#include "platform/pc/kit/png_write.h"
#include "platform/pc/web/dom_keys.h"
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
// Sound off, or on again.
void web_toggle_mute();
// A screenshot: the bytes of a PNG file, as the window saves it.
void web_screenshot(const uint8_t* png, size_t length);
}

namespace {

// A show without pauses never waits: it lets the browser have its thread
// this often all the same, to take keys and show the frames.
constexpr uint64_t longest_busy_us = 8000;

struct Web {
    PresentPacing pacing;
    uint64_t last_yield_us;
    uint32_t presents;  // host_present calls: one for each frame of a show
    InputQueue input;
    // Paused by the user: the PC waits in hold_while_paused, its keyboard
    // rests, and its clock leaves out the time paused.
    bool paused;
    uint64_t paused_us;
};

Web g_web;
uint8_t g_rgba[web_picture_bytes];
char g_text[web_text_bytes];

// The PC's clock: the page's, less the time paused.
uint64_t now_us() {
    return static_cast<uint64_t>(emscripten_get_now() * 1000.0) - g_web.paused_us;
}

void draw() {
    const PcScreen& screen = *g_web.pacing.screen;
    uint64_t at = now_us();
    bool phase = cursor_phase(at);
    WebPicture picture = draw_web_picture(screen, phase, g_rgba);
    g_text[0] = '\0';
    if (screen.mode != graphics_mode) write_web_text(screen, g_text);
    web_show(g_rgba, picture.width, picture.height, screen.mode, g_text);
    paced_drawn(&g_web.pacing, phase, at);
}

// wake_us on the PC's clock; the page's is ahead of it by the time paused.
void sleep_until(uint64_t wake_us, bool until_input) {
    web_sleep(static_cast<double>(wake_us + g_web.paused_us) / 1000.0, until_input ? 1 : 0);
    g_web.last_yield_us = now_us();
}

void set_paused(bool paused) {
    if (paused == g_web.paused) return;
    g_web.paused = paused;
    web_paused(paused ? 1 : 0);
}

// While paused the PC waits here, at whichever host call it made; the page
// wakes it with each key and when the pause ends.
void hold_while_paused() {
    if (!g_web.paused) return;
    double since_ms = emscripten_get_now();
    while (g_web.paused) web_sleep(__builtin_inf(), 1);
    g_web.paused_us += static_cast<uint64_t>((emscripten_get_now() - since_ms) * 1000.0);
    g_web.last_yield_us = now_us();
}

void capture() {
    if (g_web.pacing.screen == nullptr) return;
    uint8_t* png = static_cast<uint8_t*>(malloc(screen_png_room));
    size_t length = png != nullptr ? screen_png(*g_web.pacing.screen, cursor_phase(now_us()), png) : 0;
    if (length > 0) web_screenshot(png, length);
    free(png);
}

// Where the page puts a keydown event's code and key names, each a string
// of up to key_name_bytes - 1 bytes (page.js knows the size), before it
// calls web_key_down.
constexpr int key_name_bytes = 32;
char g_key_names[2][key_name_bytes];

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE char* web_key_names() {
    return &g_key_names[0][0];
}

// A keydown event of the page, its names in web_key_names: 0 when the PC
// has no such key and the browser keeps it, 1 when the page has taken it,
// 2 when it was one of the window's own keys, which the browser never gets
// (Ctrl+F5 would reload the page).
extern "C" EMSCRIPTEN_KEEPALIVE int web_key_down(int shift, int ctrl, int alt, int caps_lock, int num_lock) {
    g_key_names[0][key_name_bytes - 1] = '\0';
    g_key_names[1][key_name_bytes - 1] = '\0';
    uint8_t modifiers = modifiers_from_dom(shift != 0, ctrl != 0, alt != 0, caps_lock != 0, num_lock != 0);
    BiosKey bios = translate_dom_key(g_key_names[0], g_key_names[1], modifiers);
    switch (bios.action) {
        // The PC's keyboard rests while it is paused.
        case KeyAction::Type:
            if (!g_web.paused) input_queue_push(&g_web.input, {HostInputKind::Key, bios.character, bios.scan});
            return 1;
        // Ctrl+Break is answered at once, paused or not.
        case KeyAction::Break:
            set_paused(false);
            input_queue_push(&g_web.input, {HostInputKind::CtrlBreak, 0, 0});
            return 1;
        case KeyAction::ToggleFullscreen: web_fullscreen(); return 1;
        case KeyAction::Capture: capture(); return 2;
        case KeyAction::TogglePause: set_paused(!g_web.paused); return 2;
        case KeyAction::ToggleMute: web_toggle_mute(); return 2;
        case KeyAction::None: return 0;
    }
    return 0;
}

// The page's pause button: as Alt+P.
extern "C" EMSCRIPTEN_KEEPALIVE void web_toggle_pause() {
    set_paused(!g_web.paused);
}

// The page's screenshot button: as Ctrl+F5.
extern "C" EMSCRIPTEN_KEEPALIVE void web_capture() {
    capture();
}

void host_start() {
    uint64_t at = now_us();
    g_web.last_yield_us = at;
}

// How many times the PC has presented its screen: with no pause between
// frames, only some of them are drawn, and this counts them all.
extern "C" EMSCRIPTEN_KEEPALIVE uint32_t web_present_count() {
    return g_web.presents;
}

void host_present(const PcScreen& screen) {
    ++g_web.presents;
    pace_present(&g_web.pacing, screen);
}

bool host_take_input(HostInput* input) {
    hold_while_paused();
    if (g_web.input.count == 0) {
        uint64_t at = now_us();
        if (busy_draw_due(g_web.pacing, at)) draw();
        if (at - g_web.last_yield_us >= longest_busy_us) sleep_until(at, false);
    }
    return input_queue_pop(&g_web.input, input);
}

uint64_t host_now_us() {
    return now_us();
}

void host_wait(uint64_t deadline_us, bool until_input) {
    if (deadline_us != host_forever) {
        uint64_t at = now_us();
        web_wait_begins(deadline_us > at ? static_cast<double>(deadline_us - at) / 1000.0 : 0.0);
    }
    for (;;) {
        hold_while_paused();
        if (until_input && g_web.input.count > 0) return;
        uint64_t at = now_us();
        if (draw_due(g_web.pacing, at)) {
            draw();
            at = now_us();
        }
        if (at >= deadline_us) return;
        uint64_t wake = paced_wake(g_web.pacing, at, deadline_us);
        sleep_until(wake, until_input);
        // The page's timers wake within half a millisecond of the deadline,
        // either side: a wake for the deadline is its end.
        if (wake == deadline_us) return;
    }
}

void host_tone(uint16_t divisor) {
    web_tone(divisor, divisor != 0 ? static_cast<double>(pit_hz) / divisor : 0.0);
}

void host_write_output(const char* text, size_t length) {
    web_output(text, length);
}

void host_exit(uint8_t status) {
    // The last screen stays on the page: a break's ^C, the cleared text.
    if (g_web.pacing.screen != nullptr && g_web.pacing.pending) draw();
    web_tone(0, 0.0);
    web_end(status);
    emscripten_force_exit(status);
    __builtin_unreachable();
}
