// picture_io.h -- the host side of pictures: palette colours in 8 bits, PNG
// and GIF files, and finding a file the way the player does.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "player/palette.h"

// The 256 colours of a scheme's palette as 8-bit red, green, blue:
// each 6-bit value v becomes (v * 255 + 31) / 63.
std::vector<uint8_t> palette_colours(ColourScheme scheme);

// An 8-bit indexed PNG with the given colours (up to 256 entries).
bool write_png(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels,
               const std::vector<uint8_t>& colours, std::string* error);

// Any PNG as 8-bit red, green, blue pixels (alpha dropped).
bool read_png(const std::string& path, int* width, int* height, std::vector<uint8_t>* rgb, std::string* error);

// An endlessly looping animated GIF; delay in hundredths of a second.
bool write_gif(const std::string& path, int width, int height, const std::vector<std::vector<uint8_t>>& frames,
               int delay, const std::vector<uint8_t>& colours, std::string* error);

// The name under which folder holds name: the exact name if it exists, else
// the first entry (in name order) that differs only in letter case; empty
// when there is none.
std::string find_in_folder(const std::string& folder, const std::string& name);

// The whole file, or false when it cannot be opened or read.
bool read_file(const std::string& path, std::vector<uint8_t>* bytes);
bool write_file(const std::string& path, const std::vector<uint8_t>& bytes);
