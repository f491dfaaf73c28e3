// dom_keys.h -- the browser's keys as the PC's: a keydown event's code (the
// key's place) and key (what the layout makes of it) onto the shared BIOS
// key table (keys.h).  Pure code, checked by the tests natively.
#pragma once

#include <stdint.h>

#include "platform/pc/kit/keys.h"

// The PC key of a keydown event; PcKey::None for keys a PC lacks.  Letters
// follow the layout, as the window's do; every other key its place.
PcKey pc_key_from_dom(const char* code, const char* key);

// KeyModifier bits of a keydown event's modifier state.
uint8_t modifiers_from_dom(bool shift, bool ctrl, bool alt, bool caps_lock, bool num_lock);

// What a keydown event means to the PC.
BiosKey translate_dom_key(const char* code, const char* key, uint8_t modifiers);
