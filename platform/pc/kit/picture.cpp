// picture.cpp -- the emulated monitor's picture: DAC and text colours,
// mode 13h and the text screen drawn into 32-bit pixels.
#include "platform/pc/kit/picture.h"

namespace {

// Draws a PcScreen into the caller's 32-bit pixels and keeps no state between calls. Graphics go
// through a colour table built anew from the DAC for each picture. Text goes cell by cell through
// render_cell, with render_text being render_text_cells over the whole screen.
uint32_t attribute_colour(uint8_t index) {
    return text_colours[index & 0x0F];
}

}  // namespace

// Bits 0, 1 and 2 of the index add blue, green and red, and bit 3 brightens; entry 6 breaks the
// pattern, with its green halved to make brown.
const uint32_t text_colours[16] = {
    0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA, 0xFFAA5500, 0xFFAAAAAA,
    0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF, 0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF,
};

void build_colour_table(const uint8_t dac[dac_bytes], uint32_t table[256]) {
    for (int i = 0; i < 256; ++i) {
        // The mask keeps six bits, so the scaling stays in a byte: 63 becomes 255, 32 becomes 130.
        uint32_t r = dac_to_8bit(dac[i * 3] & 0x3F);
        uint32_t g = dac_to_8bit(dac[i * 3 + 1] & 0x3F);
        uint32_t b = dac_to_8bit(dac[i * 3 + 2] & 0x3F);
        table[i] = opaque | r << 16 | g << 8 | b;
    }
}

void render_graphics(const PcScreen& screen, uint32_t* pixels, int pitch) {
    uint32_t table[256];
    build_colour_table(screen.dac, table);
    const uint8_t* source = screen.frame_buffer;
    for (int y = 0; y < graphics_height; ++y, pixels += pitch, source += graphics_width)
        for (int x = 0; x < graphics_width; ++x) pixels[x] = table[source[x]];
}

namespace {

void render_cell(const PcScreen& screen, int row, int column, bool cursor_on, bool blink_on, uint32_t* pixels,
                 int pitch) {
    const TextCell& cell = screen.text[row][column];
    uint32_t fore = attribute_colour(cell.attribute);
    // Three bits only, since bit 7 means blinking: attribute 0x9E is yellow (14) on blue (1),
    // blinking.
    uint32_t back = attribute_colour((cell.attribute >> 4) & 0x07);
    bool hidden = (cell.attribute & 0x80) != 0 && !blink_on;
    bool cursor_here = cursor_on && row == screen.cursor_row && column == screen.cursor_column;
    uint32_t* cell_pixels = pixels + row * cell_height * pitch + column * cell_width;
    for (int line = 0; line < cell_height; ++line) {
        // A hidden character becomes all background. The cursor lines are set afterwards, so the
        // cursor still shows over it.
        uint8_t bits = hidden ? 0 : vga_font[cell.character][line];
        // The BIOS cursor of mode 3 covers scan lines 13 and 14.
        if (cursor_here && (line == 13 || line == 14)) bits = 0xFF;
        uint32_t* out = cell_pixels + line * pitch;
        for (int x = 0; x < cell_width; ++x) out[x] = (bits & (0x80 >> x)) != 0 ? fore : back;
    }
}

}  // namespace

void render_text(const PcScreen& screen, bool cursor_on, bool blink_on, uint32_t* pixels, int pitch) {
    render_text_cells(screen, cursor_on, blink_on, {0, 0, text_width, text_height}, pixels, pitch);
}

// pixels is the corner of the whole picture, not of rect, and whole cells are drawn, so pixels
// outside rect may change too.
void render_text_cells(const PcScreen& screen, bool cursor_on, bool blink_on, Rect rect, uint32_t* pixels,
                       int pitch) {
    if (rect.w <= 0 || rect.h <= 0) return;
    // The start rounds down and the end rounds up: y = 10, h = 10 touches rows 0 and 1.
    int first_row = rect.y / cell_height, end_row = (rect.y + rect.h + cell_height - 1) / cell_height;
    int first_column = rect.x / cell_width, end_column = (rect.x + rect.w + cell_width - 1) / cell_width;
    // Clamping keeps a rect that reaches past the screen from indexing outside the text cells.
    if (first_row < 0) first_row = 0;
    if (first_column < 0) first_column = 0;
    if (end_row > text_rows) end_row = text_rows;
    if (end_column > text_columns) end_column = text_columns;
    for (int row = first_row; row < end_row; ++row)
        for (int column = first_column; column < end_column; ++column)
            render_cell(screen, row, column, cursor_on, blink_on, pixels, pitch);
}
