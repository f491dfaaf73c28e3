// window_picture_test.cpp -- the window's picture as the kit draws it,
// without a window: DAC colours, the text screen, the 4:3 layout and the
// scaling, what a present draws again, the views, the speaker's wave and
// the screenshots.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/pc/kit/capture.h"
#include "platform/pc/kit/changes.h"
#include "platform/pc/kit/picture.h"
#include "platform/pc/kit/present.h"
#include "platform/pc/kit/scaler.h"
#include "platform/pc/kit/tone.h"
#include "platform/pc/kit/view.h"
#include "platform/platform.h"
#include "tests/sdl/png_read.h"
#include "tests/support/fixture_dir.h"

namespace {

// Every DAC level is tried, so a truncating conversion cannot slip through: level 32 gives 32 *
// 255 / 63 = 129.52, which must come out as 130 and not 129.
TEST(WindowColours, All64DacValuesScaleToEightBitsRounded) {
    // Register v holds red v, green 63 - v, blue v.
    uint8_t dac[dac_bytes] = {};
    // Green runs against red and blue, so a table that put green in another channel's place would
    // show. Entries from 64 up are not checked here.
    for (int v = 0; v < 64; ++v) {
        dac[v * 3] = static_cast<uint8_t>(v);
        dac[v * 3 + 1] = static_cast<uint8_t>(63 - v);
        dac[v * 3 + 2] = static_cast<uint8_t>(v);
    }
    uint32_t table[256];
    build_colour_table(dac, table);
    for (int v = 0; v < 64; ++v) {
        uint32_t up = static_cast<uint32_t>(std::lround(v * 255 / 63.0));
        uint32_t down = static_cast<uint32_t>(std::lround((63 - v) * 255 / 63.0));
        EXPECT_EQ(dac_to_8bit(static_cast<uint8_t>(v)), up) << v;
        // A table entry is opaque: alpha 0xFF in the top byte, then red, green and blue downwards.
        EXPECT_EQ(table[v], 0xFF000000u | up << 16 | down << 8 | up) << v;
    }
    EXPECT_EQ(dac_to_8bit(63), 255);
}

// Gives the largest difference found in one byte of two pixels, alpha included, so a tolerance
// holds for each channel by itself and not for their sum. For example 0xFF102030 against
// 0xFF112430 differs by 0, 1, 4 and 0, which gives 4.
int channel_distance(uint32_t a, uint32_t b) {
    int most = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        int d = std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
        most = d > most ? d : most;
    }
    return most;
}

// A pitch wider than the picture shows up code that takes the pitch for the width: from the second
// row on, its pixels would land in the wrong place.
constexpr int padded_pitch = graphics_width + 7;

// Draws the screen into a buffer filled beforehand with 0x12345678. Its alpha of 0x12 cannot be
// mistaken for an opaque pixel, so a place that the drawing left alone can be told from one it
// wrote.
std::vector<uint32_t> rendered(const PcScreen& screen) {
    std::vector<uint32_t> pixels(padded_pitch * graphics_height, 0x12345678);
    render_graphics(screen, pixels.data(), padded_pitch);
    return pixels;
}

// Draws the same frame buffer twice with one DAC register changed in between. The colours
// therefore have to be taken from the DAC at each drawing, not kept from the one before.
TEST(WindowColours, ADacChangeRecoloursEveryPixelOfThatIndexAtTheNextPresent) {
    static PcScreen screen;
    screen.mode = graphics_mode;
    for (int i = 0; i < dac_bytes; ++i) screen.dac[i] = static_cast<uint8_t>(i * 7 % 64);
    // Since 31 is odd, 256 neighbouring pixels of a row run through all 256 indices. A row of 320
    // pixels thus holds each index once or twice, and the index changed below is sure to be on the
    // screen.
    for (int i = 0; i < frame_buffer_bytes; ++i)
        screen.frame_buffer[i] = static_cast<uint8_t>((i * 31 + i / screen_width) % 256);
    std::vector<uint32_t> before = rendered(screen);

    constexpr uint8_t changed = 108;
    screen.dac[changed * 3] = 63;
    screen.dac[changed * 3 + 1] = 1;
    screen.dac[changed * 3 + 2] = 32;
    std::vector<uint32_t> after = rendered(screen);

    int recoloured = 0;
    for (int y = 0; y < graphics_height; ++y) {
        for (int x = 0; x < graphics_width; ++x) {
            uint8_t index = screen.frame_buffer[y * graphics_width + x];
            uint32_t was = before[y * padded_pitch + x], now = after[y * padded_pitch + x];
            if (index == changed) {
                ++recoloured;
                // The new register (63, 1, 32) scales to 255, 4 and 130, that is 0xFF, 0x04 and
                // 0x82. ASSERT stops at the first wrong pixel, where EXPECT could report
                // thousands.
                ASSERT_EQ(now, 0xFFFF0482u) << x << "," << y;
            } else {
                ASSERT_EQ(now, was) << x << "," << y;
            }
        }
        // Nothing is written into the padding at the end of a row.
        ASSERT_EQ(after[y * padded_pitch + graphics_width], 0x12345678u);
    }
    // Guards the loop above against passing with nothing to compare: with 200 rows, each holding
    // the index at least once and some twice, the count has to come out above 200.
    EXPECT_GT(recoloured, 200);
}

// A text screen drawn without padding, so its pitch is text_width. Pixels are looked up by cell
// and then by dot inside the cell: at(3, 2, x, y) with cells of 8 x 16 is pixel 24 + x of row 32 +
// y.
struct TextPicture {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(text_width * text_height);
    uint32_t at(int column, int row, int x, int y) const {
        return pixels[(row * cell_height + y) * text_width + column * cell_width + x];
    }
};

