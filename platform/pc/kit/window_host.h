// window_host.h -- a window's rules, written once for every environment
// that shows the emulated PC in a window of its own (SDL on X and Wayland,
// Win32, the page): the PC's clock less the time a pause stood still, the
// waits that draw when a picture is due, the pause, the window's closes,
// what each of the window's keys does (a held key acts once), the sound
// off and on, the notices over the picture, screenshots, the title, a
// window fitted to the usable desktop and the pointer hidden while it
// rests.  Each environment answers a few questions through a
// WindowBackend; host.h's waits, input, clock, tone and present are
// window_host.cpp's, over the backend that the program's main starts the
// window with.
#pragma once

#include <setjmp.h>
#include <stdint.h>

#include "platform/pc/host.h"
#include "platform/pc/kit/gamepad.h"
#include "platform/pc/kit/input_queue.h"
#include "platform/pc/kit/keys.h"
#include "platform/pc/kit/notice.h"
#include "platform/pc/kit/options.h"
#include "platform/pc/kit/pacing.h"
#include "platform/pc/kit/picture.h"

// How long after the window opens its frame is waited for, to fit it to
// the desktop.
constexpr uint64_t frame_wait_us = 2000000;

struct WindowHost;

// One sleep of a wait, on the environment's monotonic clock.
struct WaitStep {
    uint64_t at_us;        // now
    uint64_t deadline_us;  // the wait's end (host_forever for none)
    uint64_t wake_us;      // the deadline, or sooner when a picture or a notice is due
    bool until_input;      // the wait ends when input comes
    bool window_open;
};

// One picture to draw: the screen as the PC presented it last, in the
// blink phase, with the notice over it ("" for none).
struct WindowDraw {
    const PcScreen* screen;
    bool blink_phase;
    const char* notice;
    ScaleMode scale;
    bool redraw_all;  // the window's size changed: every pixel is drawn again
    bool resend_all;  // the display lost the window's contents: every pixel is sent again
};

// Where a window is on the desktop, and its frame around it.
struct WindowFrame {
    Rect inside;  // the window's own pixels, on the desktop
    int top, left, bottom, right;  // the frame's widths
    bool full_screen;
};

// What one environment answers.  Entries marked optional are left out
// (nullptr) where the environment has no such thing.
struct WindowBackend {
    // The environment's monotonic clock, in microseconds.
    uint64_t (*now_us)() = nullptr;
    // Sleeps until step.wake_us, or sooner for an event of the window.
    // True when that was the end of the wait: its deadline reached.
    bool (*sleep)(const WaitStep& step) = nullptr;
    // While paused: sleeps until wake_us (host_forever: for as long as no
    // event comes), or sooner for an event.
    void (*sleep_paused)(uint64_t wake_us) = nullptr;
    // Takes the environment's events (with window_key, window_closed ...),
    // as often as it sees fit; at_us is now.
    void (*pump)(WindowHost* host, uint64_t at_us) = nullptr;
    // Optional: between frames that come without a pause, the look for
    // input at at_us has found none.
    void (*busy)(uint64_t at_us) = nullptr;
    // Optional: a wait of ms milliseconds begins.
    void (*wait_begins)(double ms) = nullptr;

