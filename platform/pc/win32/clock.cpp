// clock.cpp -- the Windows backend's clock and its sleeps: the performance
// counter, a high-resolution waitable timer for precise wake-ups, the
// console's Ctrl+C, and the sleeps of the window's waits, which wake on
// the window's messages.
#include <windows.h>
#include <stdio.h>

#include "platform/pc/host.h"
#include "platform/pc/win32/win32_host.h"

// The thread's own sleep, in 100 ns units (ntdll).
extern "C" LONG NTAPI NtDelayExecution(BOOLEAN alertable, PLARGE_INTEGER interval);

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {

// Long waits wake this often, and paused ones too.
constexpr uint64_t longest_wait_us = 100000;
// How late the timer may be taken to be: a timer that wakes later than
// this is not made up for by waiting on the clock, which costs the
// processor.  A high-resolution timer is late by a fraction of a
// millisecond, one rounded to whole milliseconds (as wine's is) by up to
// one.
constexpr uint64_t most_late_us = 1500;
// The timer wakes this much before the time on top of its lateness, and
// the rest is waited out on the clock.
constexpr uint64_t spin_margin_us = 100;
// The thread's own sleep is taken for precise while it comes back within
// this much of its time; when it is not, it is tried again after this many
// waits.
constexpr uint64_t precise_delay_us = 150;
constexpr uint32_t delay_retry_waits = 64;
// The sleep is asked to end this much early, about as late as it wakes
// where it is precise; the clock does the rest.
constexpr uint64_t delay_margin_us = 60;

struct Clock {
    uint64_t ticks_per_second;
    HANDLE timer;
    uint64_t armed_for;  // the time the timer is set for and has not yet fired at
    uint64_t late_us;    // about as late as it has woken of late
    uint64_t delay_late_us;   // and how late the thread's own sleep has woken
    uint32_t delay_skipped;   // waits that have not tried it since it was late
};
Clock g_clock;

// Ctrl+C in the console ends the program at once, as on Linux, wherever
// it is; a console that closes ends it as SIGTERM would.  The handler runs
// in a thread of its own.
BOOL WINAPI on_console_event(DWORD event) {
    fflush(stdout);
    ExitProcess(event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? host_status_interrupted
                                                                   : host_status_terminated);
}

HANDLE make_timer() {
    // Windows 10 1803 and later wake on such a timer within a fraction of a
    // millisecond; elsewhere a plain timer with the system's 1 ms period.
    HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    if (timer != nullptr) return timer;
    timeBeginPeriod(1);
    return CreateWaitableTimerW(nullptr, FALSE, nullptr);
}

// Whether the thread's own sleep has of late woken within a fraction of a
// millisecond of its time, as it does under wine (whose waitable timers
// wake at whole milliseconds); on Windows itself it wakes at the system's
// timer period, and the high-resolution timer is the precise one.
bool delay_precise() {
    return g_clock.delay_late_us < precise_delay_us;
}

// Moves an estimate of lateness a quarter of the way to late.
void follow(uint64_t* estimate, uint64_t late) {
    if (late > most_late_us) late = most_late_us;
    *estimate = late > *estimate ? *estimate + (late - *estimate) / 4 : *estimate - (*estimate - late) / 4;
}

// The last stretch before at_us, after the timer: the thread's own sleep
// while it is precise (and now and then to see whether it has become so),
// and the rest on the clock.
void finish_at(uint64_t at_us) {
    uint64_t now = clock_now_us();
    bool sleep = delay_precise() || ++g_clock.delay_skipped % delay_retry_waits == 0;
    if (sleep && at_us > now + delay_margin_us) {
        uint64_t asked = at_us - now - delay_margin_us;
        LARGE_INTEGER delay;
        delay.QuadPart = -static_cast<LONGLONG>(asked * 10);
        NtDelayExecution(FALSE, &delay);
        uint64_t slept = clock_now_us() - now;
        follow(&g_clock.delay_late_us, slept > asked ? slept - asked : 0);
    }
    while (clock_now_us() < at_us) SwitchToThread();
}

}  // namespace

uint64_t clock_now_us() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    uint64_t ticks = static_cast<uint64_t>(now.QuadPart);
    // The PC asks for the time before it starts its host.
    if (g_clock.ticks_per_second == 0) {
        LARGE_INTEGER rate;
        QueryPerformanceFrequency(&rate);
        g_clock.ticks_per_second = static_cast<uint64_t>(rate.QuadPart);
    }
    uint64_t rate = g_clock.ticks_per_second;
    return ticks / rate * 1000000 + ticks % rate * 1000000 / rate;
}

bool clock_sleep_until(uint64_t at_us, bool messages) {
    for (;;) {
        uint64_t now = clock_now_us();
        if (at_us <= now) return false;
        // The timer is set for a little before the time, by as much as it
        // has been late, and the rest is waited out on the clock; where the
        // thread's own sleep is precise, by as much as it can ever be late,
        // and the rest is slept.
        uint64_t early = (delay_precise() ? most_late_us : g_clock.late_us) + spin_margin_us;
        if (at_us - now <= early) break;
        uint64_t target = at_us - early;
        // A wait that a message cut short goes on with the timer as it was
        // set: setting it again for the rest would wake late once more.
        if (g_clock.armed_for != target) {
            // A timer that went off while nobody waited for it would end
            // the next wait at once.
            if (g_clock.armed_for != 0) WaitForSingleObject(g_clock.timer, 0);
            // Due in 100 ns units; negative for a time from now.
            LARGE_INTEGER due;
            due.QuadPart = -static_cast<LONGLONG>((target - now) * 10);
            if (g_clock.timer == nullptr || !SetWaitableTimer(g_clock.timer, &due, 0, nullptr, nullptr, FALSE)) {
                Sleep(static_cast<DWORD>((at_us - now + 999) / 1000));
                return false;
            }
            g_clock.armed_for = target;
        }
        DWORD woke = messages ? MsgWaitForMultipleObjectsEx(1, &g_clock.timer, INFINITE, QS_ALLINPUT,
                                                            MWMO_INPUTAVAILABLE)
                              : WaitForSingleObject(g_clock.timer, INFINITE);
        if (woke != WAIT_OBJECT_0) return true;
        g_clock.armed_for = 0;
        now = clock_now_us();
        follow(&g_clock.late_us, now > target ? now - target : 0);
        break;
    }
    finish_at(at_us);
    return false;
}

bool clock_sleep(const WaitStep& step) {
    uint64_t wake = step.at_us + longest_wait_us;
    if (step.wake_us < wake) wake = step.wake_us;
    wake = input_pad_wake(step.at_us, wake);
    // A message wakes the wait early; the loop takes it and sleeps again.
    // A wait that no message cut short has looked for them all along.
    input_looked(clock_sleep_until(wake, step.window_open));
    return false;
}

void clock_sleep_paused(uint64_t wake_us) {
    uint64_t at = clock_now_us();
    uint64_t wake = at + longest_wait_us;
    clock_sleep_until(input_pad_wake(at, wake_us < wake ? wake_us : wake), true);
    input_looked(true);
}

void host_start() {
    // anim starts the host once for its chooser and again for each show.
    if (g_clock.timer != nullptr) return;
    g_clock.timer = make_timer();
    SetConsoleCtrlHandler(on_console_event, TRUE);
}
