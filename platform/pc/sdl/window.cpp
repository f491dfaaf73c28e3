// window.cpp -- the host backend of the real programs: the emulated PC's
// monitor in an SDL window, its keyboard, its speaker (speaker.cpp), and
// waits against the monotonic clock.
//
// The window opens at the first present, so a program that stops while
// loading needs no display.  Presents are only marked here and drawn at the
// start of the following wait, so drawing never lengthens a frame.
#include "platform/pc/sdl/window.h"

#include <SDL2/SDL.h>
#include <errno.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "platform/pc/host.h"
#include "platform/pc/sdl/capture.h"
#include "platform/pc/sdl/display.h"
#include "platform/pc/sdl/full_screen.h"
#include "platform/pc/sdl/icon.h"
#include "platform/pc/sdl/present.h"
#include "platform/pc/sdl/sdl_keys.h"
#include "platform/pc/sdl/speaker.h"
#include "platform/pc/sdl/surface.h"
#include "platform/pc/sdl/view.h"
#include "platform/pc/sdl/x_shared.h"

void (*host_sdl_presented)(const HostSdlPresent& present) = nullptr;

namespace {

// Without pauses frames come far faster than a monitor shows them.
constexpr uint64_t least_present_interval_us = 1000000 / 120;
// Waits sleep on host events to this much before their deadline, then
// sleep the rest on the clock alone, which wakes far more precisely.
constexpr uint64_t precise_tail_us = 1500;
// Long waits wake this often.
constexpr uint64_t longest_event_wait_us = 100000;
// SDL's event loop runs at least this often, for what it does by itself.
constexpr uint64_t quiet_pump_interval_us = 50000;
// Pauses up to this long are not woken by the display's events.
constexpr uint64_t short_pause_us = 50000;
// The slice of the processor asked for: more than a frame's work at small
// window sizes, far less than the scheduler's default.
constexpr uint64_t short_slice_us = 300;
// The text cursor and blinking characters change phase this often.
constexpr uint64_t cursor_phase_us = 250000;
// Presses waiting for the PC to take them; far more than anyone types
// between two looks of the program at its keyboard.
constexpr uint8_t input_capacity = 64;

struct Sdl {
    bool video_up;
    SDL_Window* window;

    const PcScreen* screen;
    bool pending;      // a changed screen waits to be drawn
    bool redraw_all;   // the window's size changed: every pixel is drawn again
    bool resend_all;   // the display lost the window's contents: every pixel is sent again
    uint32_t shown_version;
    bool shown_cursor;
    uint64_t last_present_us;
    uint64_t last_pump_us;  // when SDL's event loop last ran

    uint8_t closes;
    bool destroyed;  // by another client, and taken as a close

    // Paused by the user: the PC's clock stands still, and paused_us is all
    // the time it has stood still so far.
    bool paused;
    uint64_t paused_us;
    bool muted;

    HostInput input[input_capacity];
    uint8_t input_head;
    uint8_t input_count;

    // The tone the PC asked for, which a pause or mute holds back.
    uint16_t pc_divisor;
};

Sdl g_sdl;
HostSdlSettings g_settings;
WindowPicture g_picture;

const char* program_name() {
    return g_settings.title != nullptr ? g_settings.title : program_invocation_short_name;
}

uint64_t now_us() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1000000 + static_cast<uint64_t>(t.tv_nsec) / 1000;
}

void sleep_until(uint64_t deadline_us) {
    timespec t;
    t.tv_sec = static_cast<time_t>(deadline_us / 1000000);
    t.tv_nsec = static_cast<long>(deadline_us % 1000000) * 1000;
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) continue;
}

// Ctrl+C in the terminal and SIGTERM end the program at once, wherever it
// is: a call that blocks (opening a file, a display that does not answer,
// the sound device) ends with it, in whichever thread the signal lands.
// Standard output is flushed after every write, so nothing is lost.
void on_signal(int number) {
    _exit(number == SIGINT ? host_status_interrupted : host_status_terminated);
}

