// clock.cpp -- the Windows host's clock and its waits: the performance
// counter less the time a pause stood still, a high-resolution waitable
// timer for precise wake-ups, the console's Ctrl+C, and the waits of the
// PC, which draw the screen when it is due and wake on the window's
// messages.
#include <windows.h>
#include <stdio.h>

#include "platform/pc/host.h"
#include "platform/pc/win32/win32_host.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {

// Long waits wake this often.
constexpr uint64_t longest_wait_us = 100000;

struct Clock {
    uint64_t ticks_per_second;
    HANDLE timer;
    // All the time the PC's clock has stood still so far.
    uint64_t paused_us;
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

void clock_sleep_until(uint64_t at_us, bool messages) {
    uint64_t now = clock_now_us();
    if (at_us <= now) return;
    // Due in 100 ns units; negative for a time from now.
    LARGE_INTEGER due;
    due.QuadPart = -static_cast<LONGLONG>((at_us - now) * 10);
    if (g_clock.timer == nullptr || !SetWaitableTimer(g_clock.timer, &due, 0, nullptr, nullptr, FALSE)) {
        Sleep(static_cast<DWORD>((at_us - now + 999) / 1000));
        return;
    }
    if (messages)
        MsgWaitForMultipleObjectsEx(1, &g_clock.timer, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    else
        WaitForSingleObject(g_clock.timer, INFINITE);
}

void clock_stood_still(uint64_t us) {
    g_clock.paused_us += us;
}

void host_start() {
    g_clock.timer = make_timer();
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

// The PC's clock: the monotonic clock less the time spent paused.
uint64_t host_now_us() {
    return clock_now_us() - g_clock.paused_us;
}

void host_wait(uint64_t pc_deadline_us, bool until_input) {
    for (;;) {
        input_gather();
        if (until_input && input_waiting()) return;
        // The deadline is on the PC's clock, which a pause holds back.
        uint64_t deadline_us = pc_deadline_us == host_forever ? host_forever : pc_deadline_us + g_clock.paused_us;
        uint64_t at = clock_now_us();
        if (window_draw_if_due(at)) at = clock_now_us();
        if (at >= deadline_us) return;
        uint64_t wake = deadline_us - at > longest_wait_us ? at + longest_wait_us : deadline_us;
        // A message wakes the wait early; the loop takes it and sleeps again.
        clock_sleep_until(window_wake(at, wake), window_up());
    }
}