// Draws one text screen in both blink phases and looks at single cells. An attribute holds the
// foreground in its low four bits and the background above them, with bit 7 for blinking: 0x1E is
// colour 14 on colour 1, and 0x8F is colour 15 on colour 0, blinking.
TEST(WindowText, CellsShowGlyphsColoursBlinkAndCursor) {
    static PcScreen screen;
    screen.mode = text_mode;
    for (auto& row : screen.text)
        for (TextCell& cell : row) cell = {' ', 0x07};
    screen.text[2][3] = {'A', 0x1E};     // yellow on blue
    screen.text[2][4] = {0xC4, 0x07};    // a horizontal line
    screen.text[2][5] = {'B', 0x8F};     // blinking white on black
    screen.cursor_column = 10;
    screen.cursor_row = 24;

    TextPicture on, off;
    // The two flags are the phases of the cursor and of the blinking characters. The first picture
    // has both showing, the second has both hidden.
    render_text(screen, true, true, on.pixels.data(), text_width);
    render_text(screen, false, false, off.pixels.data(), text_width);

    int ink = 0;
    for (int y = 0; y < cell_height; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Bit 7 of a font byte is the leftmost dot, so the mask moves right as x grows.
            bool set = (vga_font[uint8_t('A')][y] & (0x80 >> x)) != 0;
            // Counts the glyph's dots, because a blank glyph would match a blank cell and the
            // colour check alone would pass.
            ink += set;
            EXPECT_EQ(on.at(3, 2, x, y), set ? text_colours[14] : text_colours[1]);
        }
        // Cells are the font's 8 dots wide, so a line runs on into the
        // next cell without a ninth column.
        if (vga_font[0xC4][y] != 0) {
            EXPECT_EQ(on.at(4, 2, 0, y), text_colours[7]) << y;
            EXPECT_EQ(on.at(4, 2, cell_width - 1, y), text_colours[7]) << y;
        }
    }
    EXPECT_GT(ink, 10) << "the font has a real glyph for A";

    // One dot in the foreground colour is enough for the visible phase. In the hidden phase the
    // whole cell has to be background, so the character disappears and does not merely change
    // colour.
    bool blink_ink = false;
    for (int y = 0; y < cell_height; ++y)
        for (int x = 0; x < cell_width; ++x) {
            blink_ink |= on.at(5, 2, x, y) == text_colours[15];
            EXPECT_EQ(off.at(5, 2, x, y), text_colours[0]);
        }
    EXPECT_TRUE(blink_ink);

    for (int y = 0; y < cell_height; ++y)
        for (int x = 0; x < cell_width; ++x) {
            bool underline = y == 13 || y == 14;
            EXPECT_EQ(on.at(10, 24, x, y), underline ? text_colours[7] : text_colours[0]) << x << "," << y;
            EXPECT_EQ(off.at(10, 24, x, y), text_colours[0]);
        }
}

// An output size and a picture size with the layout expected for them. The view's place and size
// come first in want, then the size of the sharp enlargement that the scaling samples from.
struct LayoutCase {
    int output_w, output_h, picture_w, picture_h;
    ViewLayout want;
};

// The view is the largest 4:3 area that fits, and each sharp side is the smallest multiple of the
// picture's side that is not below the view's. In 1920 x 1080 the height decides: 1440 x 1080 with
// bars of (1920 - 1440) / 2 = 240. From 320 x 200 the multiples are 5 and 6, giving 1600 x 1200.
// Where 4:3 does not divide evenly the side is rounded down, as 200 rows give 266 columns and not
// 267.
TEST(WindowLayout, KeepsFourToThreeWithBarsAndScalesThroughAnIntegerMultiple) {
    const LayoutCase cases[] = {
        {640, 480, 320, 200, {0, 0, 640, 480, 640, 600}},
        {800, 480, 320, 200, {80, 0, 640, 480, 640, 600}},
        {640, 600, 320, 200, {0, 60, 640, 480, 640, 600}},
        {1920, 1080, 320, 200, {240, 0, 1440, 1080, 1600, 1200}},
        {1280, 960, 320, 200, {0, 0, 1280, 960, 1280, 1000}},
        {640, 480, 720, 400, {0, 0, 640, 480, 720, 800}},
        {2880, 2160, 720, 400, {0, 0, 2880, 2160, 2880, 2400}},
        {320, 200, 320, 200, {27, 0, 266, 200, 320, 200}},
    };
    for (const LayoutCase& c : cases) {
        ViewLayout v = fit_view(c.output_w, c.output_h, c.picture_w, c.picture_h);
        SCOPED_TRACE(testing::Message() << c.output_w << "x" << c.output_h << " for " << c.picture_w);
        EXPECT_EQ(v.x, c.want.x);
        EXPECT_EQ(v.y, c.want.y);
        EXPECT_EQ(v.w, c.want.w);
        EXPECT_EQ(v.h, c.want.h);
        EXPECT_EQ(v.sharp_w, c.want.sharp_w);
        EXPECT_EQ(v.sharp_h, c.want.sharp_h);
    }
}

// A window larger than the scaling tables: the picture stays 4:3 and in
// the middle, with the same bar on either side, on every row it covers.
TEST(WindowLayout, APictureIsCentredInAWindowLargerThanTheScalingTables) {
    // Sizes around and above max_view_side, one of them a single pixel wider than it, so the cap
    // is tried right at its edge as well as far beyond.
    const struct {
        int w, h;
    } windows[] = {{9000, 7000}, {12000, 9000}, {max_view_side + 1, max_view_side}, {20000, 6000}};
    static AxisMap columns, rows;
    std::vector<uint32_t> picture(320 * 200, 0xFFFFFFFF);
    for (const auto& window : windows) {
        SCOPED_TRACE(testing::Message() << window.w << "x" << window.h);
        ViewLayout v = fit_view(window.w, window.h, 320, 200);
        EXPECT_LE(v.w, max_view_side);
        // The cap must not bend the shape: the ratio is compared by cross-multiplying, with no
        // allowance for rounding.
        EXPECT_EQ(v.w * 3, v.h * 4);
        // The far bar may differ from the near one by a single pixel, which is what an odd
        // remainder leaves over.
        EXPECT_LE(std::abs((window.w - v.w - v.x) - v.x), 1);
        EXPECT_LE(std::abs((window.h - v.h - v.y) - v.y), 1);
        // The maps belong to one layout. They have to be built again after each fit_view and
        // before any scaling that uses them.
        map_axis(v.w, 320, v.sharp_w, &columns);
        map_axis(v.h, 200, v.sharp_h, &rows);
        // One row at a time: with a pitch of 0 every row lands in the same
        // buffer, its bars and the view's part of it.
        std::vector<uint32_t> row(window.w), cache(row_cache_pixels(max_view_side));
        // A copy of the layout squeezed to one row at the top, so that draw_bars, told the window
        // is one row high, draws just the parts left and right of the view.
        ViewLayout one_row = v;
        one_row.y = 0;
        one_row.h = 1;
        // The first, the middle and the last row of the view, as the ends are where a row would be
        // missed or run over.
        for (int y : {v.y, v.y + v.h / 2, v.y + v.h - 1}) {
            std::fill(row.begin(), row.end(), 0x12345678u);
            draw_bars(one_row, row.data(), window.w, 1, 0);
            // The rectangle is in window coordinates, hence v.x and y and not 0, 0. The picture is
            // white throughout, and white blended with white stays white, so each pixel of the
            // view can be counted exactly.
            scale_rect(colour_picture(picture.data(), 320), v, columns, rows, {v.x, y, v.w, 1}, row.data(), 0,
                       cache.data());
            // Left is what stands before the first white pixel and right what stands after the
            // last one. The three counts add up to the width only if the white pixels have no gap:
            // 2 + 6 + 2 fills a row of 10, but with one hole inside it is 2 + 5 + 2 = 9.
            int left = static_cast<int>(std::find(row.begin(), row.end(), 0xFFFFFFFFu) - row.begin());
            int right = static_cast<int>(std::find(row.rbegin(), row.rend(), 0xFFFFFFFFu) - row.rbegin());
            int lit = static_cast<int>(std::count(row.begin(), row.end(), 0xFFFFFFFFu));
            EXPECT_EQ(lit, v.w) << "row " << y;
            EXPECT_EQ(left + lit + right, window.w) << "row " << y << ": one run of picture";
            EXPECT_LE(std::abs(left - right), 1) << "row " << y;
        }
    }
}

}  // namespace

