// timer_chip.h -- the PC's timer chip as both implementations of the
// platform services use it: its input clock, which channel 2 divides down
// for the speaker's tone.  Freestanding.
#pragma once

#include <stdint.h>

// The chip's input clock, in Hz.
constexpr uint32_t pit_hz = 1193181;

// The highest frequency that tone_on ignores: below 19 Hz the divisor no
// longer fits the chip's 16-bit counter.
constexpr uint16_t highest_ignored_tone_hz = 18;

// Channel 2's divisor for a tone of hz (above highest_ignored_tone_hz).
constexpr uint16_t tone_divisor(uint16_t hz) {
    return static_cast<uint16_t>(pit_hz / hz);
}