// Linux (6.12 and later) lets a task ask for shorter slices of the
// processor than the default of a few milliseconds, without privileges; the
// scheduler then puts it back on a processor sooner after a wake-up when
// every processor is busy, which keeps the pauses even under load.  Earlier
// kernels ignore the request.  Only the slice changes: the policy and the
// nice value stay as the program was started with.
void ask_for_short_slices() {
    if (sched_getscheduler(0) != SCHED_OTHER) return;
    errno = 0;
    int nice = getpriority(PRIO_PROCESS, 0);
    if (errno != 0) return;
    struct {
        uint32_t size, policy;
        uint64_t flags;
        int32_t nice;
        uint32_t priority;
        uint64_t runtime, deadline, period;
    } attributes{};
    attributes.size = sizeof attributes;
    attributes.policy = SCHED_OTHER;
    attributes.nice = nice;
    attributes.runtime = short_slice_us * 1000;
    syscall(SYS_sched_setattr, 0, &attributes, 0);
}

// --- the window -------------------------------------------------------------

void let_go() {
    speaker_let_go();
    // The window goes with the connection to the display when the process
    // ends, and a desktop full screen changes no display mode, so nothing
    // is left to restore.  Taking SDL's video down by hand instead races
    // with its own event handling and can end the program through the X
    // library's error handler.
    if (!g_sdl.video_up) SDL_Quit();
    fflush(stdout);
}

[[noreturn]] void end_now(uint8_t status) {
    let_go();
    exit(status);
}

void open_window() {
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Keys are read as keys, never as text: no input method, and no compose
    // table, which Xlib would otherwise read in full for the locale when the
    // display opens (half the time to the first frame in a UTF-8 locale).
    setenv("XMODIFIERS", "@im=none", 1);
    setenv("XCOMPOSEFILE", "/dev/null", 1);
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
    // shared-memory images do with the least work; a rendering context
    // behind the surface would cost far more, above all without a graphics
    // card.  Other displays keep
    // SDL's own way of showing a window surface.
    if (strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    g_sdl.window = SDL_CreateWindow(program_name(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                    g_settings.window_width, g_settings.window_height,
                                    SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (g_sdl.window == nullptr) {
        fprintf(stderr, "%s: cannot open a window: %s\n", program_name(), SDL_GetError());
        end_now(host_status_no_display);
    }
    watch_window(g_sdl.window, program_name());
    SDL_SetWindowMinimumSize(g_sdl.window, graphics_width, graphics_height * 6 / 5);
    set_window_icon(g_sdl.window);
    if (g_settings.fullscreen) set_window_full_screen(g_sdl.window, true);
    // Keys are read as keys; no input method stands in between.
    SDL_StopTextInput();
    // On an X display the pixels go through memory shared with the server.
    x_shared_start(g_sdl.window);
    g_sdl.video_up = true;
}

bool cursor_phase(uint64_t at_us) {
    return (at_us / cursor_phase_us) % 2 == 0;
}

// Draws what changed on the screen since it was last drawn into the
// window's pixels and sends those rectangles to the display: everything,
// bars and all, after a change of the window's size or of the picture's;
// every pixel sent again, and nothing drawn again, after the display lost
// the window's contents.
void draw() {
    uint64_t begin_us = now_us(), drawn_us = begin_us;
    uint64_t pixels = 0;
    Canvas canvas{};
    const PcScreen& screen = *g_sdl.screen;
    bool phase = cursor_phase(now_us());

    // Nothing is drawn into a window that another client has destroyed.
    if (!g_sdl.destroyed && canvas_begin(g_sdl.window, &canvas)) {
        Rect sent[most_changes];
        int count = present_screen(&g_picture, screen, phase, g_settings.scale, canvas, g_sdl.redraw_all, sent);
        if (g_sdl.resend_all) {
            sent[0] = {0, 0, canvas.w, canvas.h};
            count = 1;
        }
        drawn_us = now_us();
        canvas_show(g_sdl.window, sent, count);
        for (int i = 0; i < count; ++i) pixels += static_cast<uint64_t>(sent[i].w) * sent[i].h;
        g_sdl.redraw_all = false;
        g_sdl.resend_all = false;
    }

    g_sdl.pending = false;
    g_sdl.shown_version = screen.version;
    g_sdl.shown_cursor = phase;
    g_sdl.last_present_us = now_us();
    if (host_sdl_presented != nullptr)
        host_sdl_presented(
            {screen.mode, screen.version, begin_us, g_sdl.last_present_us, drawn_us, pixels, canvas.w, canvas.h});
    // The sound device opens once the first picture is up, in the background.
    speaker_open();
}

// The text screen changes by itself when the cursor blinks.
bool blink_due(uint64_t at_us) {
    return g_sdl.video_up && g_sdl.screen != nullptr && g_sdl.screen->mode != graphics_mode &&
           cursor_phase(at_us) != g_sdl.shown_cursor;
}

uint64_t next_blink_us(uint64_t at_us) {
    return (at_us / cursor_phase_us + 1) * cursor_phase_us;
}

void toggle_fullscreen() {
    set_window_full_screen(g_sdl.window, !window_full_screen(g_sdl.window));
}

// The speaker sounds what the PC asks for unless muted or paused.
void sound_tone() {
    speaker_tone(g_sdl.muted || g_sdl.paused ? 0 : g_sdl.pc_divisor);
}

void toggle_mute() {
    g_sdl.muted = !g_sdl.muted;
    sound_tone();
}

void capture() {
    if (g_sdl.screen == nullptr) return;
    std::string path, error;
    if (!capture_screen(*g_sdl.screen, cursor_phase(now_us()), g_settings.capture_dir, program_name(), &path,
                        &error))
        fprintf(stderr, "%s: no screenshot: %s\n", program_name(), error.c_str());
}

void set_paused(bool paused) {
    if (paused == g_sdl.paused || g_sdl.window == nullptr) return;
    g_sdl.paused = paused;
    std::string title = program_name();
    SDL_SetWindowTitle(g_sdl.window, paused ? (title + " (paused)").c_str() : title.c_str());
    sound_tone();
}

void queue_input(HostInput input) {
    // Ctrl+Break and the close button are answered at once, paused or not.
    set_paused(false);
    if (g_sdl.input_count == input_capacity) return;
    g_sdl.input[(g_sdl.input_head + g_sdl.input_count) % input_capacity] = input;
    ++g_sdl.input_count;
}

void window_closed() {
    if (++g_sdl.closes > 1) end_now(host_status_second_close);
    // One Esc ends the show, the other ends the closing wait.
    queue_input({false, 27, 0x01});
    queue_input({false, 27, 0x01});
}

// While paused the PC waits here, at whatever host call it made, and its
// clock stands still; the window keeps answering and redrawing.
void hold_while_paused() {
    if (!g_sdl.paused) return;
    uint64_t since = now_us();
    while (g_sdl.paused) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, static_cast<int>(longest_event_wait_us / 1000)) != 0) {
            host_sdl_handle_event(event);
            while (SDL_PollEvent(&event) != 0) host_sdl_handle_event(event);
        }
        if (g_sdl.pending || blink_due(now_us())) draw();
        speaker_rest_if_silent();
    }
    g_sdl.paused_us += now_us() - since;
}

