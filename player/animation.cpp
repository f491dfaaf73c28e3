// animation.cpp -- the show: the backdrop once, then the frames in an
// endless cycle with one key command taken between two frames.
#include "player/palette.h"
#include "player/player.h"
#include "platform/platform.h"

namespace {

constexpr uint16_t pause_step_ms = 5;
constexpr uint16_t longest_pause_ms = 200;

constexpr uint8_t scan_escape = 0x01;
constexpr uint8_t scan_up = 0x48;
constexpr uint8_t scan_left = 0x4B;
constexpr uint8_t scan_right = 0x4D;
constexpr uint8_t scan_down = 0x50;

// The rectangle's corners are inclusive, hence the + 1 in the width. With x0 = 0, x1 = 319 and
// 32000 bytes, 100 rows are held, so from y0 = 0 the last row drawn is 99.
void draw_backdrop(const AnimationSet& set, const uint8_t* pixels) {
    // A picture may hold fewer rows than its rectangle; only the rows it
    // holds are drawn.
    ScreenRect rect = set.backdrop_rect;
    uint16_t width = static_cast<uint16_t>(rect.x1 - rect.x0 + 1);
    uint16_t rows = static_cast<uint16_t>(set.backdrop_size / width);
    // Without this, rows - 1 would put the last row above y0, or wrap to 65535 when y0 is 0.
    if (rows == 0) return;
    uint16_t last_row = static_cast<uint16_t>(rect.y0 + rows - 1);
    if (last_row < rect.y1) rect.y1 = last_row;
    blit_rect(rect.x0, rect.y0, rect.x1, rect.y1, pixels);
}

// Layers go down in index order, so a later one lands over an earlier one where they overlap.
void draw_frame(const AnimationSet& set, const PictureBlocks& blocks) {
    for (uint8_t layer = 0; layer < set.layer_count; ++layer) {
        const ScreenRect& rect = set.layers[layer].rect;
        blit_rect(rect.x0, rect.y0, rect.x1, rect.y1, blocks.layers[frame_index][layer]);
    }
}

void change_scheme(ColourScheme scheme) {
    build_palette(&player_palette, scheme);
    upload_palette(&player_palette);
}

}  // namespace

// An extended key takes two reads; leaving the second would make its scan code pass for an
// ordinary key next time. Ordinary keys return unchanged, and unknown extended ones give 0, which
// the caller ignores.
uint8_t read_command_key() {
    uint8_t key = get_key();
    if (key != 0) return key;
    switch (get_key()) {
        case scan_escape: return Quit;
        case scan_up: return Slower;
        case scan_left: return NextScheme;
        case scan_right: return PreviousScheme;
        case scan_down: return Faster;
        default: return 0;
    }
}

void run_animation(const AnimationSet& set, const PictureBlocks& blocks) {
    ColourScheme current_scheme = start_scheme;
    uint16_t frame_pause = set.first_pause_ms;
    bool quit_requested = false;
    frame_index = 0;

    enter_graphics();
    if (set.backdrop_file != nullptr) draw_backdrop(set, blocks.backdrop);

    uint16_t last = static_cast<uint16_t>(set.frame_count - 1);
    while (!quit_requested) {
        // The test comes last, so at least one frame is shown between two keys even when several
        // are queued.
        do {
            draw_frame(set, blocks);
            pause_ms(frame_pause);
            if (frame_index < last)
                ++frame_index;
            else
                frame_index = 0;
        } while (!key_waiting());

        switch (read_command_key()) {
            case Faster:
                // The guard keeps the unsigned pause from wrapping: 5 becomes 0, while 3 stays 3.
                if (frame_pause >= pause_step_ms) frame_pause = static_cast<uint16_t>(frame_pause - pause_step_ms);
                break;
            case Slower:
                // 195 may still grow to 200, but 196 stays as it is.
                if (frame_pause <= longest_pause_ms - pause_step_ms)
                    frame_pause = static_cast<uint16_t>(frame_pause + pause_step_ms);
                break;
            case NextScheme:
                // The schemes stop at either end instead of cycling, and the palette is rebuilt
                // only on a real change.
                if (current_scheme < last_scheme) change_scheme(++current_scheme);
                break;
            case PreviousScheme:
                if (current_scheme > first_scheme) change_scheme(--current_scheme);
                break;
            case Quit:
                quit_requested = true;
                break;
            default:
                break;
        }
    }
    show_closing(set.closing_message);
}
