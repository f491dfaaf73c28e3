// chooser.cpp -- anim's chooser: the previews, the chooser's screen, its
// keys and clicks.
#include "platform/pc/kit/chooser.h"

#include <stdio.h>
#include <string.h>

#include "platform/pc/kit/files.h"
#include "platform/pc/pc.h"
#include "player/loader.h"
#include "player/palette.h"

namespace {

// Entries past the palette's (build_palette writes 0 to 251) for the
// chooser's own colours.
constexpr uint8_t band_colour = 252;
constexpr uint8_t name_colour = 253;
constexpr uint8_t frame_colour = 254;
// Copied in this order to DAC entries 252, 253 and 254, so the rows must stay in step with
// band_colour, name_colour and frame_colour. Each component is a six-bit DAC value, 63 being full.
constexpr uint8_t own_colours[3][3] = {{0, 0, 0}, {63, 63, 63}, {63, 52, 0}};
constexpr int frame_width = 2;
constexpr int band_height = 12;
constexpr int glyph = 8;

constexpr uint8_t character_enter = 0x0D;
constexpr uint8_t scan_up = 0x48, scan_down = 0x50, scan_left = 0x4B, scan_right = 0x4D;

// A picture's bytes from folder, in any letter case; false when it cannot
// be read in full.
bool read_picture(const char* folder, const char* name, uint8_t* into, size_t size) {
    char found[256];
    if (!find_any_case(folder, name, found, sizeof found)) return false;
    std::string path = std::string(folder) + "/" + found;
    PlainOpen opened = open_plain(path.c_str());
    if (opened.fd < 0) return false;
    int error = 0;
    size_t got = read_fully(opened.fd, into, size, &error);
    close_plain(opened.fd);
    // A short file fails here; a longer one passes, since only size bytes are asked for.
    return error == 0 && got == size;
}

// Draws a picture of size bytes, rows of its rectangle's width, into the
// screen at the rectangle; rows beyond the picture are left alone.
void put_picture(uint8_t* screen, const uint8_t* picture, size_t size, const ScreenRect& rect) {
    // Both corners belong to the rectangle, hence the + 1: x0 = 0 and x1 = 319 make 320 bytes a
    // row.
    size_t width = static_cast<size_t>(rect.x1 - rect.x0 + 1);
    // Only whole rows are copied: with a width of 320 and 1000 bytes, rows 0 to 2 are drawn, as
    // row 3 would need 1280. Nothing is clipped to the screen, so the rectangle must lie within
    // it.
    for (size_t row = 0; row <= static_cast<size_t>(rect.y1 - rect.y0) && (row + 1) * width <= size; ++row)
        memcpy(screen + (rect.y0 + row) * screen_width + rect.x0, picture + row * width, width);
}

void fill(PcScreen* screen, int x0, int y0, int w, int h, uint8_t colour) {
    for (int y = y0; y < y0 + h; ++y) memset(&screen->frame_buffer[y * screen_width + x0], colour, static_cast<size_t>(w));
}

// Sets only the glyphs' lit dots, leaving the background as it was, and stops before a character
// that would cross the screen's right edge.
void put_text(PcScreen* screen, int x0, int y0, const char* text, uint8_t colour) {
    for (int c = 0; text[c] != '\0' && x0 + (c + 1) * glyph <= screen_width; ++c)
        for (int line = 0; line < glyph; ++line) {
            // The cast keeps characters above 127 from becoming a negative index where char is
            // signed.
            uint8_t bits = bios_font_8x8[static_cast<uint8_t>(text[c])][line];
            for (int dot = 0; dot < glyph; ++dot)
                if ((bits & (0x80 >> dot)) != 0)
                    screen->frame_buffer[(y0 + line) * screen_width + x0 + c * glyph + dot] = colour;
        }
}

}  // namespace