void take_input() {
    if (!g_sdl.video_up) return;
    // SDL's event loop costs a few system calls each time; on an X display
    // it runs only when the server has sent something, or now and then.
    uint64_t at = now_us();
    bool quiet = x_shared_started() && at - g_sdl.last_pump_us < quiet_pump_interval_us &&
                 !x_shared_input_waiting() && !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    if (!quiet) {
        // One pump, then what it brought, without a pump for each event.
        g_sdl.last_pump_us = at;
        SDL_PumpEvents();
        SDL_Event event;
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
            host_sdl_handle_event(event);
    }
    // A window that another client destroys is closed as its close button
    // closes it; nothing is drawn into it any more.
    if (window_destroyed() && !g_sdl.destroyed) {
        g_sdl.destroyed = true;
        window_closed();
    }
    speaker_rest_if_silent();
    hold_while_paused();
}

// The PC's clock: the monotonic clock less the time spent paused.
uint64_t pc_now_us() {
    return now_us() - g_sdl.paused_us;
}

}  // namespace

void host_sdl_handle_event(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN: {
            BiosKey key = translate_sdl_key(event.key.keysym.sym, event.key.keysym.mod);
            switch (key.action) {
                // The PC's keyboard rests while it is paused.
                case KeyAction::Type:
                    if (!g_sdl.paused) queue_input({false, key.character, key.scan});
                    break;
                case KeyAction::Break: queue_input({true, 0, 0}); break;
                case KeyAction::ToggleFullscreen:
                    if (g_sdl.window != nullptr) toggle_fullscreen();
                    break;
                case KeyAction::Capture: capture(); break;
                case KeyAction::TogglePause:
                    if (event.key.repeat == 0) set_paused(!g_sdl.paused);
                    break;
                case KeyAction::ToggleMute:
                    if (event.key.repeat == 0) toggle_mute();
                    break;
                case KeyAction::None: break;
            }
            break;
        }
        case SDL_QUIT: window_closed(); break;
        case SDL_SYSWMEVENT: note_window_event(event); break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                window_closed();
            else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                g_sdl.pending = g_sdl.redraw_all = g_sdl.screen != nullptr;
            else if (event.window.event == SDL_WINDOWEVENT_EXPOSED)
                g_sdl.pending = g_sdl.resend_all = g_sdl.screen != nullptr;
            break;
        default: break;
    }
}