namespace {

// The scaling as the view describes it, done the slow way: the picture
// enlarged by repeating pixels to the integer multiple, then sampled
// bilinearly at each output pixel's centre.
uint32_t reference_sample(const std::vector<uint32_t>& picture, int pw, int ph, const ViewLayout& v, int i, int j) {
    // The sharp sides are whole multiples of the picture's sides, so these divisions leave no
    // remainder. Dividing an enlarged coordinate by the factor later leads back to the picture
    // pixel it repeats.
    int kx = v.sharp_w / pw, ky = v.sharp_h / ph;
    // Finds the two enlarged pixels on either side of an output pixel's centre and the weight of
    // the second. At the far edge both are the same pixel, so nothing beyond the picture is read.
    auto axis = [](int n, int out, int sharp, int* s0, int* s1, double* f) {
        // With 320 columns in a view of 800 the enlargement is 960 wide. Output column 0 samples
        // at 0.5 * 960 / 800 - 0.5 = 0.1, between two copies of picture column 0, so it stays
        // pure. Output column 2 samples at 2.5, halfway between enlarged columns 2 and 3, which
        // are picture columns 0 and 1, and becomes an even blend. When sharp equals out, c is n
        // itself and nothing blends.
        double c = (n + 0.5) * sharp / out - 0.5;
        if (c < 0) c = 0;
        if (c > sharp - 1) c = sharp - 1;
        *s0 = static_cast<int>(c);
        *s1 = *s0 + 1 < sharp ? *s0 + 1 : *s0;
        *f = c - *s0;
    };
    int x0, x1, y0, y1;
    double fx, fy;
    axis(i, v.w, v.sharp_w, &x0, &x1, &fx);
    axis(j, v.h, v.sharp_h, &y0, &y1, &fy);
    auto at = [&](int x, int y) { return picture[(y / ky) * pw + x / kx]; };
    uint32_t result = 0xFF000000;
    // Blends the three colour bytes one by one, first along the row and then between the rows. The
    // loop stops before alpha, which stays 0xFF from the start value.
    for (int shift = 0; shift < 24; shift += 8) {
        auto c = [&](uint32_t p) { return static_cast<double>((p >> shift) & 0xFF); };
        double top = c(at(x0, y0)) * (1 - fx) + c(at(x1, y0)) * fx;
        double bottom = c(at(x0, y1)) * (1 - fx) + c(at(x1, y1)) * fx;
        result |= static_cast<uint32_t>(std::lround(top * (1 - fy) + bottom * fy)) << shift;
    }
    return result;
}

struct ScaleCase {
    int window_w, window_h, picture_w, picture_h;
};

// Compares the table-driven scaler with the slow sampler above at each window pixel, bars
// included. The sizes cover exact multiples, uneven ones and a view hardly larger than the
// picture.
TEST(WindowLayout, ScalingMatchesSharpEnlargementThenLinearFiltering) {
    const ScaleCase cases[] = {
        {640, 480, 320, 200}, {800, 600, 320, 200}, {1000, 700, 320, 200}, {321, 241, 320, 200},
        {640, 480, 720, 400}, {1280, 1024, 720, 400},
        // Four and five window columns to a picture column.
        {1280, 960, 320, 200}, {1600, 1200, 320, 200},
    };
    static AxisMap columns, rows;
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture_w << " into " << c.window_w << "x" << c.window_h);
        std::vector<uint32_t> picture(c.picture_w * c.picture_h);
        uint32_t seed = 12345;
        // The shift is done before the OR, so the upper 24 bits of the seed become the colour
        // under a solid alpha. Neighbouring pixels are unrelated, which makes a sample taken one
        // pixel off stand out.
        for (uint32_t& p : picture) p = 0xFF000000 | (seed = seed * 1103515245 + 12345) >> 8;
        ViewLayout v = fit_view(c.window_w, c.window_h, c.picture_w, c.picture_h);
        map_axis(v.w, c.picture_w, v.sharp_w, &columns);
        map_axis(v.h, c.picture_h, v.sharp_h, &rows);
        // Starting from a value that is neither bar nor picture lets a window pixel that was
        // skipped count as wrong.
        std::vector<uint32_t> window(c.window_w * c.window_h, 0x12345678);
        std::vector<uint32_t> cache(row_cache_pixels(v.w));
        scale_window(colour_picture(picture.data(), c.picture_w), v, columns, rows, window.data(), c.window_w,
                     c.window_h, c.window_w, cache.data());
        int off = 0;
        for (int y = 0; y < c.window_h; ++y) {
            for (int x = 0; x < c.window_w; ++x) {
                uint32_t got = window[y * c.window_w + x];
                bool inside = x >= v.x && x < v.x + v.w && y >= v.y && y < v.y + v.h;
                uint32_t want = inside ? reference_sample(picture, c.picture_w, c.picture_h, v, x - v.x, y - v.y)
                                       : 0xFF000000;
                // A channel may differ by 2, which leaves room for rounding in the weights. Each
                // pixel beyond that is counted, but no more than the first three are reported, so
                // a broken scaler does not flood the output.
                if (channel_distance(got, want) > 2 && off++ < 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << got << " not " << want;
            }
        }
        EXPECT_EQ(off, 0);
    }
}

