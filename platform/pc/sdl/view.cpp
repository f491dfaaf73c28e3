// view.cpp -- the pure half of the SDL window backend: colours,
// drawing the emulated screen, the window layout and the BIOS key table.
#include "platform/pc/sdl/view.h"

#include <SDL2/SDL_keycode.h>
#include <stddef.h>
#include <string.h>

namespace {

// Turns the emulated screen into window pixels, a timer divisor into sound samples and a key press
// into a BIOS key, keeping no state of its own between calls. For the window, fit_view places the
// picture, map_axis turns each axis of that layout into lookup tables, and scale_view or
// scale_graphics applies them to a band of window rows. The layout and both maps must therefore
// come from the same window and picture sizes. scale_view takes finished 32-bit pixels, such as
// render_text draws, while scale_graphics looks the colours up as it scales. The sound wave's
// state lives in the caller's ToneWave.
constexpr uint32_t opaque = 0xFF000000u;

// The BIOS key words (scan << 8 | character) of one key: plain, with Shift,
// with Ctrl, with Alt; 0 where the BIOS gives nothing.
struct KeyWords {
    SDL_Keycode sym;
    uint16_t plain, shift, ctrl, alt;
};

// A word of 0 means no key at all, which differs from a word whose character alone is 0: Ctrl+2 is
// 0x0300, scan code 3 with character 0, and is typed, while Ctrl+1 gives nothing. Letters are
// absent because translate_key computes their words.
constexpr KeyWords key_words[] = {
    {SDLK_ESCAPE, 0x011B, 0x011B, 0x011B, 0x0100},
    {SDLK_1, 0x0231, 0x0221, 0, 0x7800},
    {SDLK_2, 0x0332, 0x0340, 0x0300, 0x7900},
    {SDLK_3, 0x0433, 0x0423, 0, 0x7A00},
    {SDLK_4, 0x0534, 0x0524, 0, 0x7B00},
    {SDLK_5, 0x0635, 0x0625, 0, 0x7C00},
    {SDLK_6, 0x0736, 0x075E, 0x071E, 0x7D00},
    {SDLK_7, 0x0837, 0x0826, 0, 0x7E00},
    {SDLK_8, 0x0938, 0x092A, 0, 0x7F00},
    {SDLK_9, 0x0A39, 0x0A28, 0, 0x8000},
    {SDLK_0, 0x0B30, 0x0B29, 0, 0x8100},
    {SDLK_MINUS, 0x0C2D, 0x0C5F, 0x0C1F, 0x8200},
    {SDLK_EQUALS, 0x0D3D, 0x0D2B, 0, 0x8300},
    {SDLK_BACKSPACE, 0x0E08, 0x0E08, 0x0E7F, 0x0E00},
    {SDLK_TAB, 0x0F09, 0x0F00, 0x9400, 0xA500},
    {SDLK_LEFTBRACKET, 0x1A5B, 0x1A7B, 0x1A1B, 0x1A00},
    {SDLK_RIGHTBRACKET, 0x1B5D, 0x1B7D, 0x1B1D, 0x1B00},
    {SDLK_RETURN, 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},
    {SDLK_SEMICOLON, 0x273B, 0x273A, 0, 0x2700},
    {SDLK_QUOTE, 0x2827, 0x2822, 0, 0x2800},
    {SDLK_BACKQUOTE, 0x2960, 0x297E, 0, 0x2900},
    {SDLK_BACKSLASH, 0x2B5C, 0x2B7C, 0x2B1C, 0x2B00},
    {SDLK_COMMA, 0x332C, 0x333C, 0, 0x3300},
    {SDLK_PERIOD, 0x342E, 0x343E, 0, 0x3400},
    {SDLK_SLASH, 0x352F, 0x353F, 0, 0x3500},
    {SDLK_SPACE, 0x3920, 0x3920, 0x3920, 0x3920},
    {SDLK_F1, 0x3B00, 0x5400, 0x5E00, 0x6800},
    {SDLK_F2, 0x3C00, 0x5500, 0x5F00, 0x6900},
    {SDLK_F3, 0x3D00, 0x5600, 0x6000, 0x6A00},
    {SDLK_F4, 0x3E00, 0x5700, 0x6100, 0x6B00},
    {SDLK_F5, 0x3F00, 0x5800, 0x6200, 0x6C00},
    {SDLK_F6, 0x4000, 0x5900, 0x6300, 0x6D00},
    {SDLK_F7, 0x4100, 0x5A00, 0x6400, 0x6E00},
    {SDLK_F8, 0x4200, 0x5B00, 0x6500, 0x6F00},
    {SDLK_F9, 0x4300, 0x5C00, 0x6600, 0x7000},
    {SDLK_F10, 0x4400, 0x5D00, 0x6700, 0x7100},
    {SDLK_F11, 0x8500, 0x8700, 0x8900, 0x8B00},
    {SDLK_F12, 0x8600, 0x8800, 0x8A00, 0x8C00},
    {SDLK_HOME, 0x4700, 0x4700, 0x7700, 0x9700},
    {SDLK_UP, 0x4800, 0x4800, 0x8D00, 0x9800},
    {SDLK_PAGEUP, 0x4900, 0x4900, 0x8400, 0x9900},
    {SDLK_LEFT, 0x4B00, 0x4B00, 0x7300, 0x9B00},
    {SDLK_RIGHT, 0x4D00, 0x4D00, 0x7400, 0x9D00},
    {SDLK_END, 0x4F00, 0x4F00, 0x7500, 0x9F00},
    {SDLK_DOWN, 0x5000, 0x5000, 0x9100, 0xA000},
    {SDLK_PAGEDOWN, 0x5100, 0x5100, 0x7600, 0xA100},
    {SDLK_INSERT, 0x5200, 0x5200, 0x9200, 0xA200},
    {SDLK_DELETE, 0x5300, 0x5300, 0x9300, 0xA300},
    {SDLK_KP_DIVIDE, 0x352F, 0x352F, 0x9500, 0xA400},
    {SDLK_KP_MULTIPLY, 0x372A, 0x372A, 0x9600, 0x3700},
    {SDLK_KP_MINUS, 0x4A2D, 0x4A2D, 0x8E00, 0x4A00},
    {SDLK_KP_PLUS, 0x4E2B, 0x4E2B, 0x9000, 0x4E00},
    {SDLK_KP_ENTER, 0x1C0D, 0x1C0D, 0x1C0A, 0xA600},
};

// Keypad keys: the digit (with Num Lock, or Shift without it) or the
// cursor key they double as.
struct KeypadKey {
    SDL_Keycode sym;
    uint16_t digit;
    // Names a row of key_words, which then supplies the word for this key, also with Ctrl or Alt.
    SDL_Keycode cursor;  // SDLK_UNKNOWN: none
};

constexpr KeypadKey keypad_keys[] = {
    {SDLK_KP_7, 0x4737, SDLK_HOME},   {SDLK_KP_8, 0x4838, SDLK_UP},       {SDLK_KP_9, 0x4939, SDLK_PAGEUP},
    {SDLK_KP_4, 0x4B34, SDLK_LEFT},   {SDLK_KP_5, 0x4C35, SDLK_UNKNOWN},  {SDLK_KP_6, 0x4D36, SDLK_RIGHT},
    {SDLK_KP_1, 0x4F31, SDLK_END},    {SDLK_KP_2, 0x5032, SDLK_DOWN},     {SDLK_KP_3, 0x5133, SDLK_PAGEDOWN},
    {SDLK_KP_0, 0x5230, SDLK_INSERT}, {SDLK_KP_PERIOD, 0x532E, SDLK_DELETE},
};

// Scan codes of the letters a to z on the PC keyboard.
constexpr uint8_t letter_scans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                      0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                      0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Splits a key word into its bytes: 0x1E61 becomes character 0x61 and scan code 0x1E. Word 0
// yields no key, so callers can pass a table's 0 straight through.
BiosKey typed(uint16_t word) {
    if (word == 0) return {KeyAction::None, 0, 0};
    return {KeyAction::Type, static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>(word >> 8)};
}

// Alt outranks Ctrl, and Ctrl outranks Shift, when several are held: Ctrl+Shift+F1 gives the Ctrl
// word 0x5E00.
uint16_t word_for(const KeyWords& key, bool shift, bool ctrl, bool alt) {
    if (alt) return key.alt;
    if (ctrl) return key.ctrl;
    return shift ? key.shift : key.plain;
}

uint32_t attribute_colour(uint8_t index) {
    return text_colours[index & 0x0F];
}

}  // namespace

