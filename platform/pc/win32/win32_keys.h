// win32_keys.h -- the window's keys as the PC's: the scan codes of
// Windows' key messages, with their extended flag, mapped onto the shared
// BIOS key table (keys.h).  Pure code, with no Windows header, so that the
// tests check it on any system.
#pragma once

#include <stdint.h>

#include "platform/pc/kit/keys.h"

// The virtual keys that Windows gives the Pause key: alone, and with Ctrl
// (as Break).
constexpr uint8_t win32_vk_cancel = 0x03;
constexpr uint8_t win32_vk_pause = 0x13;

// The PC key of a key message's scan code (bits 16 to 23 of its lParam)
// and extended flag (bit 24), or of its virtual key where the scan code
// tells too little (Pause); PcKey::None for keys a PC lacks.
PcKey pc_key_from_win32(uint8_t scan, bool extended, uint8_t virtual_key);
// The same through the key table, with the KeyModifier bits at the press.
BiosKey translate_win32_key(uint8_t scan, bool extended, uint8_t virtual_key, uint8_t modifiers);
