// png_read.h -- reads back the PNG files the window saves, for the window
// tests: palette indices with their palette, or red, green and blue.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct SavedPng {
    int width = 0, height = 0;
    bool indexed = false;
    std::vector<uint8_t> pixels;    // indices, or 3 bytes a pixel
    std::vector<uint32_t> palette;  // 0xRRGGBB
};

// False with the reason unless path is a whole 8-bit indexed or RGB PNG.
bool read_saved_png(const std::string& path, SavedPng* png, std::string* why);