// Indexed by a four-bit text attribute colour, as opaque alpha, red, green, blue. Entry 6 has less
// green than red, which makes it brown where the pattern of the others would give dark yellow.
const uint32_t text_colours[16] = {
    0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA, 0xFFAA5500, 0xFFAAAAAA,
    0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF, 0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF,
};

void build_colour_table(const uint8_t dac[768], uint32_t table[256]) {
    for (int i = 0; i < 256; ++i) {
        // Register i is three bytes from i * 3, in the order red, green, blue. A DAC component has
        // six bits, so the upper two are masked off before widening.
        uint32_t r = dac_to_8bit(dac[i * 3] & 0x3F);
        uint32_t g = dac_to_8bit(dac[i * 3 + 1] & 0x3F);
        uint32_t b = dac_to_8bit(dac[i * 3 + 2] & 0x3F);
        table[i] = opaque | r << 16 | g << 8 | b;
    }
}

// pitch counts pixels, not bytes. The colour table is rebuilt on each call, so a changed DAC shows
// even when the frame buffer has not changed.
void render_graphics(const PcScreen& screen, uint32_t* pixels, int pitch) {
    uint32_t table[256];
    build_colour_table(screen.dac, table);
    const uint8_t* source = screen.frame_buffer;
    for (int y = 0; y < graphics_height; ++y, pixels += pitch, source += graphics_width)
        for (int x = 0; x < graphics_width; ++x) pixels[x] = table[source[x]];
}

