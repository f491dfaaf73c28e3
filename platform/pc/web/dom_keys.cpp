// dom_keys.cpp -- the DOM's key codes onto the PC's keys.
#include "platform/pc/web/dom_keys.h"

#include <string.h>

namespace {

// Turns the two names a browser gives a keydown event into one PC key, and hands that key with the
// packed modifier bits to the shared key table. A single Latin letter in the key name decides
// first, so letters follow the layout; otherwise the code name decides, by its "Key" form or by a
// search of the table. Nothing is kept between calls.
struct DomKey {
    const char* code;
    // Two codes may share a key, as Backslash and IntlBackslash do, so the table cannot be read
    // backwards.
    PcKey key;
};

// KeyboardEvent.code of every key but the letters.
constexpr DomKey dom_keys[] = {
    {"Escape", PcKey::Escape},
    {"Digit1", PcKey::Digit1},
    {"Digit2", PcKey::Digit2},
    {"Digit3", PcKey::Digit3},
    {"Digit4", PcKey::Digit4},
    {"Digit5", PcKey::Digit5},
    {"Digit6", PcKey::Digit6},
    {"Digit7", PcKey::Digit7},
    {"Digit8", PcKey::Digit8},
    {"Digit9", PcKey::Digit9},
    {"Digit0", PcKey::Digit0},
    {"Minus", PcKey::Minus},
    {"Equal", PcKey::Equals},
    {"Backspace", PcKey::Backspace},
    {"Tab", PcKey::Tab},
    {"BracketLeft", PcKey::LeftBracket},
    {"BracketRight", PcKey::RightBracket},
    {"Enter", PcKey::Enter},
    {"Semicolon", PcKey::Semicolon},
    {"Quote", PcKey::Quote},
    {"Backquote", PcKey::Backquote},
    {"Backslash", PcKey::Backslash},
    {"IntlBackslash", PcKey::Backslash},
    {"Comma", PcKey::Comma},
    {"Period", PcKey::Period},
    {"Slash", PcKey::Slash},
    {"Space", PcKey::Space},
    {"F1", PcKey::F1},
    {"F2", PcKey::F2},
    {"F3", PcKey::F3},
    {"F4", PcKey::F4},
    {"F5", PcKey::F5},
    {"F6", PcKey::F6},
    {"F7", PcKey::F7},
    {"F8", PcKey::F8},
    {"F9", PcKey::F9},
    {"F10", PcKey::F10},
    {"F11", PcKey::F11},
    {"F12", PcKey::F12},
    {"Home", PcKey::Home},
    {"ArrowUp", PcKey::Up},
    {"PageUp", PcKey::PageUp},
    {"ArrowLeft", PcKey::Left},
    {"ArrowRight", PcKey::Right},
    {"End", PcKey::End},
    {"ArrowDown", PcKey::Down},
    {"PageDown", PcKey::PageDown},
    {"Insert", PcKey::Insert},
    {"Delete", PcKey::Delete},
    {"Pause", PcKey::Pause},
    {"NumpadDivide", PcKey::KeypadDivide},
    {"NumpadMultiply", PcKey::KeypadMultiply},
    {"NumpadSubtract", PcKey::KeypadMinus},
    {"NumpadAdd", PcKey::KeypadPlus},
    {"NumpadEnter", PcKey::KeypadEnter},
    {"Numpad0", PcKey::Keypad0},
    {"Numpad1", PcKey::Keypad1},
    {"Numpad2", PcKey::Keypad2},
    {"Numpad3", PcKey::Keypad3},
    {"Numpad4", PcKey::Keypad4},
    {"Numpad5", PcKey::Keypad5},
    {"Numpad6", PcKey::Keypad6},
    {"Numpad7", PcKey::Keypad7},
    {"Numpad8", PcKey::Keypad8},
    {"Numpad9", PcKey::Keypad9},
    {"NumpadDecimal", PcKey::KeypadPeriod},
};

// Counts from PcKey::A, so the letters must stay consecutive and in order in PcKey: 'c' and 'C'
// both give A + 2. None tells pc_key_from_dom that the character is no Latin letter.
PcKey letter(char c) {
    if (c >= 'a' && c <= 'z') return static_cast<PcKey>(static_cast<uint8_t>(PcKey::A) + (c - 'a'));
    if (c >= 'A' && c <= 'Z') return static_cast<PcKey>(static_cast<uint8_t>(PcKey::A) + (c - 'A'));
    return PcKey::None;
}

}  // namespace

PcKey pc_key_from_dom(const char* code, const char* key) {
    // A letter of the layout, whatever its place: the window goes by SDL's
    // layout keys for letters too.  With Ctrl, browsers still give the
    // letter.
    if (key != nullptr && key[0] != '\0' && key[1] == '\0' && letter(key[0]) != PcKey::None)
        return letter(key[0]);
    // Everything else by its place: Ctrl+Pause, say, gives the key name
    // "Cancel" but keeps the code "Pause".
    if (code == nullptr) return PcKey::None;
    // Serves layouts without Latin letters: a Cyrillic letter takes two bytes in UTF-8 and fails
    // the one-character test above, so "KeyA" gives A by its place.
    if (strncmp(code, "Key", 3) == 0 && code[3] != '\0' && code[4] == '\0') return letter(code[3]);
    for (const DomKey& dom : dom_keys)
        if (strcmp(dom.code, code) == 0) return dom.key;
    // An empty code ends here too, as no entry matches it.
    return PcKey::None;
}

// Each state sets its own bit: Shift with Caps Lock gives both, and neither cancels the other
// here.
uint8_t modifiers_from_dom(bool shift, bool ctrl, bool alt, bool caps_lock, bool num_lock) {
    uint8_t modifiers = 0;
    if (shift) modifiers |= ModShift;
    if (ctrl) modifiers |= ModCtrl;
    if (alt) modifiers |= ModAlt;
    if (caps_lock) modifiers |= ModCapsLock;
    if (num_lock) modifiers |= ModNumLock;
    return modifiers;
}

// The modifiers must come from the same event, since "a" and "A" reach translate_key as the same
// key. PcKey::None is passed on as well.
BiosKey translate_dom_key(const char* code, const char* key, uint8_t modifiers) {
    return translate_key(pc_key_from_dom(code, key), modifiers);
}
