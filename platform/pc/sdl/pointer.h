// pointer.h -- the mouse pointer over the window: out of the way of the
// picture while it rests, at once in full screen and after a few seconds in
// a window, and back as soon as it moves.
#pragma once

#include <stdint.h>

// How long the pointer rests over a window before it goes; the window
// tests set another length in ANIM_TEST_POINTER_REST_MS (test_settings.h).
constexpr uint64_t pointer_rest_us = 3000000;

// The window has opened, in full screen or not.
void pointer_start(bool full_screen, uint64_t at_us);
// The window went to full screen or back.
void pointer_full_screen(bool full_screen, uint64_t at_us);
// SDL says the pointer moved over the window: shown again if it did move.
void pointer_moved(uint64_t at_us);
// Hides a pointer that has rested long enough.
void pointer_rest(uint64_t at_us);