// The scaler can read finished colours or indices with a colour table. Both sources must give the
// same window, or what is shown would depend on the path taken.
TEST(WindowLayout, Mode13hScaledStraightFromTheFrameBufferEqualsDrawnThenScaled) {
    static PcScreen screen;
    screen.mode = graphics_mode;
    for (int i = 0; i < dac_bytes; ++i) screen.dac[i] = static_cast<uint8_t>(i * 13 % 64);
    // The unsigned product wraps at 32 bits and its top byte becomes the index, so neighbours are
    // far apart: pixel 1 gets 0x9E and pixel 2 gets 0x3C.
    for (int i = 0; i < frame_buffer_bytes; ++i) screen.frame_buffer[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
    static AxisMap columns, rows;
    // A view of 666 x 500 is no whole multiple of 320 x 200, so this comparison takes in blended
    // pixels and both side bars.
    ViewLayout v = fit_view(700, 500, graphics_width, graphics_height);
    map_axis(v.w, graphics_width, v.sharp_w, &columns);
    map_axis(v.h, graphics_height, v.sharp_h, &rows);
    std::vector<uint32_t> picture(frame_buffer_bytes), drawn(700 * 500), direct(700 * 500),
        cache(row_cache_pixels(v.w));
    render_graphics(screen, picture.data(), graphics_width);
    scale_window(colour_picture(picture.data(), graphics_width), v, columns, rows, drawn.data(), 700, 500, 700,
                 cache.data());
    uint32_t table[256];
    build_colour_table(screen.dac, table);
    scale_window(graphics_picture(screen, table), v, columns, rows, direct.data(), 700, 500, 700, cache.data());
    // The two have to agree bit for bit, without the tolerance allowed against the slow sampler.
    EXPECT_TRUE(drawn == direct);
}

// A window size, a picture size and the part of the picture that is changed, in picture pixels.
struct RectCase {
    int window_w, window_h, picture_w, picture_h;
    Rect picture_rect;
};

// Changing the picture inside a rectangle changes the window only inside
// the window rectangle said to show it, and scaling just that rectangle
// gives exactly what scaling everything gives there and leaves the rest.
TEST(WindowLayout, ARectangleOfThePictureShowsInItsWindowRectangleAndNowhereElse) {
    const RectCase cases[] = {
        {640, 480, 320, 200, {0, 36, 298, 65}},      // anim1's upper layer, at twice the width
        {640, 480, 320, 200, {110, 25, 101, 146}},   // anim2's layer
        {1000, 700, 320, 200, {100, 50, 101, 101}},  // bars left and right
        {700, 1000, 320, 200, {319, 199, 1, 1}},     // bars above and below; the last pixel
        {1920, 1080, 320, 200, {0, 0, 1, 200}},      // the first column
        {800, 600, 640, 400, {0, 384, 640, 16}},     // the text screen's last row
        {600, 450, 640, 400, {80, 16, 8, 16}},       // one cell, shrunk
        {640, 480, 640, 400, {632, 0, 8, 16}},       // one cell, its columns one to one
        {321, 241, 320, 200, {160, 100, 3, 2}},
    };
    static AxisMap columns, rows;
    for (const RectCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture_w << " into " << c.window_w << "x" << c.window_h << " at "
                                        << c.picture_rect.x << "," << c.picture_rect.y);
        ViewLayout v = fit_view(c.window_w, c.window_h, c.picture_w, c.picture_h);
        map_axis(v.w, c.picture_w, v.sharp_w, &columns);
        map_axis(v.h, c.picture_h, v.sharp_h, &rows);
        std::vector<uint32_t> picture(c.picture_w * c.picture_h);
        for (size_t i = 0; i < picture.size(); ++i)
            picture[i] = 0xFF000000 | static_cast<uint32_t>(i * 2654435761u >> 8);
        size_t pixels = static_cast<size_t>(c.window_w) * c.window_h;
        std::vector<uint32_t> before(pixels), after(pixels), cache(row_cache_pixels(v.w));
        scale_window(colour_picture(picture.data(), c.picture_w), v, columns, rows, before.data(), c.window_w,
                     c.window_h, c.window_w, cache.data());

        const Rect& p = c.picture_rect;
        // Inverting turns a channel c into 255 - c, and the two can never be equal because 255 is
        // odd. Every pixel of the rectangle is therefore sure to change, while alpha stays as it
        // was.
        for (int y = p.y; y < p.y + p.h; ++y)
            for (int x = p.x; x < p.x + p.w; ++x) picture[y * c.picture_w + x] ^= 0x00FFFFFF;
        // The cache comes along uncleared from the earlier call. A row kept from the old picture
        // would show up below as window pixels that failed to change.
        scale_window(colour_picture(picture.data(), c.picture_w), v, columns, rows, after.data(), c.window_w,
                     c.window_h, c.window_w, cache.data());
        // The answer is in window pixels and has to take in pixels that merely blend with the
        // changed part. It must also stay inside the view, as the bars show nothing of the
        // picture.
        Rect r = window_rect_showing(v, columns, rows, p);
        ASSERT_GT(r.w, 0);
        ASSERT_GT(r.h, 0);
        EXPECT_GE(r.x, v.x);
        EXPECT_GE(r.y, v.y);
        EXPECT_LE(r.x + r.w, v.x + v.w);
        EXPECT_LE(r.y + r.h, v.y + v.h);

        // Starts from the old window and scales the one rectangle over it. Equality with the full
        // redraw then proves two things at once: the rectangle's pixels are right, and those
        // outside were not touched.
        std::vector<uint32_t> part(before);
        scale_rect(colour_picture(picture.data(), c.picture_w), v, columns, rows, r, part.data(), c.window_w,
                   cache.data());
        int changed_outside = 0, wrong = 0;
        // An empty bounding box: the low ends start past the window and the high ends before it,
        // so the first differing pixel sets all four.
        int lo_x = c.window_w, hi_x = -1, lo_y = c.window_h, hi_y = -1;
        for (int y = 0; y < c.window_h; ++y)
            for (int x = 0; x < c.window_w; ++x) {
                size_t i = static_cast<size_t>(y) * c.window_w + x;
                bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
                if (before[i] != after[i]) {
                    changed_outside += !inside;
                    lo_x = std::min(lo_x, x);
                    hi_x = std::max(hi_x, x);
                    lo_y = std::min(lo_y, y);
                    hi_y = std::max(hi_y, y);
                }
                wrong += part[i] != after[i];
            }
        EXPECT_EQ(changed_outside, 0);
        EXPECT_EQ(wrong, 0) << "the rectangle alone differs from everything scaled";
        // And no wider than what changed: the rectangle is the bounding box
        // of the window pixels that the change reached.
        EXPECT_EQ(r.x, lo_x);
        EXPECT_EQ(r.y, lo_y);
        // The high ends are the last pixels that changed, so the size needs one more. In the first
        // case the view is twice the picture's width and columns are not blended: picture columns
        // 0 to 297 show in window columns 0 to 595, and r.w has to be 596.
        EXPECT_EQ(r.x + r.w, hi_x + 1);
        EXPECT_EQ(r.y + r.h, hi_y + 1);
    }
}

}  // namespace

