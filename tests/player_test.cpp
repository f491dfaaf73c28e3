// player_test.cpp -- the engine's pieces on their own: the palette, the
// blitter, key commands, frame file names and the load order.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "platform/pc/sim/sim.h"
#include "platform/pc/pc.h"
#include "platform/platform.h"
#include "player/loader.h"
#include "player/palette.h"
#include "player/player.h"
#include "player/screen.h"
#include "player/set_pictures.h"

namespace {

using Rgb = std::array<uint8_t, 3>;

// Entry i occupies three consecutive bytes, red, green and blue, so entry 143 is bytes 429 to 431.
// The index is not checked and must stay within 0 to 255.
Rgb entry(const Palette& p, int i) {
    return {p.rgb[i * 3], p.rgb[i * 3 + 1], p.rgb[i * 3 + 2]};
}

// The clear has to come first: build_palette leaves entries 252 to 255 alone, and also 108 to 143
// for a scheme outside 1 to 7. Without it those bytes would be indeterminate and comparisons
// between palettes would mean nothing.
Palette built(ColourScheme scheme) {
    Palette p;
    clear_palette(&p);
    build_palette(&p, scheme);
    return p;
}

// --- palette --------------------------------------------------------------

TEST(Palette, RampIsRoundedNotTruncated) {
    // Each value is k * 63 / 35 to the nearest whole number. For k = 1 that is 1.8, so 2 where
    // truncation would give 1; k = 3 gives 5.4, so 5. No k falls on an exact half.
    const uint8_t expected[36] = {0,  2,  4,  5,  7,  9,  11, 13, 14, 16, 18, 20, 22, 23, 25, 27, 29, 31,
                                  32, 34, 36, 38, 40, 41, 43, 45, 47, 49, 50, 52, 54, 56, 58, 59, 61, 63};
    for (uint8_t k = 0; k < 36; ++k) EXPECT_EQ(ramp(k), expected[k]) << "k " << int(k);
}

// The ramps are 36 entries long and start at multiples of 36, filling 0 to 251. Entry 230 is step
// 14 of the ramp at 216, and 14 * 1.8 = 25.2 gives 25 in all three colours. The cases pin both
// ends of each ramp, where an index off by one would show.
TEST(Palette, Scheme4HasSevenRampsFromBlackToFullAndBlackAtTheEnd) {
    Palette p = built(4);
    const struct {
        int entry;
        Rgb rgb;
    } cases[] = {
        {0, {0, 0, 0}},    {35, {0, 0, 63}},   {36, {0, 0, 0}},    {71, {0, 63, 0}},   {72, {0, 0, 0}},
        {107, {0, 63, 63}}, {108, {0, 0, 0}},  {109, {2, 0, 0}},   {113, {9, 0, 0}},   {143, {63, 0, 0}},
        {144, {0, 0, 0}},  {179, {63, 0, 63}}, {180, {0, 0, 0}},   {215, {63, 63, 0}}, {216, {0, 0, 0}},
        {251, {63, 63, 63}}, {252, {0, 0, 0}}, {255, {0, 0, 0}},   {20, {0, 0, 36}},   {230, {25, 25, 25}},
    };
    for (const auto& c : cases) EXPECT_EQ(entry(p, c.entry), c.rgb) << "entry " << c.entry;
}

TEST(Palette, EverySchemeButRedCopiesOneOfTheFixedRamps) {
    // same_as is the first entry of the fixed ramp that the scheme must repeat at 108. Scheme 4 is
    // left out because no fixed ramp is red.
    const struct {
        ColourScheme scheme;
        int same_as;
    } cases[] = {{1, 0}, {2, 36}, {3, 72}, {5, 144}, {6, 180}, {7, 216}};
    for (const auto& c : cases) {
        Palette p = built(c.scheme);
        EXPECT_EQ(std::memcmp(&p.rgb[108 * 3], &p.rgb[c.same_as * 3], 36 * 3), 0) << "scheme " << int(c.scheme);
    }
}

TEST(Palette, ASchemeChangeTouchesOnlyEntries108To143AndComesBack) {
    Palette four = built(4);
    Palette p = four;
    build_palette(&p, 5);
    for (int byte = 0; byte < palette_bytes; ++byte) {
        // Bytes 324 to 431 are entries 108 to 143, three bytes each: 108 * 3 = 324 and 143 * 3 + 2
        // = 431.
        if (byte >= 324 && byte <= 431) continue;
        EXPECT_EQ(p.rgb[byte], four.rgb[byte]) << "byte " << byte;
    }
    // Without this check the loop above would also pass if the second build had changed nothing at
    // all.
    EXPECT_NE(std::memcmp(&p.rgb[324], &four.rgb[324], 108), 0);
    // Built over scheme 5 with no clear between, so scheme 4 must overwrite every byte that scheme
    // 5 changed.
    build_palette(&p, 4);
    EXPECT_EQ(std::memcmp(p.rgb, four.rgb, palette_bytes), 0);
}

TEST(Palette, SchemesOutsideOneToSevenLeaveTheSchemeRampAndRewriteTheRest) {
    for (ColourScheme scheme : {0, 8}) {
        Palette p;
        // 0x2A is 42, a value that the ramp skips (it goes from 41 to 43). A byte still holding it
        // was therefore not written by build_palette.
        std::memset(p.rgb, 0x2A, sizeof p.rgb);
        build_palette(&p, scheme);
        Palette reference = built(4);
        for (int i = 0; i < 256; ++i) {
            Rgb expected = (i >= 108 && i <= 143) || i >= 252 ? Rgb{0x2A, 0x2A, 0x2A} : entry(reference, i);
            EXPECT_EQ(entry(p, i), expected) << "scheme " << int(scheme) << " entry " << i;
        }
    }
}

TEST(Palette, EnterGraphicsClearsTheScreenAndLoadsScheme4) {
    pc_power_on(conventional_heap_bytes);
    // Entries 252 to 255 show whether enter_graphics clears the palette: build_palette does not
    // write them, so they would keep 0x11 and the comparison with the DAC below would fail.
    std::memset(player_palette.rgb, 0x11, sizeof player_palette.rgb);  // never cleared before
    enter_graphics();
    const PcScreen& screen = pc_screen();
    EXPECT_EQ(screen.mode, graphics_mode);
    for (uint8_t pixel : screen.frame_buffer) ASSERT_EQ(pixel, 0);
    Palette four = built(4);
    EXPECT_EQ(std::memcmp(screen.dac, four.rgb, palette_bytes), 0);
}

// --- blit_rect -----------------------------------------------------------

struct Canvas {
    // Every canvas restarts the one simulated PC, so a test starts from a black screen and must
    // not use two canvases at once. at() reads the live frame buffer and does not check its
    // coordinates.
    Canvas() {
        pc_power_on(conventional_heap_bytes);
        set_video_mode(graphics_mode);
    }
    uint8_t at(int x, int y) const { return pc_screen().frame_buffer[y * screen_width + x]; }
};

// Values run from 1 to 251 and then start again, never 0, so a drawn pixel always differs from the
// black background. No rectangle width used below is a multiple of 251, so pixels one above the
// other differ too and a wrong row offset shows.
std::vector<uint8_t> counting(size_t n) {
    std::vector<uint8_t> bytes(n);
    for (size_t k = 0; k < n; ++k) bytes[k] = static_cast<uint8_t>(k % 251 + 1);
    return bytes;
}

TEST(Blit, PutsByteKAtColumnX0PlusKModWidthAndRowY0PlusKDivWidth) {
    const ScreenRect rects[] = {
        {0, 0, 319, 199},   // full screen: byte k at offset k
        {37, 12, 37, 40},   // one column
        {5, 199, 300, 199}, // one row, the bottom one
        {250, 3, 319, 9},   // up to the right edge
        {110, 25, 210, 170},
    };
    for (const ScreenRect& r : rects) {
        Canvas canvas;
        // Both corners belong to the rectangle, hence the + 1: {250, 3, 319, 9} is 70 by 7 pixels
        // and takes 490 bytes.
        int width = r.x1 - r.x0 + 1, height = r.y1 - r.y0 + 1;
        std::vector<uint8_t> pixels = counting(static_cast<size_t>(width * height));
        blit_rect(r.x0, r.y0, r.x1, r.y1, pixels.data());
        // The whole screen is scanned, not just the rectangle, so that a stray pixel outside it
        // fails the test as well.
        for (int y = 0; y < screen_height; ++y)
            for (int x = 0; x < screen_width; ++x) {
                bool inside = x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1;
                uint8_t expected = inside ? pixels[(y - r.y0) * width + (x - r.x0)] : 0;
                ASSERT_EQ(canvas.at(x, y), expected) << "rect " << r.x0 << "," << r.y0 << " pixel " << x << "," << y;
            }
    }
}

TEST(Blit, DrawsAndReadsNothingForAnInvalidRectangle) {
    // In turn: bottom above top, left beyond right, right edge past column 319, bottom past row
    // 199. The last two are partly on screen, yet must be refused whole, not clipped.
    const ScreenRect rects[] = {{10, 20, 30, 19}, {31, 5, 30, 6}, {300, 0, 320, 3}, {0, 190, 10, 200}};
    for (const ScreenRect& r : rects) {
        Canvas canvas;
        uint32_t version = pc_screen().version;
        blit_rect(r.x0, r.y0, r.x1, r.y1, nullptr);  // a read would crash
        EXPECT_EQ(pc_screen().version, version);
    }
}

// The squares share columns and rows 5 to 9. Index 0 is an ordinary colour here, not a transparent
// one, so it replaces the ones there, while (4, 4) and (9, 4) lie just outside the second square
// and keep theirs.
TEST(Blit, TheLaterOfTwoOverlappingRectanglesShowsIndexZeroIncluded) {
    Canvas canvas;
    std::vector<uint8_t> ones(100, 1), zeros(100, 0);
    blit_rect(0, 0, 9, 9, ones.data());
    blit_rect(5, 5, 14, 14, zeros.data());
    EXPECT_EQ(canvas.at(4, 4), 1);
    EXPECT_EQ(canvas.at(5, 5), 0);
    EXPECT_EQ(canvas.at(9, 9), 0);
    EXPECT_EQ(canvas.at(9, 4), 1);
}

// --- read_command_key -----------------------------------------------------

TEST(Keys, EachKeyReadsAsItsCommandCode) {
    // With character 0 the scan code decides, and a key without a command reads as 0. Otherwise
    // the character decides: Ctrl with a letter gives the letter's place in the alphabet, so
    // Ctrl+E is 5, and characters with no command come back unchanged.
    const struct {
        const char* name;
        uint8_t character, scan;
        uint8_t command;
    } cases[] = {
        {"up", 0, 0x48, Slower},          {"down", 0, 0x50, Faster},       {"left", 0, 0x4B, NextScheme},
        {"right", 0, 0x4D, PreviousScheme}, {"Ctrl+E", 5, 0x12, Slower},   {"Ctrl+X", 24, 0x2D, Faster},
        {"Ctrl+S", 19, 0x1F, NextScheme}, {"Ctrl+D", 4, 0x20, PreviousScheme}, {"Esc", 27, 0x01, Quit},
        {"extended 01h", 0, 0x01, Quit},  {"F1", 0, 0x3B, 0},              {"Home", 0, 0x47, 0},
        {"Page Up", 0, 0x49, 0},          {"letter", 'a', 0x1E, 'a'},      {"Enter", 13, 0x1C, 13},
    };
    for (const auto& c : cases) {
        pc_power_on(conventional_heap_bytes);
        ASSERT_TRUE(pc_type_key(c.character, c.scan));
        // The z is a marker behind the key under test. Reading too much would swallow it, and
        // leaving part of an extended key behind would put something else in front of it.
        ASSERT_TRUE(pc_type_key('z', 0x2C));
        EXPECT_EQ(read_command_key(), c.command) << c.name;
        // Exactly one key press was taken.
        EXPECT_EQ(get_key(), 'z') << c.name;
        EXPECT_FALSE(key_waiting()) << c.name;
    }
}

// --- file names -----------------------------------------------------------

TEST(FileNames, FrameNumbersHaveNoLeadingZerosOrSigns) {
    // 32767 and 65535 guard the unsigned range: taken as a signed 16-bit number, 65535 would come
    // out as -1.
    const struct {
        const char* prefix;
        uint16_t number;
        const char* name;
    } cases[] = {
        {"TORR", 0, "TORR0.img"},      {"TORR", 5, "TORR5.img"},     {"MTOR", 10, "MTOR10.img"},
        {"MTOR", 170, "MTOR170.img"},  {"rrball", 8, "rrball8.img"}, {"A", 32767, "A32767.img"},
        {"B", 65535, "B65535.img"},
    };
    for (const auto& c : cases) EXPECT_STREQ(frame_file_name(c.prefix, c.number).text, c.name);
    EXPECT_STREQ(plain_file_name("rballst.img").text, "rballst.img");
}

}  // namespace