void render_text(const PcScreen& screen, bool cursor_on, bool blink_on, uint32_t* pixels, int pitch) {
    for (int row = 0; row < text_rows; ++row) {
        for (int column = 0; column < text_columns; ++column) {
            const TextCell& cell = screen.text[row][column];
            uint32_t fore = attribute_colour(cell.attribute);
            // Only three bits choose the background, since bit 7 means blinking: attribute 0x9F is
            // colour 15 on colour 1, blinking.
            uint32_t back = attribute_colour((cell.attribute >> 4) & 0x07);
            bool hidden = (cell.attribute & 0x80) != 0 && !blink_on;
            // The VGA repeats the eighth column into the ninth for the line
            // drawing characters, so that their lines join.
            bool line_char = cell.character >= 0xC0 && cell.character <= 0xDF;
            bool cursor_here = cursor_on && row == screen.cursor_row && column == screen.cursor_column;
            uint32_t* cell_pixels = pixels + row * cell_height * pitch + column * cell_width;
            for (int line = 0; line < cell_height; ++line) {
                // A blinking character in its off phase is drawn as an empty glyph, so the
                // background stays. The cursor is applied after this and therefore remains visible
                // on a hidden character.
                uint8_t bits = hidden ? 0 : vga_font[cell.character][line];
                // The BIOS cursor of mode 3 covers scan lines 13 and 14.
                if (cursor_here && (line == 13 || line == 14)) bits = 0xFF;
                uint32_t* out = cell_pixels + line * pitch;
                for (int x = 0; x < 8; ++x) out[x] = (bits & (0x80 >> x)) != 0 ? fore : back;
                bool ninth = cursor_here && (line == 13 || line == 14) ? true : line_char && (bits & 1) != 0;
                out[8] = ninth ? fore : back;
            }
        }
    }
}

// Example: a 1000 x 600 window with a 320 x 200 picture gives an 800 x 600 view at x 100, y 0. The
// next whole multiple is 3 on both axes, so the sharp size is 960 x 600. Picture sizes must be
// above 0, as they are divisors; a window without area returns an all-zero layout.
ViewLayout fit_view(int output_w, int output_h, int picture_w, int picture_h) {
    ViewLayout view{};
    if (output_w <= 0 || output_h <= 0) return view;
    // The widest 4:3 rectangle that fits, in whole pixels.
    if (static_cast<int64_t>(output_w) * 3 <= static_cast<int64_t>(output_h) * 4) {
        view.w = output_w;
        view.h = static_cast<int>(static_cast<int64_t>(output_w) * 3 / 4);
    } else {
        view.h = output_h;
        view.w = static_cast<int>(static_cast<int64_t>(output_h) * 4 / 3);
    }
    // In a very thin window the division can round a side down to 0; at least one pixel is kept.
    if (view.w < 1) view.w = 1;
    if (view.h < 1) view.h = 1;
    view.x = (output_w - view.w) / 2;
    view.y = (output_h - view.h) / 2;
    // Rounds up, so the sharp picture is never smaller than the view: 800 / 320 becomes 3. The two
    // axes get their multiples separately.
    int kx = (view.w + picture_w - 1) / picture_w;
    int ky = (view.h + picture_h - 1) / picture_h;
    view.sharp_w = picture_w * (kx < 1 ? 1 : kx);
    view.sharp_h = picture_h * (ky < 1 ? 1 : ky);
    return view;
}

