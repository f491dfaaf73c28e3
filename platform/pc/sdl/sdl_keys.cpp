// sdl_keys.cpp -- SDL's key names onto the PC's keys.
#include "platform/pc/sdl/sdl_keys.h"

#include <SDL2/SDL_keycode.h>

namespace {

// Turns a key of SDL's layout and SDL's modifier state into the PC's own terms, then into a BIOS
// key. The layout key becomes a PcKey, letters by arithmetic and the other keys by a search of the
// table below, while the modifier bits are regrouped into ModShift and its fellows.
// translate_sdl_key joins the two results and leaves the choice of BIOS key to the shared
// translate_key. Nothing is kept between calls.
struct SdlKey {
    SDL_Keycode sym;
    PcKey key;
};

// Every key but the letters, which SDL numbers in order as the PC keys are.
constexpr SdlKey sdl_keys[] = {
    {SDLK_ESCAPE, PcKey::Escape},
    {SDLK_1, PcKey::Digit1},
    {SDLK_2, PcKey::Digit2},
    {SDLK_3, PcKey::Digit3},
    {SDLK_4, PcKey::Digit4},
    {SDLK_5, PcKey::Digit5},
    {SDLK_6, PcKey::Digit6},
    {SDLK_7, PcKey::Digit7},
    {SDLK_8, PcKey::Digit8},
    {SDLK_9, PcKey::Digit9},
    {SDLK_0, PcKey::Digit0},
    {SDLK_MINUS, PcKey::Minus},
    {SDLK_EQUALS, PcKey::Equals},
    {SDLK_BACKSPACE, PcKey::Backspace},
    {SDLK_TAB, PcKey::Tab},
    {SDLK_LEFTBRACKET, PcKey::LeftBracket},
    {SDLK_RIGHTBRACKET, PcKey::RightBracket},
    {SDLK_RETURN, PcKey::Enter},
    {SDLK_SEMICOLON, PcKey::Semicolon},
    {SDLK_QUOTE, PcKey::Quote},
    {SDLK_BACKQUOTE, PcKey::Backquote},
    {SDLK_BACKSLASH, PcKey::Backslash},
    {SDLK_COMMA, PcKey::Comma},
    {SDLK_PERIOD, PcKey::Period},
    {SDLK_SLASH, PcKey::Slash},
    {SDLK_SPACE, PcKey::Space},
    {SDLK_F1, PcKey::F1},
    {SDLK_F2, PcKey::F2},
    {SDLK_F3, PcKey::F3},
    {SDLK_F4, PcKey::F4},
    {SDLK_F5, PcKey::F5},
    {SDLK_F6, PcKey::F6},
    {SDLK_F7, PcKey::F7},
    {SDLK_F8, PcKey::F8},
    {SDLK_F9, PcKey::F9},
    {SDLK_F10, PcKey::F10},
    {SDLK_F11, PcKey::F11},
    {SDLK_F12, PcKey::F12},
    {SDLK_HOME, PcKey::Home},
    {SDLK_UP, PcKey::Up},
    {SDLK_PAGEUP, PcKey::PageUp},
    {SDLK_LEFT, PcKey::Left},
    {SDLK_RIGHT, PcKey::Right},
    {SDLK_END, PcKey::End},
    {SDLK_DOWN, PcKey::Down},
    {SDLK_PAGEDOWN, PcKey::PageDown},
    {SDLK_INSERT, PcKey::Insert},
    {SDLK_DELETE, PcKey::Delete},
    {SDLK_PAUSE, PcKey::Pause},
    {SDLK_KP_DIVIDE, PcKey::KeypadDivide},
    {SDLK_KP_MULTIPLY, PcKey::KeypadMultiply},
    {SDLK_KP_MINUS, PcKey::KeypadMinus},
    {SDLK_KP_PLUS, PcKey::KeypadPlus},
    {SDLK_KP_ENTER, PcKey::KeypadEnter},
    {SDLK_KP_0, PcKey::Keypad0},
    {SDLK_KP_1, PcKey::Keypad1},
    {SDLK_KP_2, PcKey::Keypad2},
    {SDLK_KP_3, PcKey::Keypad3},
    {SDLK_KP_4, PcKey::Keypad4},
    {SDLK_KP_5, PcKey::Keypad5},
    {SDLK_KP_6, PcKey::Keypad6},
    {SDLK_KP_7, PcKey::Keypad7},
    {SDLK_KP_8, PcKey::Keypad8},
    {SDLK_KP_9, PcKey::Keypad9},
    {SDLK_KP_PERIOD, PcKey::KeypadPeriod},
};

}  // namespace

PcKey pc_key_from_sdl(SDL_Keycode sym) {
    // Letters are mapped by their distance from a, so PcKey's letters must stay consecutive and in
    // alphabetical order: SDLK_c is 2 past SDLK_a and gives PcKey::A + 2.
    if (sym >= SDLK_a && sym <= SDLK_z)
        return static_cast<PcKey>(static_cast<uint8_t>(PcKey::A) + (sym - SDLK_a));
    // The first match wins; a key in neither the letter range nor the table falls through to None.
    for (const SdlKey& key : sdl_keys)
        if (key.sym == sym) return key.key;
    return PcKey::None;
}

// SDL's Shift, Ctrl and Alt masks each cover the left and the right key, so a test against 0
// accepts either one. SDL bits without a counterpart here, such as the GUI keys, are dropped.
uint8_t modifiers_from_sdl(uint16_t mod) {
    uint8_t modifiers = 0;
    if ((mod & KMOD_SHIFT) != 0) modifiers |= ModShift;
    if ((mod & KMOD_CTRL) != 0) modifiers |= ModCtrl;
    if ((mod & KMOD_ALT) != 0) modifiers |= ModAlt;
    if ((mod & KMOD_CAPS) != 0) modifiers |= ModCapsLock;
    if ((mod & KMOD_NUM) != 0) modifiers |= ModNumLock;
    return modifiers;
}

// A key without a PcKey still goes to translate_key, as PcKey::None.
BiosKey translate_sdl_key(SDL_Keycode sym, uint16_t mod) {
    return translate_key(pc_key_from_sdl(sym), modifiers_from_sdl(mod));
}