void host_start() {
    // Precise wake-ups for the end of each pause.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    ask_for_short_slices();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A report written into a pipe that nobody reads fails as a write; the
    // program still ends with the report's code.
    signal(SIGPIPE, SIG_IGN);
}

void host_present(const PcScreen& screen) {
    g_sdl.screen = &screen;
    if (!g_sdl.video_up) {
        open_window();
        draw();
        return;
    }
    if (screen.version != g_sdl.shown_version) g_sdl.pending = true;
}

bool host_take_input(HostInput* input) {
    if (g_sdl.input_count == 0) {
        take_input();
        // Frames without a pause reach the window at a monitor's pace.
        if (g_sdl.video_up && g_sdl.pending && now_us() - g_sdl.last_present_us >= least_present_interval_us)
            draw();
    }
    if (g_sdl.input_count == 0) return false;
    *input = g_sdl.input[g_sdl.input_head];
    g_sdl.input_head = static_cast<uint8_t>((g_sdl.input_head + 1) % input_capacity);
    --g_sdl.input_count;
    return true;
}

SDL_Window* host_sdl_window() {
    return g_sdl.window;
}

uint64_t host_now_us() {
    return pc_now_us();
}

void host_wait(uint64_t pc_deadline_us, bool until_input) {
    for (;;) {
        take_input();
        if (until_input && g_sdl.input_count > 0) return;
        // The deadline is on the PC's clock, which a pause holds back.
        uint64_t deadline_us = pc_deadline_us == host_forever ? host_forever : pc_deadline_us + g_sdl.paused_us;
        uint64_t at = now_us();
        if (g_sdl.video_up && (g_sdl.pending || blink_due(at))) {
            draw();
            at = now_us();
        }
        if (at >= deadline_us) return;
        if (x_shared_started()) {
            // A short pause is slept through on the clock alone: what the
            // server sends meanwhile (among it the answer to the present just
            // sent) waits for its end.  Anything longer is one sleep to the
            // deadline that the server's events cut short.
            if (!until_input && deadline_us - at <= short_pause_us) {
                sleep_until(deadline_us);
                continue;
            }
            uint64_t wake = deadline_us - at > longest_event_wait_us ? at + longest_event_wait_us : deadline_us;
            if (g_sdl.screen != nullptr && g_sdl.screen->mode != graphics_mode) {
                uint64_t blink = next_blink_us(at);
                if (blink < wake) wake = blink;
            }
            x_shared_wait(wake);
            continue;
        }
        uint64_t remaining = deadline_us - at;
        if (remaining <= precise_tail_us) {
            sleep_until(deadline_us);
            take_input();
            return;
        }
        uint64_t wake = deadline_us - precise_tail_us;
        if (wake - at > longest_event_wait_us) wake = at + longest_event_wait_us;
        if (g_sdl.video_up && g_sdl.screen != nullptr && g_sdl.screen->mode != graphics_mode) {
            uint64_t blink = next_blink_us(at);
            if (blink < wake) wake = blink;
        }
        if (g_sdl.video_up) {
            int ms = static_cast<int>((wake - at) / 1000);
            if (ms > 0)
                SDL_WaitEventTimeout(nullptr, ms);
            else
                sleep_until(wake);
        } else {
            sleep_until(wake);
        }
    }
}

void host_tone(uint16_t divisor) {
    g_sdl.pc_divisor = divisor;
    sound_tone();
}

uint16_t host_sdl_sounding_divisor() {
    return speaker_divisor();
}

void host_sdl_configure(const HostSdlSettings& settings) {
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