namespace {

// What a present draws again after one change to a screen it has shown.
struct ChangeCase {
    // The mode is the one the screen starts in, and the change may edit the screen or turn off one
    // of the two blink phases. The expected rectangles are in picture pixels of the mode after the
    // change, and their order counts.
    const char* name;
    uint8_t mode;
    void (*change)(PcScreen& screen, bool* cursor_on, bool* blink_on);
    std::vector<Rect> want;  // the rectangles, in order
    // What an extra rectangle is taken to cost, weighed against the picture pixels that splitting
    // would save. Cases that do not depend on the window's size keep the default.
    int price = default_rectangle_price;
};


// Writes the frame buffer whatever the mode is, and does not clip: the rectangle has to lie within
// 320 x 200.
void fill_area(PcScreen& s, Rect r, uint8_t index) {
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) s.frame_buffer[y * graphics_width + x] = index;
}

// The outline of a square of 40 pixels at 100, 100.
void draw_outline(PcScreen& s, bool*, bool*) {
    // The top and bottom rows own the corners, so the sides are 38 high. Just 156 of the square's
    // 1600 pixels change, yet one rectangle around them all is expected.
    fill_area(s, {100, 100, 40, 1}, 9);
    fill_area(s, {100, 139, 40, 1}, 9);
    fill_area(s, {100, 101, 1, 38}, 9);
    fill_area(s, {139, 101, 1, 38}, 9);
}

// One rectangle around the step has 50 * 11 = 550 pixels, while two have 50 + 400 = 450. The price
// decides which of the two is drawn.
void draw_step(PcScreen& s, bool*, bool*) {
    fill_area(s, {0, 100, 50, 1}, 9);
    fill_area(s, {0, 101, 40, 10}, 9);
}

// The picture rectangle of a run of cells in one row. With cells of 8 x 16, cell(20, 12, 2) is
// {160, 192, 16, 16}.
Rect cell(int column, int row, int columns = 1) {
    return {column * cell_width, row * cell_height, columns * cell_width, cell_height};
}

// Each case shows a known screen, makes one change and compares the rectangles of the next
// present. Changes that leave the picture alike, such as equal bytes written again or an unused
// register, have to give none.
TEST(WindowChanges, APresentDrawsAgainWhatChangedAndNothingElse) {
    const ChangeCase cases[] = {
        {"nothing", graphics_mode, [](PcScreen&, bool*, bool*) {}, {}},
        {"one pixel", graphics_mode, [](PcScreen& s, bool*, bool*) { s.frame_buffer[50 * 320 + 100] ^= 1; },
         {{100, 50, 1, 1}}},
        {"the same bytes written again", graphics_mode,
         [](PcScreen& s, bool*, bool*) { fill_area(s, {20, 20, 100, 100}, 7); }, {}},
        {"two layers over each other", graphics_mode,
         [](PcScreen& s, bool*, bool*) {
             // The layers touch at row 101 but differ in width. One rectangle around both would be
             // 298 x 128 = 38144 pixels against 19370 + 10773 = 30143 for the two, so they stay
             // apart.
             fill_area(s, {0, 36, 298, 65}, 200);
             fill_area(s, {70, 101, 171, 63}, 201);
         },
         {{0, 36, 298, 65}, {70, 101, 171, 63}}},
        {"a layer with a gap of one row", graphics_mode,
         [](PcScreen& s, bool*, bool*) {
             // Row 85 lies between the two parts and does not change. Joining them costs just its
             // 101 pixels, so a single rectangle of 121 rows is expected.
             fill_area(s, {110, 25, 101, 60}, 9);
             fill_area(s, {110, 86, 101, 60}, 9);
         },
         {{110, 25, 101, 121}}},
        {"a register that three pixels use", graphics_mode,
         [](PcScreen& s, bool*, bool*) {
             // The frame buffer stays the same here; the pixels have to be found by their index.
             // Index 3 stands at 10, 10 and 11, 10, which join into one rectangle, and at 300,
             // 190, which gets its own.
             s.dac[3 * 3] = 63;
         },
         {{10, 10, 2, 1}, {300, 190, 1, 1}}},
        {"an outline in a window of 640 x 480", graphics_mode, draw_outline, {{100, 100, 40, 40}},
         rectangle_price(640, 480, graphics_width, graphics_height)},
        // A step: a row of 50 pixels over ten of 40.  A rectangle of its own
        // saves 100 picture pixels, which costs more than that where a
        // picture pixel is a few window pixels, and far less where it is a
        // hundred.
        {"a step in a window of 640 x 480", graphics_mode, draw_step, {{0, 100, 50, 11}},
         rectangle_price(640, 480, graphics_width, graphics_height)},
        {"a step in a window of 3840 x 2160", graphics_mode, draw_step, {{0, 100, 50, 1}, {0, 101, 40, 10}},
         rectangle_price(2880, 2160, graphics_width, graphics_height)},
        {"a register that no pixel uses", graphics_mode, [](PcScreen& s, bool*, bool*) { s.dac[99 * 3 + 1] ^= 5; },
         {}},
        {"a register's bits above the six", graphics_mode, [](PcScreen& s, bool*, bool*) { s.dac[3 * 3] |= 0x40; },
         {}},
        {"the text screen", graphics_mode, [](PcScreen& s, bool*, bool*) { s.mode = text_mode; },
         {{0, 0, text_width, text_height}}},
        {"one character", text_mode, [](PcScreen& s, bool*, bool*) { s.text[3][10].character = 'X'; }, {cell(10, 3)}},
        {"an attribute", text_mode, [](PcScreen& s, bool*, bool*) { s.text[24][79].attribute = 0x1F; },
         {cell(79, 24)}},
        {"the cursor moved", text_mode,
         [](PcScreen& s, bool*, bool*) {
             // Two cells change: the one the cursor enters and the one it leaves at column 0, row
             // 23. They are expected from top to bottom, so the new place comes first.
             s.cursor_column = 5;
             s.cursor_row = 1;
         },
         {cell(5, 1), cell(0, 23)}},
        {"the cursor's blink", text_mode, [](PcScreen&, bool* cursor, bool*) { *cursor = false; }, {cell(0, 23)}},
        {"the characters' blink", text_mode, [](PcScreen&, bool*, bool* blink) { *blink = false; },
         {cell(20, 12, 2)}},
        {"the graphics screen", text_mode, [](PcScreen& s, bool*, bool*) { s.mode = graphics_mode; },
         {{0, 0, graphics_width, graphics_height}}},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        static PcScreen screen;
        // The screen and its shown copy are static and outlast a case, so both are reset here.
        // Otherwise one case's change would leak into the next.
        screen = {};
        screen.mode = c.mode;
        fill_area(screen, {0, 0, 320, 200}, 7);
        // The text and the frame buffer are both filled whatever the mode, so that a case which
        // switches the mode has a known screen to switch to.
        screen.frame_buffer[10 * 320 + 10] = screen.frame_buffer[10 * 320 + 11] = 3;
        screen.frame_buffer[190 * 320 + 300] = 3;
        for (auto& row : screen.text)
            for (TextCell& cell : row) cell = {'a', 0x07};
        screen.text[12][20].attribute = screen.text[12][21].attribute = 0x87;  // blinking
        screen.cursor_column = 0;
        screen.cursor_row = 23;
        static ShownScreen shown;
        shown = {};
        Changes changes;
        // Nothing has been shown yet, so the first call has to ask for the whole picture. It also
        // records the screen that the next call compares with.
        take_changes(&shown, screen, true, true, &changes);
        ASSERT_TRUE(changes.whole);

        bool cursor_on = true, blink_on = true;
        c.change(screen, &cursor_on, &blink_on);
        take_changes(&shown, screen, cursor_on, blink_on, &changes, c.price);
        // Copied out because the last call of the case writes into the same Changes.
        std::vector<Rect> got(changes.rects, changes.rects + changes.count);
        // Stops the test if the counts differ, as the loop below indexes both lists by the same i.
        ASSERT_EQ(got.size(), c.want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].x, c.want[i].x) << i;
            EXPECT_EQ(got[i].y, c.want[i].y) << i;
            EXPECT_EQ(got[i].w, c.want[i].w) << i;
            EXPECT_EQ(got[i].h, c.want[i].h) << i;
        }
        // What was drawn is what is shown now: the same screen again draws
        // nothing.
        take_changes(&shown, screen, cursor_on, blink_on, &changes, c.price);
        EXPECT_EQ(changes.count, 0);
    }
}

}  // namespace

