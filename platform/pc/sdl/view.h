// view.h -- the pure half of the SDL window backend: DAC and text
// colours, drawing the emulated screen into 32-bit pixels, the 4:3 layout of
// the window and the translation of host keys into BIOS keys.  Nothing here
// opens a window, so the tests check it directly.
#pragma once

#include <SDL2/SDL_keyboard.h>
#include <stdint.h>

#include "platform/pc/pc.h"

// The emulated monitor's picture sizes: mode 13h, and 80 x 25 cells of 9 x 16.
constexpr int graphics_width = 320;
constexpr int graphics_height = 200;
constexpr int cell_width = 9;
constexpr int cell_height = 16;
constexpr int text_width = text_columns * cell_width;   // 720
constexpr int text_height = text_rows * cell_height;    // 400

// The generated VGA-style font: 256 glyphs of 16 rows, code page 437 order,
// bit 7 the leftmost pixel.
extern const uint8_t vga_font[256][16];

// 6-bit DAC intensity to 8 bits, rounded.
constexpr uint8_t dac_to_8bit(uint8_t v) {
    return static_cast<uint8_t>((v * 255 + 31) / 63);
}

// 0xAARRGGBB (opaque) for every DAC register.
void build_colour_table(const uint8_t dac[768], uint32_t table[256]);

// The 16 text colours as 0xAARRGGBB.
extern const uint32_t text_colours[16];

// Mode 13h through the DAC into a graphics_width x graphics_height picture;
// pitch in pixels.
void render_graphics(const PcScreen& screen, uint32_t* pixels, int pitch);

// The text screen into a text_width x text_height picture.  cursor_on and
// blink_on are the two blink phases: the underline cursor, and characters
// whose attribute has bit 7 set.
void render_text(const PcScreen& screen, bool cursor_on, bool blink_on, uint32_t* pixels, int pitch);

// Where a picture goes in a window of output_w x output_h pixels: the
// largest 4:3 rectangle, centred (the rest is black bars), and the
// integer multiple of the picture that is first drawn sharp and then
// filtered down (or up) to that rectangle.
struct ViewLayout {
    int x, y, w, h;             // the 4:3 rectangle
    int sharp_w, sharp_h;       // picture size times the next integer multiple
};
ViewLayout fit_view(int output_w, int output_h, int picture_w, int picture_h);

// How one axis of the window samples the picture: each output pixel is
// picture pixel a, or a blend towards picture pixel b by weight / 256.  It
// is the linear filtering of the picture enlarged sharply (each pixel
// repeated) to the next integer multiple, worked out per output pixel.
constexpr int max_view_side = 8192;
struct AxisMap {
    int length;
    bool blends;  // whether any weight is not 0
    int repeat;   // when the view is the sharp enlargement itself: its factor
    uint16_t a[max_view_side];
    uint16_t b[max_view_side];
    uint8_t weight[max_view_side];
};
// view_length output pixels over picture_length pixels enlarged to
// sharp_length (a multiple of picture_length).
void map_axis(int view_length, int picture_length, int sharp_length, AxisMap* map);

// Scales a picture (rows picture_pitch apart) into window rows first_y to
// end_y - 1 of the window's pixels: black bars around the view, the view
// through the two axis maps.  row_cache holds 2 x view.w pixels.
void scale_view(const uint32_t* picture, int picture_pitch, const ViewLayout& view, const AxisMap& columns,
                const AxisMap& rows, uint32_t* window, int window_w, int first_y, int end_y, int window_pitch,
                uint32_t* row_cache);

// The same for mode 13h straight from the frame buffer, through the DAC
// as render_graphics does.
void scale_graphics(const PcScreen& screen, const ViewLayout& view, const AxisMap& columns, const AxisMap& rows,
                    uint32_t* window, int window_w, int first_y, int end_y, int window_pitch, uint32_t* row_cache);

// The window rows first_y to end_y - 1 that show picture rows top to
// bottom - 1.
void rows_showing(const ViewLayout& view, const AxisMap& rows, int top, int bottom, int* first_y, int* end_y);

// The speaker: a square wave that fades in and out over a few
// milliseconds, so that it never clicks.
constexpr int tone_sample_rate = 48000;
constexpr float tone_volume = 0.12f;                          // of full scale
constexpr int tone_fade_samples = tone_sample_rate * 4 / 1000;  // 4 ms
struct ToneWave {
    double phase;  // 0 to 1 through one period
    double step;   // per sample: the last tone's frequency / rate
    float level;
};
// count mono samples of the wave for timer divisor (0: silence); returns
// whether it has fallen silent.
bool fill_tone(ToneWave* wave, uint16_t divisor, float* out, int count);

// What a key press on the host means to the PC.
enum class KeyAction : uint8_t {
    None,              // no BIOS key (a lone modifier, an unknown key)
    Type,              // put character and scan into the keyboard buffer
    Break,             // Ctrl-Break
    ToggleFullscreen,  // Alt+Enter
};
struct BiosKey {
    KeyAction action;
    uint8_t character;
    uint8_t scan;
};
// sym is the layout's key, mod the SDL modifier state at the press.
BiosKey translate_key(SDL_Keycode sym, uint16_t mod);
