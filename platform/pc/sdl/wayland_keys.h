// wayland_keys.h -- the keyboard on Wayland: the seat's keys are read here,
// with a keymap and key state of our own, and handed to the rest of the
// host as SDL's key events; SDL only learns where the keyboard's focus is.
#pragma once

#include <SDL2/SDL_keycode.h>
#include <stdint.h>

// SDL's key for the keysym of a key's first level in its layout (the key
// as it is named on the keyboard); SDLK_UNKNOWN for keysyms without one.
SDL_Keycode sdl_key_from_keysym(uint32_t keysym);

// Repeats of the key held down that are due at now_us go to SDL's event
// queue; whether any went.  *next_us is when the next one is due, or left
// as it is when none is.
bool wayland_keys_repeat(uint64_t now_us, uint64_t* next_us);
