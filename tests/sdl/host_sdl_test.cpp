// host_sdl_test.cpp -- the SDL backend's own logic without a window:
// SDL's keys into BIOS keys and the keyboard buffer, the window's close,
// and the sound off and on through SDL's speaker.
#include <gtest/gtest.h>
#if ANIM_WAYLAND_BUILT
#include <xkbcommon/xkbcommon-keysyms.h>
#endif

#include <dirent.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "platform/pc/pc.h"
#include "platform/pc/kit/capture.h"
#include "platform/pc/kit/changes.h"
#include "platform/pc/kit/picture.h"
#include "platform/pc/kit/scaler.h"
#include "platform/pc/sdl/sdl_keys.h"
#if ANIM_WAYLAND_BUILT
#include "platform/pc/sdl/wayland_keys.h"
#endif
#include "platform/pc/kit/tone.h"
#include "platform/pc/kit/view.h"
#include "platform/pc/kit/program.h"
#include "platform/pc/kit/window_host.h"
#include "platform/pc/sdl/window.h"
#include "platform/platform.h"
#include "tests/sdl/png_read.h"
#include "tests/support/fixture_dir.h"

namespace {

// A fresh window over the SDL backend, as a program's start has it.
void start_window(const WindowSettings& settings) {
    // The host's state is one global, shared by the tests in this program, so a mute, a tone or a
    // counted close could carry over from an earlier test. It is replaced before window_start_host
    // runs; the other way round, the assignment would wipe out what the start had set.
    g_window_host = WindowHost{};
    window_start_host(settings, &sdl_window_backend);
}

// One key press and what translate_sdl_key must make of it. The character and scan are compared
// only for rows whose action is Type; in the other rows their zeros are fillers.
struct KeyCase {
    const char* name;
    SDL_Keycode sym;
    uint16_t mod;
    KeyAction action;
    uint8_t character;
    uint8_t scan;
};

// Short alias that keeps the table's rows on one line each.
constexpr KeyAction type = KeyAction::Type;

// The scan is not fixed per key: Left gives 0x4B but 0x73 with Ctrl, and F1 gives 0x54 with Shift
// and 0x5E with Ctrl. Ctrl with a letter gives its place in the alphabet, so Ctrl+X is 24. Caps
// Lock and Shift cancel each other on letters, and Caps Lock leaves digits alone. Keys without a
// character have 0 there. The host's own shortcuts sit beside near misses that must still reach
// the PC, such as Ctrl+F5 and plain F5.
const KeyCase key_cases[] = {
    {"up", SDLK_UP, KMOD_NONE, type, 0, 0x48},
    {"down", SDLK_DOWN, KMOD_NONE, type, 0, 0x50},
    {"left", SDLK_LEFT, KMOD_NONE, type, 0, 0x4B},
    {"right", SDLK_RIGHT, KMOD_NONE, type, 0, 0x4D},
    {"left with Num Lock", SDLK_LEFT, KMOD_NUM, type, 0, 0x4B},
    {"shift+up", SDLK_UP, KMOD_LSHIFT, type, 0, 0x48},
    {"ctrl+left", SDLK_LEFT, KMOD_RCTRL, type, 0, 0x73},
    {"esc", SDLK_ESCAPE, KMOD_NONE, type, 27, 0x01},
    {"shift+esc", SDLK_ESCAPE, KMOD_RSHIFT, type, 27, 0x01},
    {"ctrl+a", SDLK_a, KMOD_LCTRL, type, 1, 0x1E},
    {"ctrl+e", SDLK_e, KMOD_LCTRL, type, 5, 0x12},
    {"ctrl+x", SDLK_x, KMOD_RCTRL, type, 24, 0x2D},
    {"ctrl+s", SDLK_s, KMOD_LCTRL, type, 19, 0x1F},
    {"ctrl+d", SDLK_d, KMOD_LCTRL, type, 4, 0x20},
    {"ctrl+shift+z", SDLK_z, KMOD_LCTRL | KMOD_LSHIFT, type, 26, 0x2C},
    {"a", SDLK_a, KMOD_NONE, type, 'a', 0x1E},
    {"shift+q", SDLK_q, KMOD_LSHIFT, type, 'Q', 0x10},
    {"caps m", SDLK_m, KMOD_CAPS, type, 'M', 0x32},
    {"caps+shift m", SDLK_m, KMOD_CAPS | KMOD_RSHIFT, type, 'm', 0x32},
    {"alt+x", SDLK_x, KMOD_LALT, type, 0, 0x2D},
    {"1", SDLK_1, KMOD_NONE, type, '1', 0x02},
    {"shift+1", SDLK_1, KMOD_LSHIFT, type, '!', 0x02},
    {"0", SDLK_0, KMOD_NONE, type, '0', 0x0B},
    {"9 with Caps Lock", SDLK_9, KMOD_CAPS, type, '9', 0x0A},
    {"space", SDLK_SPACE, KMOD_NONE, type, ' ', 0x39},
    {"enter", SDLK_RETURN, KMOD_NONE, type, 13, 0x1C},
    {"keypad enter", SDLK_KP_ENTER, KMOD_NONE, type, 13, 0x1C},
    {"ctrl+enter", SDLK_RETURN, KMOD_LCTRL, type, 10, 0x1C},
    {"backspace", SDLK_BACKSPACE, KMOD_NONE, type, 8, 0x0E},
    {"tab", SDLK_TAB, KMOD_NONE, type, 9, 0x0F},
    {"shift+tab", SDLK_TAB, KMOD_LSHIFT, type, 0, 0x0F},
    {"f1 alone shows the keys", SDLK_F1, KMOD_NONE, KeyAction::ShowKeys, 0, 0},
    {"ctrl+f1 still the PC's", SDLK_F1, KMOD_LCTRL, type, 0, 0x5E},
    {"f10", SDLK_F10, KMOD_NONE, type, 0, 0x44},
    {"f11", SDLK_F11, KMOD_NONE, type, 0, 0x85},
    {"f12", SDLK_F12, KMOD_NONE, type, 0, 0x86},
    {"shift+f1", SDLK_F1, KMOD_LSHIFT, type, 0, 0x54},
    {"home", SDLK_HOME, KMOD_NONE, type, 0, 0x47},
    {"end", SDLK_END, KMOD_NONE, type, 0, 0x4F},
    {"page up", SDLK_PAGEUP, KMOD_NONE, type, 0, 0x49},
    {"page down", SDLK_PAGEDOWN, KMOD_NONE, type, 0, 0x51},
    {"insert", SDLK_INSERT, KMOD_NONE, type, 0, 0x52},
    {"delete", SDLK_DELETE, KMOD_NONE, type, 0, 0x53},
    {"keypad 8, Num Lock", SDLK_KP_8, KMOD_NUM, type, '8', 0x48},
    {"keypad 8, no Num Lock", SDLK_KP_8, KMOD_NONE, type, 0, 0x48},
    {"keypad 4, Num Lock and shift", SDLK_KP_4, KMOD_NUM | KMOD_LSHIFT, type, 0, 0x4B},
    {"ctrl+pause", SDLK_PAUSE, KMOD_LCTRL, KeyAction::Break, 0, 0},
    {"pause alone", SDLK_PAUSE, KMOD_NONE, KeyAction::None, 0, 0},
    {"alt+enter", SDLK_RETURN, KMOD_RALT, KeyAction::ToggleFullscreen, 0, 0},
    {"ctrl+f5", SDLK_F5, KMOD_LCTRL, KeyAction::Capture, 0, 0},
    {"f5 alone still the PC's", SDLK_F5, KMOD_NONE, type, 0, 0x3F},
    {"alt+f5 still the PC's", SDLK_F5, KMOD_LALT, type, 0, 0x6C},
    {"alt+pause", SDLK_PAUSE, KMOD_LALT, KeyAction::TogglePause, 0, 0},
    {"alt+p", SDLK_p, KMOD_RALT, KeyAction::TogglePause, 0, 0},
    {"ctrl+p still the PC's", SDLK_p, KMOD_LCTRL, type, 16, 0x19},
    {"ctrl+alt+pause breaks", SDLK_PAUSE, KMOD_LCTRL | KMOD_LALT, KeyAction::Break, 0, 0},
    {"ctrl+f8", SDLK_F8, KMOD_RCTRL, KeyAction::ToggleMute, 0, 0},
    {"alt+m", SDLK_m, KMOD_LALT, KeyAction::ToggleMute, 0, 0},
    {"m still the PC's", SDLK_m, KMOD_NONE, type, 'm', 0x32},
    {"left shift alone", SDLK_LSHIFT, KMOD_LSHIFT, KeyAction::None, 0, 0},
    {"ctrl+1: nothing on a PC", SDLK_1, KMOD_LCTRL, KeyAction::None, 0, 0},
};

TEST(HostSdlKeys, HostKeysWithModifiersBecomeBiosKeys) {
    for (const KeyCase& c : key_cases) {
        BiosKey key = translate_sdl_key(c.sym, c.mod);
        // The enums are cast to int so that a failure prints numbers. EXPECT with the row's name
        // lets the loop go on and report each failing row.
        EXPECT_EQ(static_cast<int>(key.action), static_cast<int>(c.action)) << c.name;
        // The other actions are carried out by the host or stand for no key at all, so there is no
        // BIOS key to compare.
        if (c.action != KeyAction::Type) continue;
        EXPECT_EQ(key.character, c.character) << c.name;
        EXPECT_EQ(key.scan, c.scan) << c.name;
    }
}

#if ANIM_WAYLAND_BUILT
// Wayland's keys come as keysyms of the key's first level, which must name
// the PC key on that place of the keyboard.
struct KeysymCase {
    const char* name;
    uint32_t keysym;
    PcKey key;
};
// The keypad's 7 arrives as KP_Home or KP_7 depending on Num Lock, and both must name the same PC
// key, since a PcKey stands for a place on the keyboard and not for what it types. The last three
// rows have no place in PcKey and must give None.
constexpr KeysymCase keysym_cases[] = {
    {"a", XKB_KEY_a, PcKey::A},
    {"a layout's capital A", XKB_KEY_A, PcKey::A},
    {"z", XKB_KEY_z, PcKey::Z},
    {"1", XKB_KEY_1, PcKey::Digit1},
    {"minus", XKB_KEY_minus, PcKey::Minus},
    {"space", XKB_KEY_space, PcKey::Space},
    {"backslash", XKB_KEY_backslash, PcKey::Backslash},
    {"escape", XKB_KEY_Escape, PcKey::Escape},
    {"return", XKB_KEY_Return, PcKey::Enter},
    {"left", XKB_KEY_Left, PcKey::Left},
    {"down", XKB_KEY_Down, PcKey::Down},
    {"page up", XKB_KEY_Prior, PcKey::PageUp},
    {"f12", XKB_KEY_F12, PcKey::F12},
    {"pause", XKB_KEY_Pause, PcKey::Pause},
    {"keypad 7 without num lock", XKB_KEY_KP_Home, PcKey::Keypad7},
    {"keypad 7 with num lock", XKB_KEY_KP_7, PcKey::Keypad7},
    {"keypad period", XKB_KEY_KP_Delete, PcKey::KeypadPeriod},
    {"keypad enter", XKB_KEY_KP_Enter, PcKey::KeypadEnter},
    {"shift: no PC key", XKB_KEY_Shift_L, PcKey::None},
    {"e acute: no PC key", XKB_KEY_eacute, PcKey::None},
    {"a volume key: no PC key", XKB_KEY_XF86AudioLowerVolume, PcKey::None},
};

TEST(HostSdlKeys, WaylandKeysymsNameThePcKeys) {
    for (const KeysymCase& c : keysym_cases)
        EXPECT_EQ(static_cast<int>(pc_key_from_sdl(sdl_key_from_keysym(c.keysym))), static_cast<int>(c.key)) << c.name;
    // Volume and Shift both end as PcKey::None in the table, which cannot show at which step they
    // were lost. These two lines look at the first step alone: the volume key is already unknown
    // to it, while Shift is a known SDL key that only the second step turns away.
    EXPECT_EQ(sdl_key_from_keysym(XKB_KEY_XF86AudioLowerVolume), SDLK_UNKNOWN);
    EXPECT_EQ(sdl_key_from_keysym(XKB_KEY_Shift_L), SDLK_LSHIFT);
}
#else
// It has the same name as the real test, so a build without Wayland reports it as skipped instead
// of silently lacking it.
TEST(HostSdlKeys, WaylandKeysymsNameThePcKeys) {
    GTEST_SKIP() << "the window on Wayland is not built (ANIM_WAYLAND, libwayland-dev, libxkbcommon-dev)";
}
#endif

SDL_Event key_down(SDL_Keycode sym, uint16_t mod) {
    // Everything but the type, key and modifiers stays zero, the repeat flag and window id
    // included. A held key is therefore played as the same press sent twice.
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    return event;
}

SDL_Event window_close() {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    return event;
}

// The keys in the PC's buffer once it has taken the window's input.
std::vector<uint16_t> waiting_keys() {
    // Called for its effect, with the answer dropped: keys handed to the window count here only
    // after the PC has fetched them.
    key_waiting();
    // One place more than the fifteen keys the buffer may hold, so a sixteenth key kept by mistake
    // would show in the count.
    uint16_t keys[16];
    // This copies the keys without removing them, so a test can look at the buffer and still read
    // the same keys with get_key afterwards.
    uint8_t count = pc_keys_waiting(keys, 16);
    return std::vector<uint16_t>(keys, keys + count);
}

TEST(HostSdlKeys, KeysFillTheBufferOfFifteenAndTheRestAreDropped) {
    start_window(WindowSettings{});
    pc_power_on(conventional_heap_bytes);
    // Sixteen presses, a key repeat among them: the sixteenth is dropped.
    const SDL_Keycode syms[16] = {SDLK_a, SDLK_b, SDLK_UP, SDLK_UP, SDLK_c, SDLK_d, SDLK_e, SDLK_f,
                                  SDLK_g, SDLK_h, SDLK_i, SDLK_j, SDLK_k, SDLK_l, SDLK_ESCAPE, SDLK_n};
    for (SDL_Keycode sym : syms) host_sdl_handle_event(key_down(sym, KMOD_NONE));
    std::vector<uint16_t> keys = waiting_keys();
    // ASSERT, not EXPECT: with fewer keys the indexes below would read past the vector's end.
    ASSERT_EQ(keys.size(), 15u);
    // A key word has the scan in its high byte and the character in its low one: A is 0x1E and 'a'
    // is 0x61, giving 0x1E61. The arrows below have no character, hence 0x4800.
    EXPECT_EQ(keys[0], 0x1E61);
    EXPECT_EQ(keys[1], 0x3062);
    EXPECT_EQ(keys[2], 0x4800);
    EXPECT_EQ(keys[3], 0x4800);
    // Esc was the fifteenth press, scan 0x01 with character 27 (0x1B). Finding it last shows that
    // the dropped key is the newest one, N, and that no older key was pushed out.
    EXPECT_EQ(keys[14], 0x011B);
}

TEST(HostSdlKeys, CtrlBreakReachesTheBuffer) {
    start_window(WindowSettings{});
    pc_power_on(conventional_heap_bytes);
    host_sdl_handle_event(key_down(SDLK_PAUSE, KMOD_RCTRL));
    // The BIOS leaves an empty key word for Ctrl-Break.
    EXPECT_EQ(waiting_keys(), std::vector<uint16_t>({0x0000}));
}

// The close button is no key: with the buffer full of typed keys the PC
// still hands the program the Esc that ends the show and the one that ends
// its closing wait, and the typed keys stay.
TEST(HostSdlKeys, TheCloseButtonEndsTheShowAndTheWaitThoughTheBufferIsFull) {
    start_window(WindowSettings{});
    pc_power_on(conventional_heap_bytes);
    // Twenty presses against fifteen places: five are dropped, and the buffer is full when the
    // close arrives.
    for (int i = 0; i < 20; ++i) host_sdl_handle_event(key_down(SDLK_a, KMOD_NONE));
    host_sdl_handle_event(window_close());
    EXPECT_EQ(waiting_keys().size(), 15u);
    // The Esc of the close comes ahead of the fifteen typed keys, though it was asked for after
    // them.
    EXPECT_EQ(get_key(), 27);
    EXPECT_TRUE(key_waiting());
    EXPECT_EQ(get_key(), 27);
    EXPECT_EQ(get_key(), 'a');
    // Of the three keys read only the 'a' came out of the buffer, so 15 becomes 14; the two Escs
    // took no place in it.
    EXPECT_EQ(waiting_keys().size(), 14u);
}

// A second close ends the program the way Ctrl-Break ends it: the PC has
// the break's empty key word behind the close (with a full buffer the word
// is dropped and the break still acted on: the PC's own tests show it).
TEST(HostSdlKeys, ASecondCloseIsCtrlBreak) {
    start_window(WindowSettings{});
    pc_power_on(conventional_heap_bytes);
    host_sdl_handle_event(window_close());
    host_sdl_handle_event(window_close());
    // Two closes leave a single word: the first adds none to the buffer, and the second adds the
    // same empty word as Ctrl-Break.
    EXPECT_EQ(waiting_keys(), std::vector<uint16_t>({0x0000}));
}

TEST(HostSdlSpeaker, SoundOffSilencesTheToneUntilItIsOnAgain) {
    // No pc_power_on here: the test calls the host's tone and event functions directly and does
    // not use the keyboard buffer.
    start_window(WindowSettings{});
    host_tone(1193);
    EXPECT_EQ(host_sdl_sounding_divisor(), 1193);
    host_sdl_handle_event(key_down(SDLK_F8, KMOD_LCTRL));
    // The shortcut acts as soon as the event is handled, with no key_waiting call needed in
    // between.
    EXPECT_EQ(host_sdl_sounding_divisor(), 0) << "Ctrl+F8 turns the sound off";
    // A different divisor from the first, so that the check after Alt+M can tell the latest tone
    // from the one that was playing when the sound went off.
    host_tone(2386);
    EXPECT_EQ(host_sdl_sounding_divisor(), 0) << "a tone while the sound is off stays silent";
    host_sdl_handle_event(key_down(SDLK_m, KMOD_LALT));
    EXPECT_EQ(host_sdl_sounding_divisor(), 2386) << "Alt+M turns it on again, with the tone the PC asks for now";
    // A divisor of zero means no tone.
    host_tone(0);
    EXPECT_EQ(host_sdl_sounding_divisor(), 0);

    WindowSettings muted;
    muted.muted = true;
    // The second half begins with the sound off from the start. The tone asked for meanwhile must
    // still be remembered, as one Ctrl+F8 is enough to make 1193 sound.
    start_window(muted);
    host_tone(1193);
    EXPECT_EQ(host_sdl_sounding_divisor(), 0) << "--mute";
    host_sdl_handle_event(key_down(SDLK_F8, KMOD_RCTRL));
    EXPECT_EQ(host_sdl_sounding_divisor(), 1193);
    // Stops the tone and puts back a host with default settings, so that neither stays in the
    // shared global after this test.
    host_tone(0);
    start_window(WindowSettings{});
}

}  // namespace
