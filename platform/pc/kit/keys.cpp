// keys.cpp -- the PC's keys as the BIOS keyboard gives them: the key words
// of the PC keyboard, plain and with Shift, Ctrl or Alt.
#include "platform/pc/kit/keys.h"

namespace {

// The BIOS key words (scan << 8 | character) of one key: plain, with Shift,
// with Ctrl, with Alt; 0 where the BIOS gives nothing.
struct KeyWords {
    PcKey key;
    // Each word holds the scan code in its high byte and the character in its low byte. Digit1's
    // plain 0x0231 is scan 0x02 with '1' (0x31). word_for picks the column, so the order here must
    // match the rows of key_words.
    uint16_t plain, shift, ctrl, alt;
};

// Searched from the top by translate_key, so the order of rows is free but a key needs a single
// row. Letters and the keypad's digit keys have none: their words are worked out before the
// search.
constexpr KeyWords key_words[] = {
    {PcKey::Escape, escape_key_word, escape_key_word, escape_key_word, 0x0100},
    {PcKey::Digit1, 0x0231, 0x0221, 0, 0x7800},
    {PcKey::Digit2, 0x0332, 0x0340, 0x0300, 0x7900},
    {PcKey::Digit3, 0x0433, 0x0423, 0, 0x7A00},
    {PcKey::Digit4, 0x0534, 0x0524, 0, 0x7B00},
    {PcKey::Digit5, 0x0635, 0x0625, 0, 0x7C00},
    {PcKey::Digit6, 0x0736, 0x075E, 0x071E, 0x7D00},
    {PcKey::Digit7, 0x0837, 0x0826, 0, 0x7E00},
    {PcKey::Digit8, 0x0938, 0x092A, 0, 0x7F00},
    {PcKey::Digit9, 0x0A39, 0x0A28, 0, 0x8000},
    {PcKey::Digit0, 0x0B30, 0x0B29, 0, 0x8100},
    {PcKey::Minus, 0x0C2D, 0x0C5F, 0x0C1F, 0x8200},
    {PcKey::Equals, 0x0D3D, 0x0D2B, 0, 0x8300},
    {PcKey::Backspace, 0x0E08, 0x0E08, 0x0E7F, 0x0E00},
    {PcKey::Tab, 0x0F09, 0x0F00, 0x9400, 0xA500},
    {PcKey::LeftBracket, 0x1A5B, 0x1A7B, 0x1A1B, 0x1A00},
    {PcKey::RightBracket, 0x1B5D, 0x1B7D, 0x1B1D, 0x1B00},
    {PcKey::Enter, 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},
    {PcKey::Semicolon, 0x273B, 0x273A, 0, 0x2700},
    {PcKey::Quote, 0x2827, 0x2822, 0, 0x2800},
    {PcKey::Backquote, 0x2960, 0x297E, 0, 0x2900},
    {PcKey::Backslash, 0x2B5C, 0x2B7C, 0x2B1C, 0x2B00},
    {PcKey::Comma, 0x332C, 0x333C, 0, 0x3300},
    {PcKey::Period, 0x342E, 0x343E, 0, 0x3400},
    {PcKey::Slash, 0x352F, 0x353F, 0, 0x3500},
    {PcKey::Space, 0x3920, 0x3920, 0x3920, 0x3920},
    {PcKey::F1, 0x3B00, 0x5400, 0x5E00, 0x6800},
    {PcKey::F2, 0x3C00, 0x5500, 0x5F00, 0x6900},
    {PcKey::F3, 0x3D00, 0x5600, 0x6000, 0x6A00},
    {PcKey::F4, 0x3E00, 0x5700, 0x6100, 0x6B00},
    {PcKey::F5, 0x3F00, 0x5800, 0x6200, 0x6C00},
    {PcKey::F6, 0x4000, 0x5900, 0x6300, 0x6D00},
    {PcKey::F7, 0x4100, 0x5A00, 0x6400, 0x6E00},
    {PcKey::F8, 0x4200, 0x5B00, 0x6500, 0x6F00},
    {PcKey::F9, 0x4300, 0x5C00, 0x6600, 0x7000},
    {PcKey::F10, 0x4400, 0x5D00, 0x6700, 0x7100},
    {PcKey::F11, 0x8500, 0x8700, 0x8900, 0x8B00},
    {PcKey::F12, 0x8600, 0x8800, 0x8A00, 0x8C00},
    {PcKey::Home, 0x4700, 0x4700, 0x7700, 0x9700},
    {PcKey::Up, 0x4800, 0x4800, 0x8D00, 0x9800},
    {PcKey::PageUp, 0x4900, 0x4900, 0x8400, 0x9900},
    {PcKey::Left, 0x4B00, 0x4B00, 0x7300, 0x9B00},
    {PcKey::Right, 0x4D00, 0x4D00, 0x7400, 0x9D00},
    {PcKey::End, 0x4F00, 0x4F00, 0x7500, 0x9F00},
    {PcKey::Down, 0x5000, 0x5000, 0x9100, 0xA000},
    {PcKey::PageDown, 0x5100, 0x5100, 0x7600, 0xA100},
    {PcKey::Insert, 0x5200, 0x5200, 0x9200, 0xA200},
    {PcKey::Delete, 0x5300, 0x5300, 0x9300, 0xA300},
    {PcKey::KeypadDivide, 0x352F, 0x352F, 0x9500, 0xA400},
    {PcKey::KeypadMultiply, 0x372A, 0x372A, 0x9600, 0x3700},
    {PcKey::KeypadMinus, 0x4A2D, 0x4A2D, 0x8E00, 0x4A00},
    {PcKey::KeypadPlus, 0x4E2B, 0x4E2B, 0x9000, 0x4E00},
    {PcKey::KeypadEnter, 0x1C0D, 0x1C0D, 0x1C0A, 0xA600},
};

// Keypad keys: the digit (with Num Lock, or Shift without it) or the
// cursor key they double as.
struct KeypadKey {
    PcKey key;
    // The full key word, not the bare digit: 0x4737 is scan 0x47 with '7'.
    uint16_t digit;
    PcKey cursor;  // PcKey::None: none
};

constexpr KeypadKey keypad_keys[] = {
    {PcKey::Keypad7, 0x4737, PcKey::Home},   {PcKey::Keypad8, 0x4838, PcKey::Up},
    {PcKey::Keypad9, 0x4939, PcKey::PageUp}, {PcKey::Keypad4, 0x4B34, PcKey::Left},
    {PcKey::Keypad5, 0x4C35, PcKey::None},   {PcKey::Keypad6, 0x4D36, PcKey::Right},
    {PcKey::Keypad1, 0x4F31, PcKey::End},    {PcKey::Keypad2, 0x5032, PcKey::Down},
    {PcKey::Keypad3, 0x5133, PcKey::PageDown}, {PcKey::Keypad0, 0x5230, PcKey::Insert},
    {PcKey::KeypadPeriod, 0x532E, PcKey::Delete},
};

// Scan codes of the letters a to z on the PC keyboard.
constexpr uint8_t letter_scans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                      0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                      0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Splits a key word into the two bytes of a BiosKey: 0x1E61 becomes character 0x61 and scan 0x1E.
// A zero word becomes KeyAction::None, so a combination marked 0 in the table types nothing.
BiosKey typed(uint16_t word) {
    if (word == 0) return {KeyAction::None, 0, 0};
    return {KeyAction::Type, static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>(word >> 8)};
}

// Alt wins over Ctrl and Ctrl over Shift when several are held: Ctrl+Shift+Tab gives Tab's Ctrl
// word, 0x9400.
uint16_t word_for(const KeyWords& key, bool shift, bool ctrl, bool alt) {
    if (alt) return key.alt;
    if (ctrl) return key.ctrl;
    return shift ? key.shift : key.plain;
}

}  // namespace