namespace {

// The wave's state is carried from one buffer to the next, so the silence requested second has to
// fade out from where the tone stopped.
TEST(ToneWave, TheToneHasItsFrequencyAndFadesInAndOutWithoutAJump) {
    ToneWave wave{};
    std::vector<float> on(tone_sample_rate / 2), off(tone_sample_rate / 100);
    // The result tells whether the wave has fallen silent: false while the tone sounds, and true
    // once a divisor of 0 has faded it out within the hundredth of a second given here.
    EXPECT_FALSE(fill_tone(&wave, 1193, on.data(), static_cast<int>(on.size())));
    EXPECT_TRUE(fill_tone(&wave, 0, off.data(), static_cast<int>(off.size())));

    // 1193181 / 1193 Hz for half a second: about 500 rising edges.
    int rising = 0;
    // One step from below zero to above it is counted per period. 1193181 / 1193 is about 1000.15
    // Hz, so half a second holds 500, give or take one at the ends.
    for (size_t i = 1; i < on.size(); ++i) rising += on[i - 1] < 0 && on[i] > 0;
    EXPECT_NEAR(rising, 500, 1);

    // The loudness grows and falls by at most one fade step per sample: the
    // edges of the square wave flip its sign, never its size.
    std::vector<float> all(on);
    // The sample of silence put in front makes the very first step count too; a tone that began at
    // full loudness would fail at i = 1.
    all.insert(all.begin(), 0.0f);
    all.insert(all.end(), off.begin(), off.end());
    float most = 0;
    for (size_t i = 1; i < all.size(); ++i) {
        float change = std::fabs(std::fabs(all[i]) - std::fabs(all[i - 1]));
        // Taking absolute values first hides the flips of the square wave and leaves its loudness.
        // The extra hundredth is for rounding in float.
        EXPECT_LE(change, tone_volume / tone_fade_samples * 1.01f) << i;
        most = std::max(most, std::fabs(all[i]));
    }
    // Full loudness has to be reached and not exceeded, which a tone stuck halfway through its
    // fade would miss.
    EXPECT_FLOAT_EQ(most, tone_volume);
    EXPECT_LT(std::fabs(on[tone_fade_samples / 2]), tone_volume) << "fades in";
    EXPECT_EQ(off.back(), 0.0f) << "silent once faded out";
}

}  // namespace

