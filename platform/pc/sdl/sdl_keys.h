// sdl_keys.h -- the window's keys as the PC's: SDL's key names and
// modifier state mapped onto the shared BIOS key table (keys.h).
#pragma once

#include <SDL2/SDL_keyboard.h>
#include <stdint.h>

#include "platform/pc/kit/keys.h"

// The PC key of SDL's layout key sym; PcKey::None for keys a PC lacks.
PcKey pc_key_from_sdl(SDL_Keycode sym);
// KeyModifier bits of SDL's modifier state.
uint8_t modifiers_from_sdl(uint16_t mod);
// sym is the layout's key, mod the SDL modifier state at the press.
BiosKey translate_sdl_key(SDL_Keycode sym, uint16_t mod);