    // Optional: gets the display ready before the window opens, ending the
    // program when there is none.
    void (*prepare)() = nullptr;
    // Optional: the desktop's size, which is known without asking the
    // display much, and its usable area (less panels and task bars).
    bool (*desktop)(Rect* desktop) = nullptr;
    bool (*usable_area)(Rect* usable) = nullptr;
    // Opens the window with its inside w x h, in the middle of the
    // desktop when centred; ends the program when it cannot.
    void (*open)(WindowHost* host, const char* title, int w, int h, bool centred, bool full_screen) = nullptr;
    // Draws the picture and shows it; false when the window has no pixels
    // to draw into now.
    bool (*draw)(const WindowDraw& draw) = nullptr;
    // Optional: the first picture is up.
    void (*first_drawn)() = nullptr;
    // Optional: the window's place and frame; false while the frame is
    // not known yet.  And a new place for its inside.
    bool (*frame)(WindowFrame* frame) = nullptr;
    void (*place)(Rect inside) = nullptr;
    // Optional: the window fitted to the desktop, for an environment that
    // answers desktop, usable_area, frame and place: the kit's
    // window_fit_opening and window_fit_frame (a build without them, the
    // page's, carries none of their code).
    void (*fit_opening)(WindowHost* host, int* w, int* h, bool* centred) = nullptr;
    bool (*fit_frame)(WindowHost* host, uint64_t at_us) = nullptr;
    // Optional: the title.
    void (*set_title)(const char* title) = nullptr;
    // Toggles full screen; whether the window is in full screen now.
    bool (*toggle_full_screen)() = nullptr;
    // Optional: the window's inside, in the desktop's units (as --window
    // gives it), while it is not in full screen.
    bool (*window_size)(int* w, int* h) = nullptr;
    // Optional: the environment shows the keys (F1) its own way (the
    // page, beside its screen): true when it does, and they are no notice.
    bool (*show_keys)(bool shown) = nullptr;
    // The speaker: sounds pit_hz / divisor Hz, 0 for silence.
    void (*tone)(uint16_t divisor) = nullptr;
    // Optional: the environment keeps the sound off and on itself (the
    // page, whose button does it too): toggles it and says whether it is
    // off now; the tone it is given is then the PC's own.
    bool (*toggle_mute)() = nullptr;
    // Optional: the pause began or ended, for what the environment shows
    // of it beside the title and the notice.
    void (*paused)(bool paused) = nullptr;
    // Saves a screenshot of the screen; what the notice says of it ("" for
    // nothing), most_notice_characters at most.
    void (*capture)(const PcScreen& screen, bool blink_phase, const WindowSettings& settings,
                    char said[most_notice_characters + 1]) = nullptr;
    // Optional: shows or hides the pointer over the window, and where it
    // is on the desktop.
    void (*show_pointer)(bool shown) = nullptr;
    bool (*pointer_place)(int* x, int* y) = nullptr;
    // Optional: gives back what the window took of its environment (a
    // terminal's modes and screen), before the program writes its report
    // and ends; later calls do nothing.
    void (*leave)() = nullptr;
};

// The pads a window reads at once.
constexpr int window_most_pads = 4;
// The window as it is at the program's end, for the settings kept.
struct WindowEnd {
    int window_width, window_height;  // in a window, before any full screen
    bool fullscreen;
    bool muted;
    ScaleMode scale;
};

struct WindowPointer {
    bool hidden;
    uint64_t moved_us;  // when it last moved, or the window last changed
    int x, y;           // where on the desktop it was
};

// Everything the window's rules keep.
struct WindowHost {
    const WindowBackend* backend;
    WindowSettings settings;
    InputQueue queue;
    PresentPacing pacing;
    uint32_t presents;  // host_present calls: one for each frame of a show
    Notices notices;
    char notice_shown[most_notice_bytes + 1];  // the notice of the last picture
    WindowPointer pointer;
    bool open;
    bool redraw_all;
    bool resend_all;
    bool frame_fitted;  // the window's frame is known to fit the desktop, or no longer waited for
    uint64_t opened_us;
    // Paused by the user: the PC's clock stands still and its keyboard
    // rests.
    bool paused;
    uint64_t paused_us;  // all the time the PC's clock has stood still so far
    bool muted;
    uint16_t pc_divisor;  // the tone the PC asked for, which a pause or mute holds back
    PadTrack pads[window_most_pads];
    bool full_screen;
    int windowed_w, windowed_h;  // the window's size before it went to full screen
    bool keys_up;  // F1's keys are shown
    // The key that put the keys away, whose repeats the PC does not get
    // either.
    uint16_t keys_closer;
    // Optional: told once how the window was at its end (window_leave).
    void (*ended)(const WindowEnd& end);
    // anim's chooser (chooser.h): while it is up a click picks the show
    // under it (clicked, at that pixel of its screen); while a show of it
    // plays, the program's end goes back to it (show_end), with the status.
    bool choosing;
    bool clicked;
    int clicked_x, clicked_y;
    jmp_buf* show_end;
    uint8_t show_status;
    // Files dropped on the window, for the program to make of them
    // (drop_path for each, then drop_done; nullptr: drops are ignored);
    // and a show asked for in place of the one that plays (show_switch),
    // where the program's show goes next.
    void (*drop_path)(WindowHost* host, const char* path);
    void (*drop_done)(WindowHost* host);
    bool show_switch;
};