namespace {

// A window and a picture size with the whole factors expected across and down.
struct IntegerCase {
    int window_w, window_h, picture_w, picture_h;
    int factor_x, factor_y;
};

TEST(WindowViews, IntegerScalingTakesWholeFactorsNearestFourToThree) {
    const IntegerCase cases[] = {
        {640, 480, 320, 200, 2, 2},   {640, 480, 640, 400, 1, 1},   {1920, 1080, 320, 200, 4, 5},
        {1920, 1200, 320, 200, 5, 6}, {1000, 700, 640, 400, 1, 1},  {1920, 1200, 640, 400, 3, 3},
        {3840, 2160, 320, 200, 8, 10}, {1280, 1024, 320, 200, 4, 5}, {319, 240, 320, 200, 0, 0},
    };
    for (const IntegerCase& c : cases) {
        int kx, ky;
        integer_factors(c.window_w, c.window_h, c.picture_w, c.picture_h, &kx, &ky);
        EXPECT_EQ(kx, c.factor_x) << c.window_w << "x" << c.window_h << " for " << c.picture_w;
        EXPECT_EQ(ky, c.factor_y) << c.window_w << "x" << c.window_h << " for " << c.picture_w;
    }
}

// Mode 13h through each view: every window pixel is black in the bars and,
// in the view, the picture pixel that the mode says it shows.
TEST(WindowViews, AWindowLargerThanTheDesktopIsFittedInTheShapeAskedFor) {
    // The size asked for, the room there is, whether the size had to change and the size that
    // comes out.
    struct Case {
        int w, h, room_w, room_h;
        bool fitted;
        int fit_w, fit_h;
    };
    const Case cases[] = {
        {640, 480, 1920, 1080, false, 640, 480},       // fits: left alone
        {1920, 1080, 1920, 1080, false, 1920, 1080},   // just fits
        {3000, 2250, 1280, 1024, true, 1280, 960},     // too wide and tall: 4:3 stays 4:3
        {3000, 2250, 1278, 999, true, 1276, 957},      // a framed window's room: still exactly 4:3
        {3000, 2250, 1920, 1050, true, 1400, 1050},    // bound by the height
        {2000, 1000, 1920, 1080, true, 1920, 960},     // only too wide: the shape kept
        {1001, 700, 800, 600, true, 800, 559},         // no small whole shape: rounded down
        {4000, 3000, 300, 200, true, 320, 240},        // never below the least window
    };
    for (const Case& c : cases) {
        // The function rewrites the size in place, so each case works on copies, and its result
        // tells whether it did. In a room of 1278 x 999 a 4:3 window takes 319 steps of 4 x 3,
        // giving 1276 x 957. The last case shows that the least size of 320 x 240 wins even over a
        // smaller room.
        int w = c.w, h = c.h;
        EXPECT_EQ(fit_window_size(&w, &h, c.room_w, c.room_h, 320, 240), c.fitted)
            << c.w << "x" << c.h << " in " << c.room_w << "x" << c.room_h;
        EXPECT_EQ(w, c.fit_w) << c.w << "x" << c.h << " in " << c.room_w << "x" << c.room_h;
        EXPECT_EQ(h, c.fit_h) << c.w << "x" << c.h << " in " << c.room_w << "x" << c.room_h;
    }
}

// Both modes must show unmixed palette colours. They differ in the view: Integer keeps whole
// factors and accepts wider bars, while Nearest fills the 4:3 area and repeats some rows or
// columns more often than others.
TEST(WindowViews, IntegerAndNearestShowWholePicturePixelsWithoutBlending) {
    static PcScreen screen;
    screen.mode = graphics_mode;
    for (int i = 0; i < dac_bytes; ++i) screen.dac[i] = static_cast<uint8_t>(i * 29 % 64);
    for (int i = 0; i < frame_buffer_bytes; ++i) screen.frame_buffer[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
    uint32_t colours[256];
    build_colour_table(screen.dac, colours);
    struct Case {
        // The mode and window size, then the view expected. Integer in 1000 x 700 takes 3 x 3,
        // which is 960 x 600 with bars of 20 and 50.
        ScaleMode mode;
        int w, h;
        int view_x, view_y, view_w, view_h;
    };
    const Case cases[] = {
        {ScaleMode::Integer, 1000, 700, 20, 50, 960, 600},  // 3 x 3
        {ScaleMode::Integer, 640, 480, 0, 40, 640, 400},
        {ScaleMode::Nearest, 800, 600, 0, 0, 800, 600},
        {ScaleMode::Nearest, 1000, 700, 33, 0, 933, 700},
        {ScaleMode::Nearest, 320, 240, 0, 0, 320, 240},
    };
    static AxisMap columns, rows;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.mode) << " in " << c.w << "x" << c.h);
        ViewLayout v;
        // Fills in the layout and both axis maps in one call, so the three belong together when
        // they reach the scaler.
        lay_out_view(c.mode, c.w, c.h, graphics_width, graphics_height, &v, &columns, &rows);
        ASSERT_EQ(v.x, c.view_x);
        ASSERT_EQ(v.y, c.view_y);
        ASSERT_EQ(v.w, c.view_w);
        ASSERT_EQ(v.h, c.view_h);
        std::vector<uint32_t> window(c.w * c.h, 0x12345678), cache(row_cache_pixels(v.w));
        scale_window(graphics_picture(screen, colours), v, columns, rows, window.data(), c.w, c.h, c.w,
                     cache.data());
        int off = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                bool inside = x >= v.x && x < v.x + v.w && y >= v.y && y < v.y + v.h;
                // The picture pixel under the window pixel's centre.
                int px = static_cast<int>((2 * (x - v.x) + 1) * graphics_width / (2 * v.w));
                // The centre of window row y is y + 0.5; doubling both sides keeps the sum in
                // whole numbers. With 200 rows in 240, row 2 gives 5 * 200 / 480 = 2 and row 3
                // gives 7 * 200 / 480 = 2, so both show picture row 2. In the bars the result is
                // not used.
                int py = static_cast<int>((2 * (y - v.y) + 1) * graphics_height / (2 * v.h));
                uint32_t want = inside ? colours[screen.frame_buffer[py * graphics_width + px]] : opaque;
                // No tolerance here, as even a slight blend would be a colour that the pixel's
                // index does not have.
                if (window[y * c.w + x] != want && off++ < 3) ADD_FAILURE() << "pixel " << x << "," << y;
            }
        EXPECT_EQ(off, 0);
    }
}

}  // namespace