void map_axis(int view_length, int picture_length, int sharp_length, AxisMap* map) {
    // The map's arrays hold max_view_side entries, so a longer view is cut to that length. The
    // scaling loops take the size from the map's length and not from the layout.
    if (view_length > max_view_side) view_length = max_view_side;
    map->length = view_length;
    map->blends = false;
    int k = sharp_length / picture_length;
    // At equal lengths each output pixel hits the centre of one enlarged pixel, so all weights
    // come out 0 and plain repetition gives the same picture.
    map->repeat = view_length == sharp_length ? k : 0;
    for (int i = 0; i < view_length; ++i) {
        // The centre of output pixel i in the enlarged picture, in 1/256
        // of its pixels, as a texture unit samples it.
        int64_t c = ((2 * static_cast<int64_t>(i) + 1) * sharp_length * 256 / view_length - 256) / 2;
        // Where the view is longer than the enlarged picture, the first and last centres fall
        // outside it; clamping makes them take the edge pixel.
        if (c < 0) c = 0;
        if (c > static_cast<int64_t>(sharp_length - 1) * 256) c = static_cast<int64_t>(sharp_length - 1) * 256;
        // Example with 800 output pixels, 320 picture pixels and 960 enlarged ones, so k is 3:
        // pixel 2 has c = 640, which lies between enlarged pixels 2 and 3. These belong to picture
        // pixels 0 and 1, and the weight is 128, an even blend. Pixel 1 has c = 332, between
        // enlarged pixels 1 and 2, both of picture pixel 0, so its weight is 0.
        int s0 = static_cast<int>(c >> 8);
        int s1 = s0 + 1 < sharp_length ? s0 + 1 : s0;
        map->a[i] = static_cast<uint16_t>(s0 / k);
        map->b[i] = static_cast<uint16_t>(s1 / k);
        // Within one enlarged pixel the two samples are the same colour.
        map->weight[i] = map->a[i] == map->b[i] ? 0 : static_cast<uint8_t>(c & 0xFF);
        map->blends |= map->weight[i] != 0;
    }
}