// A window asked for larger than the desktop, *w x *h, is made to fit its
// usable area in the shape asked for, and placed in the middle of it
// (centred).
void window_fit_opening(WindowHost* host, int* w, int* h, bool* centred);
// Once the window manager has framed the window, within frame_wait_us of
// its opening: a frame past the usable area is made to fit it, the window
// in the shape asked for, in the middle.  Whether the frame is known, or no
// longer waited for.
bool window_fit_frame(WindowHost* host, uint64_t at_us);

// Sets the window up over backend, before the program starts: a host as
// the program's start leaves it (zero), or a fresh WindowHost{}.
void window_start(WindowHost* host, const WindowSettings& settings, const WindowBackend* backend);
// The title: the program's name.
const char* window_name(const WindowHost& host);
// Names the window anew (nullptr: "anim"), as a show of anim's chooser
// begins or ends.
void window_set_name(WindowHost* host, const char* name);
// The program ends with status: where a show of anim's chooser plays, it
// goes back to the chooser; otherwise this returns, and the program ends.
void window_show_over(WindowHost* host, uint8_t status);

// host.h's, over the host.
uint64_t window_now_us(const WindowHost& host);
void window_tone(WindowHost* host, uint16_t divisor);
void window_present(WindowHost* host, const PcScreen& screen);

// What the backend's events say.  A key pressed on the window, repeat
// when it is the key's own repeat while held.
void window_key(WindowHost* host, BiosKey key, bool repeat);
// A pad's state as the backend read it at at_us, for each of its pads
// (slot below window_most_pads) whenever it looks: how many presses it
// gave; and a pad unplugged.
int window_pad(WindowHost* host, int slot, const PadState& state, uint64_t at_us);
void window_pad_gone(WindowHost* host, int slot);
// The window's close button (or the window gone).
void window_closed(WindowHost* host);
// The window's size changed: every pixel is drawn again; or the display
// lost its contents: every pixel is sent again.
void window_resized(WindowHost* host);
void window_exposed(WindowHost* host);
void window_pointer_moved(WindowHost* host, uint64_t at_us);
// Shows text, lines with "\n" between them, over the picture as F1's keys
// are shown, until the next key; text stays as it is meanwhile.
void window_show_text(WindowHost* host, const char* text);
// A file or folder dropped on the window, and the end of the drop.
void window_dropped(WindowHost* host, const char* path);
void window_drop_done(WindowHost* host);
// Where another show was asked for, the show that plays ends here, and the
// program's show goes on with that one.
void window_switch_if_due(WindowHost* host);
// A click at (x, y) in a window of w x h, in the same units.
void window_clicked(WindowHost* host, int x, int y, int w, int h);
// The page's buttons, as their keys.
void window_toggle_pause(WindowHost* host);
void window_capture(WindowHost* host);
// Draws now what is to be shown, if anything was presented: a window that
// must show its pixels now, or a program at its end.
void window_draw_now(WindowHost* host);

// Gives the environment back (the backend's leave), before the program's
// report and end; the first call at the window's end (not a report of a
// show after which the window goes on) tells host->ended how it is.
void window_leave(WindowHost* host);

// A wait for a key on the text screen (the closing wait, the memory
// message's) begins or ends: after settings.key_hint_us a notice says that
// a key ends it.
void window_key_wait(WindowHost* host, bool begins);

// The window's own: the one the program's main started (window_start_host).
extern WindowHost g_window_host;
// Starts g_window_host, whose window host.h's functions are.
void window_start_host(const WindowSettings& settings, const WindowBackend* backend);

// --- the waits and the looks for input.  The backend's sleeps are called
// from these, which are inline, so that a build of one backend that knows
// its record at compile time (the page's, whose sleeps Asyncify must see as
// direct calls) calls them directly; every other build passes the host's
// backend.

