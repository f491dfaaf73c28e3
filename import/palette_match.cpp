// palette_match.cpp -- the scheme's colours and the nearest entry.
#include "import/palette_match.h"

#include "platform/pc/kit/picture.h"

void scheme_colours(ColourScheme scheme, uint8_t colours[palette_bytes]) {
    Palette palette;
    clear_palette(&palette);
    build_palette(&palette, scheme);
    for (uint16_t i = 0; i < palette_bytes; ++i) colours[i] = dac_to_8bit(palette.rgb[i]);
}

NearestEntry nearest_entry(const uint8_t* colours, const uint8_t* rgb, int first, int end, TiesTo ties) {
    NearestEntry best = {static_cast<uint8_t>(first), 1 <<30};
    for (int entry = first; entry < end; ++entry) {
        int distance = 0;
        for (int c = 0; c < 3; ++c) {
            int d = rgb[c] - colours[entry * 3 + c];
            distance += d * d;
        }
        // A later entry wins a tie only by being of the kind preferred
        // where the best so far is not.
        bool preferred = ties != TiesTo::Lowest && recolourable(entry) != recolourable(best.entry) &&
                         recolourable(entry) == (ties == TiesTo::Recolourable);
        if (distance < best.distance || (distance == best.distance && preferred))
            best = {static_cast<uint8_t>(entry), distance};
    }
    return best;
}