// --- load order -------------------------------------------------------------

// The backdrop (where there is one) first, then each frame's layers in
// drawing order, frames numbered by the step.
TEST(LoadOrder, BackdropThenEachFramesLayersInDrawingOrder) {
    // Index 0 is the backdrop, and after it index - 1 = frame * 2 + layer. Index 6 gives 5 = 2 * 2
    // + 1, so frame 2, layer 1, and with a step of 5 the file is bb10.img. The total is 1 + 3 * 2
    // = 7.
    const AnimationSet two_layers = {
        .backdrop_file = "BACK.img",
        .backdrop_size = 640,
        .backdrop_rect = {.x0 = 0, .y0 = 10, .x1 = 319, .y1 = 11},
        .layer_count = 2,
        .layers = {{.file_prefix = "A", .byte_size = 4, .rect = {.x0 = 1, .y0 = 2, .x1 = 2, .y1 = 3}},
                   {.file_prefix = "bb", .byte_size = 9, .rect = {.x0 = 5, .y0 = 6, .x1 = 7, .y1 = 8}}},
        .frame_count = 3,
        .frame_number_step = 5,
        .first_pause_ms = 20,
        .memory_threshold = 0,
        .closing_message = "",
    };
    AnimationSet no_backdrop = two_layers;
    no_backdrop.backdrop_file = nullptr;
    // The second layer's data stays in the copied array, so only the count keeps it out of the
    // load order.
    no_backdrop.layer_count = 1;
    // 256 frames take the count beyond what a byte can hold, and with no backdrop the index equals
    // the frame number up to 255.
    no_backdrop.frame_count = 256;
    no_backdrop.frame_number_step = 1;
    struct Case {
        const AnimationSet* set;
        uint16_t index;
        const char* name;
        uint16_t size, x0;
        // Signed, because the backdrop belongs to no frame and reports -1.
        int16_t frame;
        uint8_t layer;
    };
    const Case cases[] = {
        {&two_layers, 0, "BACK.img", 640, 0, -1, 0}, {&two_layers, 1, "A0.img", 4, 1, 0, 0},
        {&two_layers, 2, "bb0.img", 9, 5, 0, 1},     {&two_layers, 3, "A5.img", 4, 1, 1, 0},
        {&two_layers, 6, "bb10.img", 9, 5, 2, 1},    {&no_backdrop, 0, "A0.img", 4, 1, 0, 0},
        {&no_backdrop, 255, "A255.img", 4, 1, 255, 0},
    };
    EXPECT_EQ(set_picture_count(two_layers), 7);
    EXPECT_EQ(set_picture_count(no_backdrop), 256);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.index));
        SetPicture picture = set_picture(*c.set, c.index);
        EXPECT_STREQ(picture.name.text, c.name);
        EXPECT_EQ(picture.size, c.size);
        EXPECT_EQ(picture.rect.x0, c.x0);
        EXPECT_EQ(picture.frame, c.frame);
        EXPECT_EQ(picture.layer, c.layer);
    }
}
