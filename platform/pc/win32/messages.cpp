// messages.cpp -- the window's messages taken on a fiber of their own, so
// that the show goes on through Windows' own loops.  While the window is
// dragged, resized or its menu is open, Windows runs a loop of its own
// inside the call that dispatched the click, and that call returns only
// when the mouse is let go.  The messages are therefore dispatched on a
// second fiber of the PC's thread: inside such a loop, each tick of a timer
// switches back to the PC, which goes on with its show (its waits, its
// frames, the pictures at the window's new size), and the PC's next look
// at the messages switches back into the loop where it was.  Everything
// stays on the one thread, so the window's rules need no lock; the PC only
// ever runs while the loop waits in a timer's message.
#include <windows.h>

#include "platform/pc/win32/win32_host.h"

namespace {

// How often Windows' own loop gives the PC its turn: the shortest timer
// Windows has.
constexpr UINT tick_ms = USER_TIMER_MINIMUM;
constexpr UINT_PTR tick_timer = 0x616E;
// The messages' fiber's stack: the window procedure and Windows' loops.
constexpr SIZE_T stack_bytes = 256 * 1024;

struct Messages {
    void* pc;        // the PC's fiber: the thread as it started
    void* taking;    // the fiber that takes the messages
    bool no_fiber;   // none could be made: the messages are taken on the PC's own
    bool on_taking;  // the messages' fiber is the one running
    int loops;       // Windows' own loops running now (a menu inside a drag ...)
};
Messages g_messages;

void take_waiting() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

void back_to_pc() {
    g_messages.on_taking = false;
    SwitchToFiber(g_messages.pc);
}

void CALLBACK taking_fiber(void*) {
    for (;;) {
        take_waiting();
        back_to_pc();
    }
}

bool fibers_ready() {
    if (g_messages.taking != nullptr) return true;
    if (g_messages.no_fiber) return false;
    g_messages.pc = ConvertThreadToFiber(nullptr);
    if (g_messages.pc != nullptr) g_messages.taking = CreateFiber(stack_bytes, taking_fiber, nullptr);
    g_messages.no_fiber = g_messages.taking == nullptr;
    return !g_messages.no_fiber;
}

}  // namespace

void messages_take() {
    if (fibers_ready()) {
        g_messages.on_taking = true;
        SwitchToFiber(g_messages.taking);
    } else {
        take_waiting();
    }
}

void messages_loop_begins(HWND window) {
    if (g_messages.loops++ == 0 && g_messages.taking != nullptr) SetTimer(window, tick_timer, tick_ms, nullptr);
}

void messages_loop_ends(HWND window) {
    if (g_messages.loops > 0 && --g_messages.loops == 0) KillTimer(window, tick_timer);
}

bool messages_tick(WPARAM timer) {
    if (timer != tick_timer) return false;
    // A tick that the PC's own look took (the loop has just ended) has
    // nothing to give back.
    if (g_messages.loops > 0 && g_messages.on_taking) back_to_pc();
    return true;
}
