// input.cpp -- the Windows backend's messages: keys by their scan codes
// through the shared key table, handed with their repeats to the window's
// rules; the window's close and its other messages reach them through the
// window procedure (window.cpp) while the messages are taken here.  And
// the gamepads, read through XInput at each look.
#include <windows.h>
#include <xinput.h>

#include "platform/pc/kit/keys.h"
#include "platform/pc/kit/window_host.h"
#include "platform/pc/win32/win32_host.h"
#include "platform/pc/win32/win32_keys.h"

namespace {

// Between waits the messages are looked for at most this often: each look
// is a call to the window system's server, which wine makes dear, and a
// key pressed meanwhile waits no longer than the next pause.
constexpr uint64_t look_interval_us = 4000;

// XInput's pads are read at each look for messages; a slot with no pad is
// asked again this often, for a pad plugged in, as asking costs more there.
constexpr uint64_t pad_plug_interval_us = 1000000;
// While a pad is plugged in, the waits wake this often to read it: XInput
// keeps no events, so a press shorter than this may go unseen.
constexpr uint64_t pad_look_interval_us = 16000;

using GetState = DWORD(WINAPI*)(DWORD, XINPUT_STATE*);

struct Input {
    uint64_t last_look_us;  // when the messages were last looked for
    bool look_now;          // a wait ended for a message
    bool pads_loaded;
    GetState get_state;     // XInput's, where the system has it
    bool plugged[XUSER_MAX_COUNT];
    uint64_t asked_us[XUSER_MAX_COUNT];  // when an empty slot was last asked
};
Input g_input;

// XInput from the system, whichever of its versions it has (1.4 since
// Windows 8, 9.1.0 since Vista), or none.
void load_pads() {
    g_input.pads_loaded = true;
    for (const wchar_t* name : {L"xinput1_4.dll", L"xinput1_3.dll", L"xinput9_1_0.dll"}) {
        HMODULE library = LoadLibraryW(name);
        if (library == nullptr) continue;
        g_input.get_state = reinterpret_cast<GetState>(reinterpret_cast<void*>(GetProcAddress(library, "XInputGetState")));
        if (g_input.get_state != nullptr) return;
        FreeLibrary(library);
    }
}

constexpr struct {
    WORD xinput;
    uint16_t pad;
} pad_buttons[] = {
    {XINPUT_GAMEPAD_DPAD_UP, PadUp},      {XINPUT_GAMEPAD_DPAD_DOWN, PadDown},
    {XINPUT_GAMEPAD_DPAD_LEFT, PadLeft},  {XINPUT_GAMEPAD_DPAD_RIGHT, PadRight},
    {XINPUT_GAMEPAD_A, PadA},             {XINPUT_GAMEPAD_B, PadB},
    {XINPUT_GAMEPAD_X, PadX},             {XINPUT_GAMEPAD_Y, PadY},
    {XINPUT_GAMEPAD_BACK, PadBack},       {XINPUT_GAMEPAD_START, PadStart},
    {XINPUT_GAMEPAD_LEFT_THUMB, PadOther}, {XINPUT_GAMEPAD_RIGHT_THUMB, PadOther},
    {XINPUT_GAMEPAD_LEFT_SHOULDER, PadOther}, {XINPUT_GAMEPAD_RIGHT_SHOULDER, PadOther},
};

void read_pads(WindowHost* host, uint64_t at_us) {
    if (!g_input.pads_loaded) load_pads();
    if (g_input.get_state == nullptr) return;
    for (DWORD slot = 0; slot < XUSER_MAX_COUNT; ++slot) {
        if (!g_input.plugged[slot] && at_us - g_input.asked_us[slot] < pad_plug_interval_us &&
            g_input.asked_us[slot] != 0)
            continue;
        XINPUT_STATE xinput{};
        bool plugged = g_input.get_state(slot, &xinput) == ERROR_SUCCESS;
        g_input.asked_us[slot] = at_us;
        if (!plugged) {
            if (g_input.plugged[slot]) window_pad_gone(host, static_cast<int>(slot));
            g_input.plugged[slot] = false;
            continue;
        }
        g_input.plugged[slot] = true;
        PadState state{};
        for (const auto& b : pad_buttons)
            if ((xinput.Gamepad.wButtons & b.xinput) != 0) state.buttons |= b.pad;
        // XInput's stick counts up as positive.
        state.stick_x = xinput.Gamepad.sThumbLX;
        state.stick_y = static_cast<int16_t>(xinput.Gamepad.sThumbLY == -32768 ? 32767 : -xinput.Gamepad.sThumbLY);
        window_pad(host, static_cast<int>(slot), state, at_us);
    }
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

}  // namespace

void input_pump(WindowHost* host, uint64_t at_us) {
    // Reading a pad plugged in is a copy of what XInput keeps, at every
    // look; the messages are what costs.
    read_pads(host, at_us);
    if (!g_input.look_now && at_us - g_input.last_look_us < look_interval_us) return;
    g_input.last_look_us = at_us;
    g_input.look_now = false;
    messages_take();
}

uint64_t input_pad_wake(uint64_t at_us, uint64_t wake_us) {
    for (bool plugged : g_input.plugged)
        if (plugged && at_us + pad_look_interval_us < wake_us) return at_us + pad_look_interval_us;
    return wake_us;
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