namespace {

// A graphics screen goes into the file as indices and a palette, not as finished colours, so the
// frame buffer can be read back byte for byte.
TEST(Screenshots, Mode13hIsSavedAsItsIndicesWithTheDacColours) {
    FixtureDir dir(false);
    static PcScreen screen;
    screen.mode = graphics_mode;
    for (int i = 0; i < dac_bytes; ++i) screen.dac[i] = static_cast<uint8_t>(i * 37 % 64);
    for (int i = 0; i < frame_buffer_bytes; ++i) screen.frame_buffer[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
    std::string path, error;
    ASSERT_TRUE(capture_screen(screen, true, dir.path, "anim3", &path, &error)) << error;
    // The name is the given prefix with a four-digit number, which starts at 0001 in a folder
    // without screenshots.
    EXPECT_EQ(path, dir.at("anim3_0001.png"));
    SavedPng png;
    std::string why;
    ASSERT_TRUE(read_saved_png(path, &png, &why)) << why;
    // Checked before the pixels, since an indexed picture has one byte per pixel and an RGB one
    // has three.
    ASSERT_TRUE(png.indexed);
    EXPECT_EQ(png.width, graphics_width);
    EXPECT_EQ(png.height, graphics_height);
    EXPECT_TRUE(std::equal(png.pixels.begin(), png.pixels.end(), screen.frame_buffer));
    uint32_t colours[256];
    build_colour_table(screen.dac, colours);
    ASSERT_EQ(png.palette.size(), 256u);
    // The palette entries carry no alpha, so it is masked off the table's colours before
    // comparing.
    for (int i = 0; i < 256; ++i) EXPECT_EQ(png.palette[i], colours[i] & 0xFFFFFF) << i;
}

TEST(Screenshots, TextIsSavedAsDrawnUnderTheNextFreeNameAndNothingIsReplaced) {
    FixtureDir dir(false);
    static PcScreen screen;
    screen.mode = text_mode;
    for (auto& row : screen.text)
        for (TextCell& cell : row) cell = {'x', 0x1E};
    screen.cursor_column = 5;
    screen.cursor_row = 7;
    // Names taken by files and by a folder are passed over.
    std::ofstream(dir.at("anim2_0001.png")) << "mine";
    // A folder cannot be opened as a file to write, so the search for a free name has to count it
    // as taken as well.
    ASSERT_EQ(mkdir(dir.at("anim2_0002.png").c_str(), 0755), 0);
    std::string path, error;
    ASSERT_TRUE(capture_screen(screen, true, dir.path, "anim2", &path, &error)) << error;
    EXPECT_EQ(path, dir.at("anim2_0003.png"));
    std::string kept;
    // The file that was there first must still hold its own text.
    std::getline(std::ifstream(dir.at("anim2_0001.png")), kept);
    EXPECT_EQ(kept, "mine");

    SavedPng png;
    std::string why;
    ASSERT_TRUE(read_saved_png(path, &png, &why)) << why;
    ASSERT_FALSE(png.indexed);
    ASSERT_EQ(png.width, text_width);
    ASSERT_EQ(png.height, text_height);
    std::vector<uint32_t> drawn(text_width * text_height);
    // The saved picture has to match a drawing with both blink phases showing.
    render_text(screen, true, true, drawn.data(), text_width);
    int off = 0;
    for (size_t i = 0; i < drawn.size(); ++i) {
        // Three bytes per pixel, red first, put together in the order of the drawn colours without
        // their alpha.
        uint32_t got = static_cast<uint32_t>(png.pixels[i * 3]) << 16 | png.pixels[i * 3 + 1] << 8 |
                       png.pixels[i * 3 + 2];
        off += got != (drawn[i] & 0xFFFFFF);
    }
    EXPECT_EQ(off, 0);

    // A second screenshot finds 0003 taken by the first and moves on to the next number.
    ASSERT_TRUE(capture_screen(screen, true, dir.path, "anim2", &path, &error)) << error;
    EXPECT_EQ(path, dir.at("anim2_0004.png"));
}

TEST(Screenshots, AFolderThatCannotBeWrittenIsToldAndLeavesNoFile) {
    FixtureDir dir(false);
    static PcScreen screen;
    screen.mode = graphics_mode;
    std::string path, error;
    // The folder does not exist, so the failure comes at opening the file. The message has to name
    // the full path and the system's reason.
    EXPECT_FALSE(capture_screen(screen, false, dir.at("missing"), "anim1", &path, &error));
    EXPECT_NE(error.find(dir.at("missing") + "/anim1_0001.png"), std::string::npos) << error;
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
    struct stat info;
    // The failed attempt must not have created the folder either.
    EXPECT_NE(stat(dir.at("missing").c_str(), &info), 0);
}

// Every name in a folder, hidden ones too, in order.
std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    DIR* listing = opendir(folder.c_str());
    // A folder that cannot be opened gives the same empty list as one without entries.
    if (listing == nullptr) return names;
    while (dirent* entry = readdir(listing))
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) names.push_back(entry->d_name);
    closedir(listing);
    // readdir promises no order, and the callers compare the whole list.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Screenshots, AWriteThatFailsHalfWayLeavesNothingAndSaysWhy) {
    FixtureDir dir(false);
    static PcScreen screen;
    screen.mode = text_mode;
    for (auto& row : screen.text)
        for (TextCell& cell : row) cell = {'x', 0x1E};
    std::string path, error;
    // Past a file size limit a write fails, as the window host ignores the
    // signal that would end it.
    struct sigaction ignore {}, saved_action;
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error that the
    // capture can report.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &saved_action);
    rlimit saved{}, limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    limit = saved;
    // Just the soft limit is lowered; the hard one stays, so the old value can be put back without
    // privileges. The text picture's file has to be larger than these 1024 bytes for the write to
    // fail.
    limit.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    // The result is kept and checked after the limit and the signal action are restored, so a
    // failed check cannot leave them in force for the tests that follow.
    bool saved_one = capture_screen(screen, true, dir.path, "anim1", &path, &error);
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &saved_action, nullptr);

    EXPECT_FALSE(saved_one);
    EXPECT_NE(error.find("cannot write " + dir.at("anim1_0001.png") + ": File too large"), std::string::npos)
        << error;
    // Hidden names are listed too, so a temporary file left behind under such a name would be
    // found.
    EXPECT_EQ(names_in(dir.path), std::vector<std::string>{}) << "a partial file was left";

    // A signal that ends the program half-way (Ctrl+C and SIGTERM in the
    // window host; here the limit's own signal) takes the temporary file.
    EXPECT_EXIT(
        {
            signal(SIGXFSZ, [](int) {
                // EXPECT_EXIT runs the block in a child process, so this handler and the limit do
                // not reach the test itself. The handler is what has to clear up, since the
                // capture that was interrupted does not get to finish.
                capture_abandon();
                // Status 7 proves that the handler ran; a capture that came back without the
                // signal would leave through _exit(0) and fail the test. _exit may be called from
                // a signal handler, which exit may not.
                _exit(7);
            });
            setrlimit(RLIMIT_FSIZE, &limit);
            capture_screen(screen, true, dir.path, "anim1", &path, &error);
            _exit(0);
        },
        testing::ExitedWithCode(7), "");
    EXPECT_EQ(names_in(dir.path), std::vector<std::string>{}) << "the signal left a file";

    // The name is still free, and a screenshot that works leaves nothing
    // beside it.
    ASSERT_TRUE(capture_screen(screen, true, dir.path, "anim1", &path, &error)) << error;
    // Number 0001 again: neither failed attempt has used up a name.
    EXPECT_EQ(path, dir.at("anim1_0001.png"));
    EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"anim1_0001.png"});
}

}  // namespace
