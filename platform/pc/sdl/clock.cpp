// clock.cpp -- the SDL host's clock and its waits: the monotonic clock less
// the time a pause stood still, the signals that end a program wherever it
// waits, the scheduler's settings for precise wake-ups, and the waits of
// the PC, which draw the screen when it is due and wake on the window's
// events.
#include <errno.h>
#include <signal.h>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

#include <SDL2/SDL.h>

#include "platform/pc/host.h"
#include "platform/pc/kit/capture.h"
#include "platform/pc/sdl/sdl_host.h"
#include "platform/pc/sdl/surface.h"
#include "platform/pc/sdl/window.h"

namespace {

// Waits sleep on host events to this much before their deadline, then
// sleep the rest on the clock alone, which wakes far more precisely.
constexpr uint64_t precise_tail_us = 1500;
// Long waits wake this often.
constexpr uint64_t longest_event_wait_us = 100000;
// Pauses up to this long are not woken by the display's events.
constexpr uint64_t short_pause_us = 50000;

// All the time the PC's clock has stood still so far.
uint64_t g_paused_us;

// Ctrl+C in the terminal and SIGTERM end the program at once, wherever it
// is: a call that blocks (opening a file, a display that does not answer,
// the sound device) ends with it, in whichever thread the signal lands.
// Standard output is flushed after every write, so nothing is lost, and a
// screenshot half written is removed.
void on_signal(int number) {
    capture_abandon();
    _exit(number == SIGINT ? host_status_interrupted : host_status_terminated);
}

// A wait on a display that shares the window's pixels with the program
// (X, Wayland): a short pause is slept through on the clock alone, and what
// the server sends meanwhile (among it the answer to the present just
// sent) waits for its end; anything longer is one sleep to the deadline
// that the server's events cut short.
void wait_on_server(uint64_t at, uint64_t deadline_us, bool until_input) {
    if (!until_input && deadline_us - at <= short_pause_us) {
        clock_sleep_until(deadline_us);
        return;
    }
    uint64_t wake = deadline_us - at > longest_event_wait_us ? at + longest_event_wait_us : deadline_us;
    canvas_wait(window_wake(at, wake));
}

// A wait anywhere else: on SDL's events until shortly before the deadline,
// then on the clock.  Returns whether the wait is over.
bool wait_on_sdl(uint64_t at, uint64_t deadline_us) {
    if (deadline_us - at <= precise_tail_us) {
        clock_sleep_until(deadline_us);
        input_gather();
        return true;
    }
    uint64_t wake = deadline_us - precise_tail_us;
    if (wake - at > longest_event_wait_us) wake = at + longest_event_wait_us;
    if (!window_up()) {
        clock_sleep_until(wake);
        return false;
    }
    wake = window_wake(at, wake);
    int ms = static_cast<int>((wake - at) / 1000);
    if (ms > 0)
        SDL_WaitEventTimeout(nullptr, ms);
    else
        clock_sleep_until(wake);
    return false;
}

}  // namespace

uint64_t clock_now_us() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1000000 + static_cast<uint64_t>(t.tv_nsec) / 1000;
}

void clock_sleep_until(uint64_t deadline_us) {
    timespec t;
    t.tv_sec = static_cast<time_t>(deadline_us / 1000000);
    t.tv_nsec = static_cast<long>(deadline_us % 1000000) * 1000;
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) continue;
}

void clock_stood_still(uint64_t us) {
    g_paused_us += us;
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
    // Past a file size limit a write fails (a screenshot, a sound library's
    // shared memory), rather than ending the show.
    signal(SIGXFSZ, SIG_IGN);
}

// The PC's clock: the monotonic clock less the time spent paused.
uint64_t host_now_us() {
    return clock_now_us() - g_paused_us;
}

void host_wait(uint64_t pc_deadline_us, bool until_input) {
    for (;;) {
        input_gather();
        if (until_input && input_waiting()) return;
        // The deadline is on the PC's clock, which a pause holds back.
        uint64_t deadline_us = pc_deadline_us == host_forever ? host_forever : pc_deadline_us + g_paused_us;
        uint64_t at = clock_now_us();
        if (window_draw_if_due(at)) at = clock_now_us();
        if (at >= deadline_us) return;
        if (canvas_shared())
            wait_on_server(at, deadline_us, until_input);
        else if (wait_on_sdl(at, deadline_us))
            return;
    }
}
