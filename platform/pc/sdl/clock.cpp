// clock.cpp -- the SDL host's clock and its sleeps: the monotonic clock,
// the signals that end a program wherever it waits, the scheduler's
// settings for precise wake-ups, and the sleeps of the window's waits,
// which wake on the display's events.
#include <errno.h>
#include <signal.h>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

#include <SDL2/SDL.h>

#include "platform/pc/host.h"
#include "platform/pc/kit/capture.h"
#include "platform/pc/kit/window_host.h"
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
// While paused the window's events are waited for this long at most.
constexpr uint64_t paused_wait_us = 100000;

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
void wait_on_server(const WaitStep& step) {
    if (!step.until_input && step.deadline_us - step.at_us <= short_pause_us) {
        clock_sleep_until(step.deadline_us);
        return;
    }
    uint64_t wake = step.at_us + longest_event_wait_us;
    canvas_wait(step.wake_us < wake ? step.wake_us : wake);
}

// A wait anywhere else: on SDL's events until shortly before the deadline,
// then on the clock.  Returns whether the wait is over.
bool wait_on_sdl(const WaitStep& step) {
    uint64_t at = step.at_us;
    if (step.deadline_us - at <= precise_tail_us) {
        clock_sleep_until(step.deadline_us);
        return true;
    }
    uint64_t wake = step.deadline_us - precise_tail_us;
    if (wake - at > longest_event_wait_us) wake = at + longest_event_wait_us;
    if (!step.window_open) {
        clock_sleep_until(wake);
        return false;
    }
    if (step.wake_us < wake) wake = step.wake_us;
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

bool clock_sleep(const WaitStep& step) {
    if (canvas_shared()) {
        wait_on_server(step);
        return false;
    }
    return wait_on_sdl(step);
}

void clock_sleep_paused(uint64_t wake_us) {
    uint64_t at = clock_now_us();
    uint64_t wake = at + paused_wait_us;
    if (wake_us < wake) wake = wake_us;
    int ms = wake > at ? static_cast<int>((wake - at + 999) / 1000) : 0;
    SDL_WaitEventTimeout(nullptr, ms);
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
