// expected_screen.cpp -- composing the screen of a frame, in indices and in
// colours.
#include "tests/support/expected_screen.h"

#include "platform/platform.h"

namespace {

// folder must not be empty: the slash is added regardless, and the path would then start at the
// root.
std::string in_folder(const std::string& folder, const std::string& name) {
    return folder + "/" + name;
}

}  // namespace

// The corners are inclusive, so x0 = 0 and x1 = 319 make a width of 320, and byte 320 starts the
// second row. Bytes beyond y1 are dropped. Nothing checks rect against the screen, so it must lie
// inside it.
void draw_picture(std::vector<uint8_t>& screen, const ScreenRect& rect, const std::vector<uint8_t>& picture) {
    uint32_t width = rect.x1 - rect.x0 + 1u;
    for (uint32_t k = 0; k < picture.size(); ++k) {
        uint32_t y = rect.y0 + k / width;
        if (y > rect.y1) break;
        screen[y * screen_width + rect.x0 + k % width] = picture[k];
    }
}

// The order matters: a layer overwrites the backdrop and earlier layers wherever they overlap,
// index 0 included, as no index counts as transparent.
std::vector<uint8_t> expected_screen(const AnimationSet& set, uint16_t frame, PicturePattern pattern) {
    std::vector<uint8_t> screen(frame_buffer_bytes, 0);
    if (set.backdrop_file != nullptr) draw_picture(screen, set.backdrop_rect, backdrop_picture(set, pattern));
    for (uint8_t layer = 0; layer < set.layer_count; ++layer)
        draw_picture(screen, set.layers[layer].rect, layer_picture(set, frame, layer, pattern));
    return screen;
}

std::vector<uint8_t> screen_from_folder(const AnimationSet& set, const std::string& folder, int frame) {
    std::vector<uint8_t> screen(frame_buffer_bytes, 0);
    if (set.backdrop_file != nullptr)
        draw_picture(screen, set.backdrop_rect, read_bytes(in_folder(folder, set.backdrop_file)));
    // Must come before the cast below, which would turn -1 into frame 65535.
    if (frame < 0) return screen;
    for (uint8_t layer = 0; layer < set.layer_count; ++layer)
        draw_picture(screen, set.layers[layer].rect,
                     read_bytes(in_folder(folder, layer_file_name(set, static_cast<uint16_t>(frame), layer))));
    return screen;
}

std::array<uint32_t, palette_entries> scheme_colours(ColourScheme scheme) {
    Palette palette;
    clear_palette(&palette);
    build_palette(&palette, scheme);
    std::array<uint32_t, palette_entries> colours{};
    for (uint16_t i = 0; i < palette_entries; ++i) {
        uint32_t colour = 0;
        // Adding 31, half of 63, rounds to nearest: 32 gives 8191 / 63 = 130, and 63 gives 255.
        // The first channel ends up in the highest byte.
        for (int channel = 0; channel < 3; ++channel)
            colour = colour << 8 | (palette.rgb[i * 3 + channel] * 255u + 31) / 63;
        colours[i] = colour;
    }
    return colours;
}

std::vector<uint32_t> expected_colour_screen(const AnimationSet& set, uint16_t frame, ColourScheme scheme,
                                             PicturePattern pattern) {
    std::array<uint32_t, palette_entries> colours = scheme_colours(scheme);
    std::vector<uint8_t> indices = expected_screen(set, frame, pattern);
    std::vector<uint32_t> screen(indices.size());
    // Each index is looked up unchecked, so it must be below palette_entries.
    for (size_t i = 0; i < indices.size(); ++i) screen[i] = colours[indices[i]];
    return screen;
}
