// keys.h -- the BIOS key table: what a key press on the host means to the
// emulated PC's keyboard.  The table knows the PC's keys by a name of their
// own, onto which each host maps its key names (sdl_keys.h for the window,
// dom_keys.h for the browser), so that every host types the same key words.
#pragma once

#include <stdint.h>

// The keys of a PC keyboard, named after their place on it.  The letters
// are in alphabetical order.
enum class PcKey : uint8_t {
    None,  // no PC key (a lone modifier, an unknown key)
    Escape,
    Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9, Digit0,
    Minus, Equals, Backspace, Tab, LeftBracket, RightBracket, Enter,
    Semicolon, Quote, Backquote, Backslash, Comma, Period, Slash, Space,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Home, Up, PageUp, Left, Right, End, Down, PageDown, Insert, Delete, Pause,
    KeypadDivide, KeypadMultiply, KeypadMinus, KeypadPlus, KeypadEnter,
    Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9, KeypadPeriod,
};

// Esc as the BIOS gives it: its character and scan code, and the two as
// the key word of the keyboard buffer.
constexpr uint8_t escape_character = 27;
constexpr uint8_t escape_scan = 0x01;
constexpr uint16_t escape_key_word = escape_scan << 8 | escape_character;

// The modifier state at a press, as bits.
enum KeyModifier : uint8_t {
    ModShift = 1,
    ModCtrl = 2,
    ModAlt = 4,
    ModCapsLock = 8,
    ModNumLock = 16,
};

// What a key press on the host means to the PC.
enum class KeyAction : uint8_t {
    None,              // no BIOS key (a lone modifier, an unknown key)
    Type,              // put character and scan into the keyboard buffer
    Break,             // Ctrl-Break
    ToggleFullscreen,  // Alt+Enter
    // Keys of the window itself, which the PC never sees:
    Capture,      // Ctrl+F5: a screenshot
    TogglePause,  // Alt+Pause, or Alt+P where there is no Pause key
    ToggleMute,   // Ctrl+F8, or Alt+M
    ShowKeys,     // F1: the keys over the picture, until a key
};
struct BiosKey {
    KeyAction action;
    uint8_t character;
    uint8_t scan;
};
// key is the PC key pressed, modifiers the KeyModifier bits at the press.
BiosKey translate_key(PcKey key, uint8_t modifiers);
