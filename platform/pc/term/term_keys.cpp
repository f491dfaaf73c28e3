// term_keys.cpp -- a terminal's bytes as the PC's keys.
#include "platform/pc/term/term_keys.h"

#include <string.h>

namespace {

constexpr uint8_t esc = 0x1B;
constexpr BiosKey no_key = {KeyAction::None, 0, 0};

// The printable characters of a US keyboard: the key, and whether Shift
// makes it.
struct CharacterKey {
    char character;
    PcKey key;
    bool shift;
};
constexpr CharacterKey character_keys[] = {
    {'1', PcKey::Digit1, false}, {'2', PcKey::Digit2, false}, {'3', PcKey::Digit3, false},
    {'4', PcKey::Digit4, false}, {'5', PcKey::Digit5, false}, {'6', PcKey::Digit6, false},
    {'7', PcKey::Digit7, false}, {'8', PcKey::Digit8, false}, {'9', PcKey::Digit9, false},
    {'0', PcKey::Digit0, false}, {'-', PcKey::Minus, false},  {'=', PcKey::Equals, false},
    {'[', PcKey::LeftBracket, false}, {']', PcKey::RightBracket, false}, {';', PcKey::Semicolon, false},
    {'\'', PcKey::Quote, false}, {'`', PcKey::Backquote, false}, {'\\', PcKey::Backslash, false},
    {',', PcKey::Comma, false},  {'.', PcKey::Period, false}, {'/', PcKey::Slash, false},
    {' ', PcKey::Space, false},  {'!', PcKey::Digit1, true},  {'@', PcKey::Digit2, true},
    {'#', PcKey::Digit3, true},  {'$', PcKey::Digit4, true},  {'%', PcKey::Digit5, true},
    {'^', PcKey::Digit6, true},  {'&', PcKey::Digit7, true},  {'*', PcKey::Digit8, true},
    {'(', PcKey::Digit9, true},  {')', PcKey::Digit0, true},  {'_', PcKey::Minus, true},
    {'+', PcKey::Equals, true},  {'{', PcKey::LeftBracket, true}, {'}', PcKey::RightBracket, true},
    {':', PcKey::Semicolon, true}, {'"', PcKey::Quote, true}, {'~', PcKey::Backquote, true},
    {'|', PcKey::Backslash, true}, {'<', PcKey::Comma, true}, {'>', PcKey::Period, true},
    {'?', PcKey::Slash, true},
};

// The key of one byte, without Alt; PcKey::None for none.
PcKey byte_key(uint8_t byte, uint8_t* modifiers) {
    if (byte >= 'a' && byte <= 'z') return static_cast<PcKey>(static_cast<uint8_t>(PcKey::A) + (byte - 'a'));
    if (byte >= 'A' && byte <= 'Z') {
        *modifiers |= ModShift;
        return static_cast<PcKey>(static_cast<uint8_t>(PcKey::A) + (byte - 'A'));
    }
    switch (byte) {
        case '\t': return PcKey::Tab;
        case '\r': return PcKey::Enter;
        case '\n': *modifiers |= ModCtrl; return PcKey::Enter;
        case 0x7F: return PcKey::Backspace;
        case 0x08: *modifiers |= ModCtrl; return PcKey::Backspace;
        case esc: return PcKey::Escape;
        default: break;
    }
    // The other control characters are Ctrl with a letter.
    if (byte >= 1 && byte <= 26) {
        *modifiers |= ModCtrl;
        return static_cast<PcKey>(static_cast<uint8_t>(PcKey::A) + (byte - 1));
    }
    for (const CharacterKey& key : character_keys) {
        if (static_cast<uint8_t>(key.character) != byte) continue;
        if (key.shift) *modifiers |= ModShift;
        return key.key;
    }
    return PcKey::None;
}

BiosKey key_of(PcKey key, uint8_t modifiers) {
    if (key == PcKey::None) return no_key;
    return translate_key(key, modifiers);
}

// The key that a sequence's last byte names (ESC [ 1 ; 5 A, ESC O P).
PcKey final_key(uint8_t final) {
    switch (final) {
        case 'A': return PcKey::Up;
        case 'B': return PcKey::Down;
        case 'C': return PcKey::Right;
        case 'D': return PcKey::Left;
        case 'H': return PcKey::Home;
        case 'F': return PcKey::End;
        case 'E': return PcKey::Keypad5;
        case 'P': return PcKey::F1;
        case 'Q': return PcKey::F2;
        case 'R': return PcKey::F3;
        case 'S': return PcKey::F4;
        default: return PcKey::None;
    }
}

// The key of ESC [ number ~.
PcKey tilde_key(unsigned number) {
    switch (number) {
        case 1: case 7: return PcKey::Home;
        case 2: return PcKey::Insert;
        case 3: return PcKey::Delete;
        case 4: case 8: return PcKey::End;
        case 5: return PcKey::PageUp;
        case 6: return PcKey::PageDown;
        case 11: return PcKey::F1;
        case 12: return PcKey::F2;
        case 13: return PcKey::F3;
        case 14: return PcKey::F4;
        case 15: return PcKey::F5;
        case 17: return PcKey::F6;
        case 18: return PcKey::F7;
        case 19: return PcKey::F8;
        case 20: return PcKey::F9;
        case 21: return PcKey::F10;
        case 23: return PcKey::F11;
        case 24: return PcKey::F12;
        default: return PcKey::None;
    }
}

// A sequence's modifier parameter: 1 + Shift 1, Alt 2, Ctrl 4.
uint8_t parameter_modifiers(unsigned parameter) {
    if (parameter < 2) return 0;
    unsigned bits = parameter - 1;
    uint8_t modifiers = 0;
    if (bits & 1) modifiers |= ModShift;
    if (bits & 2) modifiers |= ModAlt;
    if (bits & 4) modifiers |= ModCtrl;
    return modifiers;
}

// ESC [ ...: how far the sequence goes (0 while it may go on), and its key.
size_t read_csi(const uint8_t* bytes, size_t count, bool more_may_come, BiosKey* key) {
    *key = no_key;
    unsigned parameters[4] = {0, 0, 0, 0};
    int parameter = 0;
    bool private_sequence = false;  // an answer of the terminal's (ESC [ ? ...)
    for (size_t i = 2; i < count; ++i) {
        uint8_t b = bytes[i];
        if (b >= '0' && b <= '9') {
            if (parameter < 4 && parameters[parameter] < 10000) parameters[parameter] = parameters[parameter] * 10 + (b - '0');
        } else if (b == ';' || b == ':') {
            ++parameter;
        } else if (b >= 0x3C && b <= 0x3F) {
            private_sequence = true;
        } else if (b >= 0x20 && b <= 0x2F) {
            // An intermediate byte: no key of ours has one.
            private_sequence = true;
        } else if (b >= 0x40 && b <= 0x7E) {
            if (private_sequence) return i + 1;
            uint8_t modifiers = parameter_modifiers(parameters[1]);
            PcKey pressed = b == '~' ? tilde_key(parameters[0]) : final_key(b);
            *key = key_of(pressed, modifiers);
            return i + 1;
        } else {
            // Not a sequence after all: the Esc and the bracket were typed.
            return 2;
        }
    }
    if (more_may_come) return 0;
    return count;
}

// A string the terminal sends (ESC _ ... ESC \, ESC P ... ESC \): to its end.
size_t read_string(const uint8_t* bytes, size_t count, bool more_may_come) {
    for (size_t i = 2; i < count; ++i) {
        if (bytes[i] == 0x07) return i + 1;
        if (bytes[i] == esc && i + 1 < count && bytes[i + 1] == '\\') return i + 2;
    }
    return more_may_come ? 0 : count;
}

// The bytes of one UTF-8 character from its first.
size_t utf8_length(uint8_t first) {
    if (first >= 0xF0) return 4;
    if (first >= 0xE0) return 3;
    if (first >= 0xC0) return 2;
    return 1;
}

}  // namespace

