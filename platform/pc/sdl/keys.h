// keys.h -- the BIOS key table: what a key press on the host means to the
// emulated PC's keyboard.
#pragma once

#include <SDL2/SDL_keyboard.h>
#include <stdint.h>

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
};
struct BiosKey {
    KeyAction action;
    uint8_t character;
    uint8_t scan;
};
// sym is the layout's key, mod the SDL modifier state at the press.
BiosKey translate_key(SDL_Keycode sym, uint16_t mod);
