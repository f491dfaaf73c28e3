// expected_screen.h -- what the mode 13h screen should show during a show:
// the palette indices once the backdrop and a frame are drawn over a
// cleared screen, and the same as colours in any scheme.
#pragma once

#include <stdint.h>

#include <array>
#include <string>
#include <vector>

#include "player/animation_set.h"
#include "player/palette.h"
#include "tests/support/picture_files.h"

// Draws a packed picture into a screen_width x screen_height screen at
// rect, row by row, as far as the picture's bytes reach: anim2's backdrop
// fills 120 of its 121 rows.
void draw_picture(std::vector<uint8_t>& screen, const ScreenRect& rect, const std::vector<uint8_t>& picture);

// The indices after the backdrop (where the set has one) and frame f of
// pictures written by write_set with the same pattern.
std::vector<uint8_t> expected_screen(const AnimationSet& set, uint16_t frame,
                                     PicturePattern pattern = PicturePattern::Fine);

// The same from whatever pictures are in folder; frame < 0 draws the
// backdrop alone.
std::vector<uint8_t> screen_from_folder(const AnimationSet& set, const std::string& folder, int frame);

// 0xRRGGBB of every palette entry in a scheme 1 to 7, each 6-bit intensity
// v widened to 8 bits as v * 255 / 63, rounded.
std::array<uint32_t, palette_entries> scheme_colours(ColourScheme scheme);

// expected_screen through the colours of scheme.
std::vector<uint32_t> expected_colour_screen(const AnimationSet& set, uint16_t frame, ColourScheme scheme,
                                             PicturePattern pattern = PicturePattern::Fine);