size_t read_terminal_key(const uint8_t* bytes, size_t count, bool more_may_come, BiosKey* key) {
    *key = no_key;
    if (count == 0) return 0;
    uint8_t first = bytes[0];
    if (first == 0x03) {
        // Ctrl+C, as DOS takes it: Ctrl-Break.
        *key = {KeyAction::Break, 0, 0};
        return 1;
    }
    if (first >= 0x80) {
        // A character off the PC's keyboard.
        size_t length = utf8_length(first);
        if (length > count) return more_may_come ? 0 : count;
        return length;
    }
    if (first != esc) {
        uint8_t modifiers = 0;
        PcKey pressed = byte_key(first, &modifiers);
        *key = key_of(pressed, modifiers);
        return 1;
    }
    if (count == 1) {
        if (more_may_come) return 0;
        *key = key_of(PcKey::Escape, 0);
        return 1;
    }
    uint8_t second = bytes[1];
    if (second == '[') return read_csi(bytes, count, more_may_come, key);
    if (second == '_' || second == 'P' || second == ']') {
        // A terminal's string.  ESC P is Alt+Shift+P too, which no key of
        // ours needs: the string wins.
        return read_string(bytes, count, more_may_come);
    }
    if (second == 'O') {
        if (count == 2) {
            if (more_may_come) return 0;
            *key = key_of(PcKey::O, ModAlt | ModShift);
            return 2;
        }
        *key = key_of(final_key(bytes[2]), 0);
        return 3;
    }
    if (second == esc) {
        // Esc typed twice, or Alt with a sequence: the first is the Esc key.
        *key = key_of(PcKey::Escape, 0);
        return 1;
    }
    // Alt with a key: the terminal sends Esc before it.
    uint8_t modifiers = ModAlt;
    PcKey pressed = byte_key(second, &modifiers);
    *key = key_of(pressed, modifiers);
    return 2;
}
