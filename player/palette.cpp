// palette.cpp -- builds the seven 36-shade ramps of the palette.
#include "player/palette.h"

#include "platform/platform.h"

Palette player_palette;

namespace {

// Channels lit by each ramp colour, as bits: 4 red, 2 green, 1 blue.
constexpr uint8_t red = 4, green = 2, blue = 1;

// The colours of entries 0-35, 36-71, ... 216-251; the fourth block
// (108-143) is the scheme's and is written separately.
constexpr uint8_t block_colours[7] = {
    blue, green, green | blue, 0, red | blue, red | green, red | green | blue};

// Indexed by ColourScheme; 0 is unused.
constexpr uint8_t scheme_colours[8] = {
    0, blue, green, green | blue, red, red | blue, red | green, red | green | blue};

void fill_ramp(Palette* palette, uint8_t first_entry, uint8_t colour) {
    for (uint8_t k = 0; k < ramp_length; ++k) {
        uint8_t level = ramp(k);
        uint8_t* entry = &palette->rgb[(first_entry + k) * 3];
        entry[0] = (colour & red) ? level : 0;
        entry[1] = (colour & green) ? level : 0;
        entry[2] = (colour & blue) ? level : 0;
    }
}

}  // namespace

uint8_t ramp(uint8_t k) {
    return static_cast<uint8_t>((9 * k + 2) / 5);
}

void clear_palette(Palette* palette) {
    for (uint16_t i = 0; i < palette_bytes; ++i) palette->rgb[i] = 0;
}

void build_palette(Palette* palette, ColourScheme scheme) {
    for (uint8_t block = 0; block < 7; ++block) {
        uint8_t first_entry = static_cast<uint8_t>(block * ramp_length);
        if (first_entry == scheme_ramp_first) {
            if (scheme >= first_scheme && scheme <= last_scheme)
                fill_ramp(palette, first_entry, scheme_colours[scheme]);
        } else {
            fill_ramp(palette, first_entry, block_colours[block]);
        }
    }
}