namespace {

uint32_t blend(uint32_t a, uint32_t b, uint32_t w) {
    if (w == 0) return a;
    // Red and blue are blended in one multiplication. As the weights add up to 256, a channel
    // reaches at most 255 * 256 + 128 = 65408, which fits its 16 bits, so blue cannot carry into
    // red. The added half rounds to nearest: 0 and 255 at weight 128 give 128.
    uint32_t rb = ((a & 0xFF00FF) * (256 - w) + (b & 0xFF00FF) * w + 0x800080) >> 8 & 0xFF00FF;
    uint32_t g = ((a & 0x00FF00) * (256 - w) + (b & 0x00FF00) * w + 0x008000) >> 8 & 0x00FF00;
    return opaque | rb | g;
}

// A picture row by row: 32-bit colours, or DAC register numbers and their
// colours, so that mode 13h is looked up while it is scaled.
struct Source {
    // Either colours is set, or registers together with table; scale_row decides by registers.
    // pitch counts elements of whichever is set: pixels for colours, bytes for registers.
    const uint32_t* colours;
    const uint8_t* registers;
    const uint32_t* table;
    int pitch;
};

template <typename Fetch>
void scale_row_with(Fetch fetch, const AxisMap& columns, uint32_t* out) {
    // Only picture pixels 0 to length / 2 - 1 are fetched, each written twice, and the map's
    // arrays are not read.
    if (columns.repeat == 2) {
        // The window at twice the picture's width, the common case.
        for (int x = 0; x < columns.length / 2; ++x) out[2 * x] = out[2 * x + 1] = fetch(x);
        return;
    }
    if (!columns.blends) {
        for (int x = 0; x < columns.length; ++x) out[x] = fetch(columns.a[x]);
        return;
    }
    for (int x = 0; x < columns.length; ++x) {
        uint32_t a = fetch(columns.a[x]);
        // The second pixel is fetched only where it has weight, so most of a large view costs one
        // lookup per pixel.
        out[x] = columns.weight[x] == 0 ? a : blend(a, fetch(columns.b[x]), columns.weight[x]);
    }
}

void scale_row(const Source& source, int row, const AxisMap& columns, uint32_t* out) {
    if (source.registers != nullptr) {
        const uint8_t* line = source.registers + static_cast<ptrdiff_t>(row) * source.pitch;
        const uint32_t* table = source.table;
        scale_row_with([=](int x) { return table[line[x]]; }, columns, out);
    } else {
        const uint32_t* line = source.colours + static_cast<ptrdiff_t>(row) * source.pitch;
        scale_row_with([=](int x) { return line[x]; }, columns, out);
    }
}

// Blends two rows of pixels byte by byte, in 16-bit steps that the
// compiler turns into vector code.
void blend_rows(const uint32_t* upper, const uint32_t* lower, uint32_t w, int count, uint32_t* out) {
    const uint8_t* a = reinterpret_cast<const uint8_t*>(upper);
    const uint8_t* b = reinterpret_cast<const uint8_t*>(lower);
    uint8_t* o = reinterpret_cast<uint8_t*>(out);
    // The weights add up to 256, so a sum is at most 65408 and fits 16 bits even with the rounding
    // 128. Alpha is blended like the colours, and stays 255 where both rows have 255.
    uint16_t wa = static_cast<uint16_t>(256 - w), wb = static_cast<uint16_t>(w);
    for (int i = 0; i < count * 4; ++i)
        o[i] = static_cast<uint8_t>(static_cast<uint16_t>(a[i] * wa + b[i] * wb + 128) >> 8);
}

void scale_source(const Source& source, const ViewLayout& view, const AxisMap& columns, const AxisMap& rows,
                  uint32_t* window, int window_w, int first_y, int end_y, int window_pitch, uint32_t* row_cache) {
    // Two picture rows scaled across, reused while the output rows come
    // from the same pair: each picture row is scaled once.
    uint32_t* cache[2] = {row_cache, row_cache + columns.length};
    // -1 matches no picture row and is lower than any, so empty slots are filled first. The cache
    // starts empty on each call, so a band of rows does not depend on an earlier one.
    int cached[2] = {-1, -1};
    auto scaled = [&](int picture_row) -> const uint32_t* {
        for (int i = 0; i < 2; ++i)
            if (cached[i] == picture_row) return cache[i];
        // Output rows run downwards, so the lower number is the row no longer needed. With rows 0
        // and 1 cached, the pair 1 and 2 finds row 1 and overwrites row 0. This also keeps the
        // pointer to the upper row valid while the lower one is being scaled.
        int slot = cached[0] < cached[1] ? 0 : 1;  // the older, upper row
        scale_row(source, picture_row, columns, cache[slot]);
        cached[slot] = picture_row;
        return cache[slot];
    };
    size_t view_bytes = static_cast<size_t>(columns.length) * sizeof(uint32_t);
    for (int y = first_y; y < end_y; ++y) {
        uint32_t* out = window + static_cast<ptrdiff_t>(y) * window_pitch;
        int r = y - view.y;
        if (r < 0 || r >= rows.length) {
            for (int x = 0; x < window_w; ++x) out[x] = opaque;
            continue;
        }
        for (int x = 0; x < view.x; ++x) out[x] = opaque;
        // The right bar starts where the column map ends and takes whatever remains, including the
        // odd pixel when centring does not divide evenly.
        for (int x = view.x + columns.length; x < window_w; ++x) out[x] = opaque;
        uint32_t* view_out = out + view.x;
        const uint32_t* upper = scaled(rows.a[r]);
        uint32_t w = rows.weight[r];
        // Without a blend the scaled row is copied as it is, and the row below is not scaled for
        // it.
        if (w == 0) {
            memcpy(view_out, upper, view_bytes);
            continue;
        }
        blend_rows(upper, scaled(rows.b[r]), w, columns.length, view_out);
    }
}

}  // namespace

void scale_view(const uint32_t* picture, int picture_pitch, const ViewLayout& view, const AxisMap& columns,
                const AxisMap& rows, uint32_t* window, int window_w, int first_y, int end_y, int window_pitch,
                uint32_t* row_cache) {
    scale_source({picture, nullptr, nullptr, picture_pitch}, view, columns, rows, window, window_w, first_y, end_y,
                 window_pitch, row_cache);
}

void scale_graphics(const PcScreen& screen, const ViewLayout& view, const AxisMap& columns, const AxisMap& rows,
                    uint32_t* window, int window_w, int first_y, int end_y, int window_pitch, uint32_t* row_cache) {
    // The table lives on this call's stack; the Source that points to it is used only until
    // scale_source returns.
    uint32_t table[256];
    build_colour_table(screen.dac, table);
    scale_source({nullptr, screen.frame_buffer, table, graphics_width}, view, columns, rows, window, window_w,
                 first_y, end_y, window_pitch, row_cache);
}

