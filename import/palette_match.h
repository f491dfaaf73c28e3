// palette_match.h -- a colour of any picture as an entry of a scheme's
// palette, for every command that makes the programs' pictures (pictool
// from-png and import, the page's import): the palette in 8-bit colours,
// which entries follow the colour keys, and the one nearest-colour search.
#pragma once

#include <stdint.h>

#include "player/palette.h"

// The ramps of 36 entries that the palette draws: 0 to 251.
constexpr int drawn_entries = 7 * ramp_length;

// Whether the entry follows the left and right keys: the scheme's ramp
// but its first entry, 109 to 143 (108 is black in every scheme).
constexpr bool recolourable(int entry) {
    return entry > scheme_ramp_first && entry < scheme_ramp_first + ramp_length;
}

// The scheme's palette as 8-bit red, green, blue, 3 bytes an entry, as the
// window shows it (dac_to_8bit).
void scheme_colours(ColourScheme scheme, uint8_t colours[palette_bytes]);

// Which of equally near entries the search takes first; of those alike,
// the lowest.
enum class TiesTo : uint8_t {
    Lowest,        // simply the lowest
    Recolourable,  // one that follows the colour keys
    Fixed,         // one that does not
};

struct NearestEntry {
    uint8_t entry;
    int distance;  // squared, in 8-bit steps; 0 for an exact colour
};

// The entry from first up to (not including) end whose colour lies nearest
// rgb, by the sum of the squared differences of red, green and blue.
NearestEntry nearest_entry(const uint8_t* colours, const uint8_t* rgb, int first, int end, TiesTo ties);