// The window's own keys and Ctrl-Break are tested first, because several of them also have key
// words that the later steps would type. Then come letters, the keypad and finally the table.
BiosKey translate_key(PcKey pressed, uint8_t modifiers) {
    bool shift = (modifiers & ModShift) != 0;
    bool ctrl = (modifiers & ModCtrl) != 0;
    bool alt = (modifiers & ModAlt) != 0;

    if (pressed == PcKey::Pause && ctrl) return {KeyAction::Break, 0, 0};
    // With Ctrl held as well this does not match, and the table gives Enter's Alt word 0x1C00.
    if ((pressed == PcKey::Enter || pressed == PcKey::KeypadEnter) && alt && !ctrl)
        return {KeyAction::ToggleFullscreen, 0, 0};
    if (pressed == PcKey::F5 && ctrl && !alt) return {KeyAction::Capture, 0, 0};
    // Must come before the letters, or Alt+P would be typed as 0x1900.
    if ((pressed == PcKey::Pause || pressed == PcKey::P) && alt && !ctrl) return {KeyAction::TogglePause, 0, 0};
    // The last test wants exactly one of Ctrl and Alt, so Ctrl+Alt+F8 goes on to the table as
    // 0x6F00.
    if (((pressed == PcKey::F8 && ctrl) || (pressed == PcKey::M && alt)) && ctrl != alt)
        return {KeyAction::ToggleMute, 0, 0};
    // Caps Lock and Num Lock are left out of the mask, so F1 works with either on; Shift+F1 still
    // types 0x5400.
    if (pressed == PcKey::F1 && (modifiers & (ModShift | ModCtrl | ModAlt)) == 0) return {KeyAction::ShowKeys, 0, 0};

    // Relies on A to Z being consecutive in PcKey, which also keeps the index within 0 to 25.
    if (pressed >= PcKey::A && pressed <= PcKey::Z) {
        uint8_t index = static_cast<uint8_t>(static_cast<uint8_t>(pressed) - static_cast<uint8_t>(PcKey::A));
        uint16_t scan = letter_scans[index];
        if (alt) return typed(static_cast<uint16_t>(scan << 8));
        // Ctrl turns a letter into its control character, 1 for A to 26 for Z: Ctrl+C has index 2
        // and gives 0x2E03.
        if (ctrl) return typed(static_cast<uint16_t>(scan << 8 | (index + 1)));
        // Shift and Caps Lock cancel each other, so both together give a small letter.
        bool upper = shift != ((modifiers & ModCapsLock) != 0);
        return typed(static_cast<uint16_t>(scan << 8 | ((upper ? 'A' : 'a') + index)));
    }

    for (const KeypadKey& key : keypad_keys) {
        if (key.key != pressed) continue;
        // Shift reverses Num Lock for this one press: digits come with exactly one of the two.
        bool digits = ((modifiers & ModNumLock) != 0) != shift;
        if (digits && !ctrl && !alt) return typed(key.digit);
        if (key.cursor == PcKey::None) return typed(0);
        // Goes on to the table under the cursor key's name, so Alt+Keypad7 finds Home's Alt word,
        // 0x9700.
        pressed = key.cursor;
        // Shift has already been used up in choosing between digit and cursor key.
        shift = false;
        break;
    }

    for (const KeyWords& key : key_words)
        if (key.key == pressed) return typed(word_for(key, shift, ctrl, alt));
    // Keys without a row end here, such as Pause without Ctrl or Alt.
    return {KeyAction::None, 0, 0};
}
