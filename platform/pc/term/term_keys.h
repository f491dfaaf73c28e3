// term_keys.h -- what a terminal sends for a key, read as the PC's keys:
// the bytes of a terminal in raw mode (characters, control characters, the
// escape sequences of the arrows and function keys with their modifiers,
// Alt as a leading Esc) onto the shared key table.  Pure code, checked by
// the tests directly.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/pc/kit/keys.h"

// How long a lone Esc waits for the rest of a sequence before it is taken
// as the Esc key: terminals send a sequence's bytes together.
constexpr uint64_t escape_wait_us = 30000;

// Reads one key from the start of bytes.  Returns how many bytes it took,
// with the key in *key (KeyAction::None for bytes that are no PC key: an
// unknown sequence, a character off the PC's keyboard, a terminal's answer
// to a query); 0 when the bytes are the start of a sequence that may go on,
// unless more_may_come is false, when they are read as far as they go (a
// lone Esc is the Esc key).
size_t read_terminal_key(const uint8_t* bytes, size_t count, bool more_may_come, BiosKey* key);
