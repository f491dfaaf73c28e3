// screen.cpp -- mode 13h with its first palette, the palette's upload, and
// the one drawing operation: a packed rectangle copied row by row into the
// frame buffer.
#include "player/screen.h"

#include "player/palette.h"
#include "platform/platform.h"

void upload_palette(const Palette* palette) {
    // The display service gets a snapshot taken on entry.
    Palette table = *palette;
    load_dac_block(0, palette_entries, table.rgb);
}

void enter_graphics() {
    set_video_mode(graphics_mode);
    clear_palette(&player_palette);
    build_palette(&player_palette, start_scheme);
    upload_palette(&player_palette);
}

void blit_rect(uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1, const uint8_t* pixels) {
    uint16_t width = static_cast<uint16_t>(x1 - x0 + 1);
    if (y0 > y1) return;
    // The players pass only valid rectangles; anything else is drawn not at
    // all rather than outside the frame buffer.
    if (x1 < x0 || x1 >= screen_width || y1 >= screen_height) return;
    const uint8_t* row = pixels;
    for (uint16_t y = y0; y <= y1; ++y) {
        write_frame_buffer(static_cast<uint16_t>(y * screen_width + x0), row, width);
        row += width;
    }
}
