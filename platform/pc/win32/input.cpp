// input.cpp -- the Windows host's input: the window's messages into the
// queue of presses that the PC takes (keys by their scan codes through the
// shared key table, Ctrl+Break, the window's close), the window's own keys
// (full screen, a screenshot, pause, mute), and the pause, during which
// the PC waits here.
#include <windows.h>

#include "platform/pc/host.h"
#include "platform/pc/kit/input_queue.h"
#include "platform/pc/kit/keys.h"
#include "platform/pc/win32/win32_host.h"
#include "platform/pc/win32/win32_keys.h"

namespace {

// While paused the window's messages are waited for this long at most.
constexpr uint64_t paused_wait_us = 100000;
// Between waits the messages are looked for at most this often: each look
// is a call to the window system's server, which wine makes dear, and a
// key pressed meanwhile waits no longer than the next pause.
constexpr uint64_t look_interval_us = 4000;

constexpr HostInput ctrl_break = {HostInputKind::CtrlBreak, 0, 0};

struct Input {
    InputQueue queue;
    uint64_t last_look_us;  // when the messages were last looked for
    bool look_now;          // a wait ended for a message
    // Paused by the user: the PC's clock stands still and its keyboard
    // rests.
    bool paused;
};
Input g_input;

void set_paused(bool paused) {
    if (paused == g_input.paused || !window_up()) return;
    g_input.paused = paused;
    window_show_paused(paused);
}

void queue(HostInput input) {
    // Ctrl+Break and the close button are answered at once, paused or not.
    set_paused(false);
    input_queue_push(&g_input.queue, input);
}

bool held(int virtual_key) {
    return (GetKeyState(virtual_key) & 0x8000) != 0;
}

// The modifiers as they were when the message was sent.
uint8_t modifiers_now() {
    uint8_t modifiers = 0;
    if (held(VK_SHIFT)) modifiers |= ModShift;
    if (held(VK_CONTROL)) modifiers |= ModCtrl;
    if (held(VK_MENU)) modifiers |= ModAlt;
    if ((GetKeyState(VK_CAPITAL) & 1) != 0) modifiers |= ModCapsLock;
    if ((GetKeyState(VK_NUMLOCK) & 1) != 0) modifiers |= ModNumLock;
    return modifiers;
}

void take_messages() {
    g_input.last_look_us = clock_now_us();
    g_input.look_now = false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

// While paused the PC waits here, at whatever host call it made, and its
// clock stands still; the window keeps answering and redrawing.
void hold_while_paused() {
    if (!g_input.paused) return;
    uint64_t since = clock_now_us();
    while (g_input.paused) {
        clock_sleep_until(window_wake(clock_now_us(), clock_now_us() + paused_wait_us), true);
        take_messages();
        window_draw_if_due(clock_now_us());
    }
    clock_stood_still(clock_now_us() - since);
}

}  // namespace

void input_gather() {
    if (g_input.look_now || clock_now_us() - g_input.last_look_us >= look_interval_us) take_messages();
    hold_while_paused();
}

void input_looked(bool messages_waiting) {
    g_input.look_now = messages_waiting;
    if (!messages_waiting) g_input.last_look_us = clock_now_us();
}

bool input_waiting() {
    return input_queue_waiting(g_input.queue);
}

bool input_paused() {
    return g_input.paused;
}

void input_closed() {
    // The close button is answered at once, paused or not.
    set_paused(false);
    input_queue_close(&g_input.queue);
}

bool input_key(UINT message, WPARAM wparam, LPARAM lparam) {
    uint8_t virtual_key = static_cast<uint8_t>(wparam);
    // Alt+F4 closes the window and Alt+Space opens its menu, as everywhere.
    if (message == WM_SYSKEYDOWN && (virtual_key == VK_F4 || virtual_key == VK_SPACE)) return false;
    uint8_t scan = static_cast<uint8_t>(lparam >> 16);
    bool extended = (lparam & (1 << 24)) != 0;
    bool repeat = (lparam & (1 << 30)) != 0;
    BiosKey key = translate_win32_key(scan, extended, virtual_key, modifiers_now());
    switch (key.action) {
        // The PC's keyboard rests while it is paused.
        case KeyAction::Type:
            if (!g_input.paused) queue({HostInputKind::Key, key.character, key.scan});
            break;
        case KeyAction::Break: queue(ctrl_break); break;
        case KeyAction::ToggleFullscreen:
            if (!repeat) window_toggle_full_screen();
            break;
        case KeyAction::Capture: window_capture(); break;
        case KeyAction::TogglePause:
            if (!repeat) set_paused(!g_input.paused);
            break;
        case KeyAction::ToggleMute:
            if (!repeat) window_toggle_mute();
            break;
        case KeyAction::None: break;
    }
    // Every other key is the PC's, F10 and Alt too: none of them opens the
    // window's menu.
    return true;
}

bool host_take_input(HostInput* input) {
    if (!input_queue_waiting(g_input.queue)) {
        input_gather();
        // Frames without a pause reach the window at a monitor's pace.
        window_draw_if_busy_due(clock_now_us());
    }
    return input_queue_pop(&g_input.queue, input);
}