// Draws the screen if a change, the blink phase or another notice is due;
// whether it drew.
bool window_draw_if_due(WindowHost* host, uint64_t at_us);
// Draws the screen if a change has waited for a monitor's frame.
void window_busy_draw(WindowHost* host, uint64_t at_us);
// wake_us, or the next turn of the text screen's blink phase or the end of
// a notice if earlier; and window_wake_all, the end of the pointer's rest
// too where the backend hides it (window_pointer_wake).
uint64_t window_wake(const WindowHost& host, uint64_t at_us, uint64_t wake_us);
uint64_t window_pointer_wake(const WindowHost& host, uint64_t at_us, uint64_t wake_us);
[[gnu::always_inline]] inline uint64_t window_wake_all(const WindowHost& host, const WindowBackend& backend,
                                                       uint64_t at_us, uint64_t wake_us) {
    uint64_t wake = window_wake(host, at_us, wake_us);
    return backend.show_pointer != nullptr ? window_pointer_wake(host, at_us, wake) : wake;
}
// Hides a pointer that has rested long enough.
void window_pointer_rest(WindowHost* host, uint64_t at_us);

// While paused the PC waits here, at whatever host call it made, and its
// clock stands still; the window keeps answering and redrawing.
[[gnu::always_inline]] inline void window_hold_while_paused(WindowHost* host, const WindowBackend& backend) {
    if (!host->paused) return;
    uint64_t since = backend.now_us();
    while (host->paused) {
        uint64_t at = backend.now_us();
        window_draw_if_due(host, at);
        backend.sleep_paused(window_wake_all(*host, backend, at, host_forever));
        at = backend.now_us();
        backend.pump(host, at);
        if (backend.show_pointer != nullptr) window_pointer_rest(host, at);
    }
    host->paused_us += backend.now_us() - since;
}

// Takes the window's events into the input queue; while the show is
// paused the PC stays here.
[[gnu::always_inline]] inline void window_gather(WindowHost* host, const WindowBackend& backend) {
    if (!host->open) return;
    uint64_t at = backend.now_us();
    backend.pump(host, at);
    if (backend.show_pointer != nullptr) window_pointer_rest(host, at);
    window_hold_while_paused(host, backend);
    if (host->show_switch) window_switch_if_due(host);
}

// host_wait: until the deadline on the PC's clock, or until input comes.
[[gnu::always_inline]] inline void window_wait(WindowHost* host, const WindowBackend& backend,
                                               uint64_t pc_deadline_us, bool until_input) {
    if (backend.wait_begins != nullptr && pc_deadline_us != host_forever) {
        uint64_t at = window_now_us(*host);
        backend.wait_begins(pc_deadline_us > at ? static_cast<double>(pc_deadline_us - at) / 1000.0 : 0.0);
    }
    bool key_wait = pc_deadline_us == host_forever && until_input;
    if (key_wait) window_key_wait(host, true);
    // A sleep that was the wait's end is followed by one more look for
    // input.
    for (bool over = false;; ) {
        window_gather(host, backend);
        if (over || (until_input && input_queue_waiting(host->queue))) break;
        // The deadline is on the PC's clock, which a pause holds back.
        uint64_t deadline_us = pc_deadline_us == host_forever ? host_forever : pc_deadline_us + host->paused_us;
        uint64_t at = backend.now_us();
        if (window_draw_if_due(host, at)) at = backend.now_us();
        if (at >= deadline_us) break;
        WaitStep step{at, deadline_us, window_wake_all(*host, backend, at, deadline_us), until_input, host->open};
        over = backend.sleep(step);
    }
    if (key_wait) window_key_wait(host, false);
}

// host_take_input: the oldest input, looked for when there is none left.
[[gnu::always_inline]] inline bool window_take_input(WindowHost* host, const WindowBackend& backend,
                                                     HostInput* input) {
    if (!input_queue_waiting(host->queue)) {
        window_gather(host, backend);
        // Frames without a pause reach the window at a monitor's pace.
        uint64_t at = backend.now_us();
        window_busy_draw(host, at);
        if (backend.busy != nullptr) backend.busy(at);
    }
    return input_queue_pop(&host->queue, input);
}
