// input.cpp -- the Windows backend's messages: keys by their scan codes
// through the shared key table, handed with their repeats to the window's
// rules; the window's close and its other messages reach them through the
// window procedure (window.cpp) while the messages are taken here.
#include <windows.h>

#include "platform/pc/kit/keys.h"
#include "platform/pc/kit/window_host.h"
#include "platform/pc/win32/win32_host.h"
#include "platform/pc/win32/win32_keys.h"

namespace {

// Between waits the messages are looked for at most this often: each look
// is a call to the window system's server, which wine makes dear, and a
// key pressed meanwhile waits no longer than the next pause.
constexpr uint64_t look_interval_us = 4000;

struct Input {
    uint64_t last_look_us;  // when the messages were last looked for
    bool look_now;          // a wait ended for a message
};
Input g_input;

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

}  // namespace

void input_pump(WindowHost*, uint64_t at_us) {
    if (!g_input.look_now && at_us - g_input.last_look_us < look_interval_us) return;
    g_input.last_look_us = at_us;
    g_input.look_now = false;
    messages_take();
}

void input_looked(bool messages_waiting) {
    g_input.look_now = messages_waiting;
    if (!messages_waiting) g_input.last_look_us = clock_now_us();
}

bool input_key(WindowHost* host, UINT message, WPARAM wparam, LPARAM lparam) {
    uint8_t virtual_key = static_cast<uint8_t>(wparam);
    // Alt+F4 closes the window and Alt+Space opens its menu, as everywhere.
    if (message == WM_SYSKEYDOWN && (virtual_key == VK_F4 || virtual_key == VK_SPACE)) return false;
    uint8_t scan = static_cast<uint8_t>(lparam >> 16);
    bool extended = (lparam & (1 << 24)) != 0;
    bool repeat = (lparam & (1 << 30)) != 0;
    window_key(host, translate_win32_key(scan, extended, virtual_key, modifiers_now()), repeat);
    // Every other key is the PC's, F10 and Alt too: none of them opens the
    // window's menu.
    return true;
}
