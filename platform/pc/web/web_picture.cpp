// web_picture.cpp -- the screen into a canvas's RGBA bytes.
#include "platform/pc/web/web_picture.h"

#include <string.h>

namespace {

// 0xAARRGGBB into the bytes R, G, B, A.
void to_rgba(const uint32_t* pixels, int count, uint8_t* rgba) {
    for (int i = 0; i < count; ++i) {
        uint32_t p = pixels[i];
        // Shifts, not a copy of the word, fix the byte order whatever the processor's: 0xFF102030
        // gives 10 20 30 FF.
        rgba[0] = static_cast<uint8_t>(p >> 16);
        rgba[1] = static_cast<uint8_t>(p >> 8);
        rgba[2] = static_cast<uint8_t>(p);
        rgba[3] = static_cast<uint8_t>(p >> 24);
        rgba += 4;
    }
}

// Used for the text screen alone and overwritten by each such call, so two must not overlap.
uint32_t g_pixels[text_width * text_height];

}  // namespace

WebPicture draw_web_picture(const PcScreen& screen, bool cursor_on, uint8_t* rgba) {
    if (screen.mode == graphics_mode) {
        // Straight through the DAC: the one picture drawn every frame.
        uint32_t table[256];
        build_colour_table(screen.dac, table);
        uint8_t colours[256][4];
        // Converting the 256 colours once leaves the loop a four-byte copy for each pixel.
        to_rgba(table, 256, &colours[0][0]);
        for (int i = 0; i < graphics_width * graphics_height; ++i)
            memcpy(rgba + i * 4, colours[screen.frame_buffer[i]], 4);
        return {graphics_width, graphics_height};
    }
    render_text(screen, cursor_on, cursor_on, g_pixels, text_width);
    // The pixels are read as one unbroken run, so the rows must lie exactly text_width apart.
    to_rgba(g_pixels, text_width * text_height, rgba);
    return {text_width, text_height};
}

void write_web_text(const PcScreen& screen, char* text) {
    // 25 rows of 81 characters and the final null fill web_text_bytes exactly: 2026.
    for (const auto& row : screen.text) {
        for (const TextCell& cell : row)
            *text++ = cell.character >= 0x20 && cell.character < 0x7F ? static_cast<char>(cell.character) : ' ';
        *text++ = '\n';
    }
    *text = '\0';
}
