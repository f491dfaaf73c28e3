// palette.h -- the seven-ramp palette and its colour schemes.
#pragma once

#include <stdint.h>

#include "platform/platform.h"

// The palette fills every DAC register.
constexpr uint16_t palette_entries = 256;
constexpr uint16_t palette_bytes = dac_bytes;

// 256 entries of red, green and blue, 6-bit DAC intensities.
struct Palette {
    uint8_t rgb[palette_bytes];
};

// Colour of entries 108 to 143: 1 blue, 2 green, 3 cyan, 4 red, 5 magenta,
// 6 yellow, 7 grey.
using ColourScheme = uint8_t;

constexpr ColourScheme first_scheme = 1;
constexpr ColourScheme start_scheme = 4;
constexpr ColourScheme last_scheme = 7;
constexpr uint8_t ramp_length = 36;
constexpr uint8_t scheme_ramp_first = 108;  // first entry of the scheme's ramp

// The player's one palette.
extern Palette player_palette;

// ramp(k) = 1.8 k rounded, k 0 to 35.
uint8_t ramp(uint8_t k);

void clear_palette(Palette* palette);
// Writes entries 0 to 251; a scheme outside 1 to 7 leaves 108 to 143 alone.
void build_palette(Palette* palette, ColourScheme scheme);
// Loads all 256 DAC registers from a copy of the palette.
void upload_palette(const Palette* palette);