void rows_showing(const ViewLayout& view, const AxisMap& rows, int top, int bottom, int* first_y, int* end_y) {
    *first_y = *end_y = 0;
    for (int r = 0; r < rows.length; ++r) {
        // A window row counts if either of its two picture rows is in the range, even where the
        // second has weight 0. At a repeat of 3 with view.y 0, picture rows 10 and 11 give window
        // rows 29 to 35, so end_y is 36.
        bool shows = (rows.a[r] >= top && rows.a[r] < bottom) || (rows.b[r] >= top && rows.b[r] < bottom);
        if (!shows) continue;
        // An end of 0 marks that no row has been found yet, since a found row sets it to at least
        // 1. If nothing matches, both results stay 0, an empty range.
        if (*end_y == 0) *first_y = view.y + r;
        *end_y = view.y + r + 1;
    }
}

bool fill_tone(ToneWave* wave, uint16_t divisor, float* out, int count) {
    constexpr double pit_hz = 1193181;
    constexpr float fade_step = tone_volume / tone_fade_samples;
    float target = divisor != 0 ? tone_volume : 0.0f;
    // After a tone the wave keeps its frequency while it fades out.
    if (divisor != 0) wave->step = pit_hz / divisor / tone_sample_rate;
    for (int i = 0; i < count; ++i) {
        // The level moves by one fade step per sample and stops exactly on the target, which
        // avoids a click and lets the comparison with 0 at the end succeed. Level and phase stay
        // in wave, so the next buffer continues without a jump.
        if (wave->level < target)
            wave->level = wave->level + fade_step > target ? target : wave->level + fade_step;
        else if (wave->level > target)
            wave->level = wave->level - fade_step < target ? target : wave->level - fade_step;
        wave->phase += wave->step;
        if (wave->phase >= 1.0) wave->phase -= 1.0;
        out[i] = wave->phase < 0.5 ? wave->level : -wave->level;
    }
    // True only once the fade has reached 0, not as soon as the divisor is 0; the speaker waits
    // for this before it pauses the device.
    return wave->level == 0.0f && target == 0.0f;
}

BiosKey translate_key(SDL_Keycode sym, uint16_t mod) {
    bool shift = (mod & KMOD_SHIFT) != 0;
    bool ctrl = (mod & KMOD_CTRL) != 0;
    bool alt = (mod & KMOD_ALT) != 0;

    if (sym == SDLK_PAUSE && ctrl) return {KeyAction::Break, 0, 0};
    // Ctrl+Alt+Enter is not taken here and goes on to the table, where Alt wins and gives 0x1C00.
    if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && alt && !ctrl) return {KeyAction::ToggleFullscreen, 0, 0};

    if (sym >= SDLK_a && sym <= SDLK_z) {
        uint8_t index = static_cast<uint8_t>(sym - SDLK_a);
        uint16_t scan = letter_scans[index];
        if (alt) return typed(static_cast<uint16_t>(scan << 8));
        // Ctrl with a letter gives its place in the alphabet: Ctrl+C is scan code 0x2E with
        // character 3, word 0x2E03.
        if (ctrl) return typed(static_cast<uint16_t>(scan << 8 | (index + 1)));
        // Caps Lock and Shift cancel each other, so Shift gives small letters while Caps Lock is
        // on.
        bool upper = shift != ((mod & KMOD_CAPS) != 0);
        return typed(static_cast<uint16_t>(scan << 8 | ((upper ? 'A' : 'a') + index)));
    }

    for (const KeypadKey& key : keypad_keys) {
        if (key.sym != sym) continue;
        // Shift reverses Num Lock: keypad 7 types a digit with exactly one of them on, and acts as
        // Home with both or neither.
        bool digits = ((mod & KMOD_NUM) != 0) != shift;
        if (digits && !ctrl && !alt) return typed(key.digit);
        if (key.cursor == SDLK_UNKNOWN) return typed(0);
        // From here the key is looked up as its cursor key, so Ctrl with keypad 7 gives Ctrl+Home,
        // 0x7700, even with Num Lock on. Keypad 5 has no cursor key and has already returned
        // without a word.
        sym = key.cursor;
        shift = false;
        break;
    }

    for (const KeyWords& key : key_words)
        if (key.sym == sym) return typed(word_for(key, shift, ctrl, alt));
    return {KeyAction::None, 0, 0};
}
