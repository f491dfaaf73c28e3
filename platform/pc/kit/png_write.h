// png_write.h -- a PNG file from 8-bit palette indices or 24-bit colours,
// encoded here over zlib, so that every build of the programs (Linux and
// Windows alike) writes the same bytes for the same picture.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

// Writes width x height pixels into file: with colours (3 bytes each, at
// most 256 entries) the pixels are palette indices, one byte each, else 3
// bytes of red, green and blue.  False with the reason when it could not.
bool write_png(FILE* file, int width, int height, const uint8_t* pixels, const std::vector<uint8_t>& colours,
               std::string* error);