void load_preview(const char* folder, const AnimationSet& set, ChooserPreview* preview) {
    // Static, so calls share both buffers and must not overlap; the screen still holds the
    // previous show until it is cleared.
    static uint8_t screen[frame_buffer_bytes];
    static uint8_t picture[frame_buffer_bytes];
    memset(screen, 0, sizeof screen);
    bool loaded = true;
    if (set.backdrop_file != nullptr) {
        loaded = read_picture(folder, set.backdrop_file, picture, set.backdrop_size);
        if (loaded) put_picture(screen, picture, set.backdrop_size, set.backdrop_rect);
    }
    // Later layers cover earlier ones, and the first picture that fails ends the loop.
    for (uint8_t l = 0; l < set.layer_count && loaded; ++l) {
        const FrameLayer& layer = set.layers[l];
        loaded = read_picture(folder, frame_file_name(layer.file_prefix, 0).text, picture, layer.byte_size);
        if (loaded) put_picture(screen, picture, layer.byte_size, layer.rect);
    }
    preview->loaded = loaded;
    // Takes the top left pixel of each 2 x 2 block, as palette indices cannot be averaged: preview
    // pixel (10, 5) comes from screen pixel (20, 10). After a failure all pixels are 0, even if
    // some pictures were drawn.
    for (int y = 0; y < preview_height; ++y)
        for (int x = 0; x < preview_width; ++x)
            preview->pixels[y][x] = loaded ? screen[(2 * y) * screen_width + 2 * x] : 0;
}

void draw_chooser(PcScreen* screen, const ChooserPreview previews[chooser_show_count],
                  const char* const names[chooser_show_count], int highlighted) {
    screen->mode = graphics_mode;
    Palette palette;
    clear_palette(&palette);
    build_palette(&palette, start_scheme);
    memcpy(screen->dac, palette.rgb, sizeof screen->dac);
    // Must follow the copy of the whole palette, which would overwrite these entries.
    for (int c = 0; c < 3; ++c) memcpy(&screen->dac[(band_colour + c) * 3], own_colours[c], 3);
    for (int show = 0; show < chooser_show_count; ++show) {
        int x0 = (show % 2) * preview_width, y0 = (show / 2) * preview_height;
        for (int y = 0; y < preview_height; ++y)
            memcpy(&screen->frame_buffer[(y0 + y) * screen_width + x0], previews[show].pixels[y], preview_width);
        int band_y = y0 + preview_height - band_height;
        fill(screen, x0, band_y, preview_width, band_height, band_colour);
        char label[40];
        snprintf(label, sizeof label, "%d %s%s", show + 1, names[show], previews[show].loaded ? "" : " (none)");
        put_text(screen, x0 + 6, band_y + (band_height - glyph) / 2, label, name_colour);
        // The frame is drawn last, over picture and band; a highlighted outside 0 to 3 draws none.
        if (show != highlighted) continue;
        fill(screen, x0, y0, preview_width, frame_width, frame_colour);
        fill(screen, x0, y0 + preview_height - frame_width, preview_width, frame_width, frame_colour);
        fill(screen, x0, y0, frame_width, preview_height, frame_colour);
        fill(screen, x0 + preview_width - frame_width, y0, frame_width, preview_height, frame_colour);
    }
    ++screen->version;
}

int chooser_show_at(int x, int y) {
    // Checked before dividing, because -5 / 160 is 0 and would count as the left column.
    if (x < 0 || y < 0 || x >= screen_width || y >= screen_height) return -1;
    return (y / preview_height) * 2 + x / preview_width;
}

int chooser_key(int* highlighted, uint8_t character, uint8_t scan) {
    if (character >= '1' && character < '1' + chooser_show_count) return character - '1';
    if (character == character_enter) return *highlighted;
    // Arrow keys come with character 0 or 0xE0. The keypad's digits share their scan codes, so an
    // 8 typed there must not move the highlight.
    if (character != 0 && character != 0xE0) return -1;
    int column = *highlighted % 2, row = *highlighted / 2;
    // With two columns and two rows, either direction flips to the other one, so moves wrap: left
    // from show 0 goes to show 1.
    if (scan == scan_left || scan == scan_right) column = 1 - column;
    if (scan == scan_up || scan == scan_down) row = 1 - row;
    *highlighted = row * 2 + column;
    return -1;
}
