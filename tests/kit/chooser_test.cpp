// chooser_test.cpp -- anim's chooser without a window: each show's preview
// from its pictures, the chooser's screen, its keys, and a click on the
// window taken to the show under it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc/kit/chooser.h"
#include "platform/pc/kit/window_host.h"
#include "player/palette.h"
#include "tests/support/expected_screen.h"
#include "tests/support/expected_sets.h"
#include "tests/support/fixture_dir.h"
#include "tests/support/picture_files.h"

namespace {

// The set's first frame over its backdrop at half size, every second pixel
// of every second row, as the test works it out.
std::vector<uint8_t> half_first_frame(const AnimationSet& set) {
    std::vector<uint8_t> full = expected_screen(set, 0);
    std::vector<uint8_t> half(preview_width * preview_height);
    for (int y = 0; y < preview_height; ++y)
        for (int x = 0; x < preview_width; ++x) half[y * preview_width + x] = full[2 * y * screen_width + 2 * x];
    return half;
}

std::vector<uint8_t> pixels_of(const ChooserPreview& preview) {
    return {&preview.pixels[0][0], &preview.pixels[0][0] + preview_width * preview_height};
}

TEST(ChooserPreview, IsEachShowsFirstFrameAtHalfSize) {
    for (int program = 1; program <= 4; ++program) {
        SCOPED_TRACE("anim" + std::to_string(program));
        FixtureDir dir(false);
        const AnimationSet& set = expected_set(program);
        write_set(set, dir.path);
        ChooserPreview preview;
        load_preview(dir.path.c_str(), set, &preview);
        EXPECT_TRUE(preview.loaded);
        EXPECT_EQ(pixels_of(preview), half_first_frame(set));
    }
}

TEST(ChooserPreview, FindsNamesInAnyCaseAndTellsAMissingPicture) {
    const AnimationSet& set = expected_set(1);
    struct Case {
        const char* name;
        FileFault fault;
        bool loaded;
    } cases[] = {
        {"rballst.img", FileFault::UpperCase, true},
        {"RBALL0.img", FileFault::UpperCase, true},
        {"rrball0.img", FileFault::Missing, false},
        {"rballst.img", FileFault::Short, false},
        // A later frame plays no part in the preview.
        {"RBALL5.img", FileFault::Missing, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureDir dir(false);
        write_set(set, dir.path);
        spoil_file(dir.path, c.name, c.fault);
        ChooserPreview preview;
        load_preview(dir.path.c_str(), set, &preview);
        EXPECT_EQ(preview.loaded, c.loaded);
        std::vector<uint8_t> black(preview_width * preview_height, 0);
        EXPECT_EQ(pixels_of(preview), c.loaded ? half_first_frame(set) : black);
    }
}

// Four previews, each of one index, so that the grid's places show.
struct Drawn {
    ChooserPreview previews[chooser_show_count];
    PcScreen screen{};
};

void draw(Drawn* d, int highlighted) {
    const char* names[chooser_show_count] = {"anim1", "anim2", "anim3", "anim4"};
    for (int i = 0; i < chooser_show_count; ++i) {
        d->previews[i].loaded = i != 3;
        memset(d->previews[i].pixels, 10 + i, sizeof d->previews[i].pixels);
    }
    draw_chooser(&d->screen, d->previews, names, highlighted);
}

uint8_t at(const PcScreen& screen, int x, int y) {
    return screen.frame_buffer[y * screen_width + x];
}

TEST(ChooserScreen, PutsThePreviewsInAGridWithThePaletteOfTheShows) {
    Drawn d;
    draw(&d, 0);
    EXPECT_EQ(d.screen.mode, graphics_mode);
    Palette palette;
    clear_palette(&palette);
    build_palette(&palette, start_scheme);
    EXPECT_EQ(0, memcmp(d.screen.dac, palette.rgb, 252 * 3)) << "the shows' own colours";
    // The middle of each quarter, away from the frame and the name.
    struct Place {
        int x, y, show;
    } places[] = {{80, 40, 0}, {240, 40, 1}, {80, 140, 2}, {240, 140, 3}, {150, 80, 0}, {170, 100, 3}};
    for (const Place& p : places) EXPECT_EQ(at(d.screen, p.x, p.y), 10 + p.show) << p.x << "," << p.y;
}

TEST(ChooserScreen, FramesTheHighlightedShowOnlyAndNamesEach) {
    for (int highlighted = 0; highlighted < chooser_show_count; ++highlighted) {
        SCOPED_TRACE(highlighted);
        Drawn d;
        draw(&d, highlighted);
        uint32_t version = d.screen.version;
        for (int show = 0; show < chooser_show_count; ++show) {
            int x0 = (show % 2) * preview_width, y0 = (show / 2) * preview_height;
            // The top edge of the quarter, in its middle.
            bool framed = at(d.screen, x0 + 80, y0) != 10 + show;
            EXPECT_EQ(framed, show == highlighted) << "show " << show;
            // The name's band at the quarter's foot holds light glyphs on
            // a dark band: two colours that are none of the preview's.
            std::vector<int> seen(256);
            for (int y = y0 + preview_height - 10; y < y0 + preview_height - 2; ++y)
                for (int x = x0 + 6; x < x0 + 6 + 5 * 8; ++x) seen[at(d.screen, x, y)]++;
            int colours = 0;
            for (int c = 0; c < 256; ++c) colours += seen[c] > 0;
            EXPECT_EQ(colours, 2) << "show " << show;
            EXPECT_EQ(seen[10 + show], 0) << "show " << show;
        }
        draw(&d, highlighted);
        EXPECT_NE(d.screen.version, version) << "a new picture has a new version";
    }
}

TEST(ChooserKeys, MoveInTheGridAndPick) {
    constexpr uint8_t up = 0x48, down = 0x50, left = 0x4B, right = 0x4D;
    struct Case {
        int from;
        uint8_t character, scan;
        int highlighted, picked;
    } cases[] = {
        {0, 0, right, 1, -1}, {1, 0, right, 0, -1}, {1, 0, left, 0, -1},  {0, 0, down, 2, -1},
        {2, 0, up, 0, -1},    {3, 0, up, 1, -1},    {3, 0, left, 2, -1},   {2, 0xE0, down, 0, -1},
        {2, 13, 0x1C, 2, 2},  {3, 13, 0x1C, 3, 3},  {0, '1', 0x02, 0, 0},  {0, '4', 0x05, 0, 3},
        {3, '3', 0x04, 3, 2}, {0, '5', 0x06, 0, -1}, {0, '0', 0x0B, 0, -1}, {1, 27, 0x01, 1, -1},
        {1, 'a', 0x1E, 1, -1},
    };
    for (const Case& c : cases) {
        int highlighted = c.from;
        int picked = chooser_key(&highlighted, c.character, c.scan);
        EXPECT_EQ(highlighted, c.highlighted) << "from " << c.from << ", key " << int(c.character) << "/" << int(c.scan);
        EXPECT_EQ(picked, c.picked) << "from " << c.from << ", key " << int(c.character) << "/" << int(c.scan);
    }
}

TEST(ChooserClicks, PickTheShowUnderThePointerInTheView) {
    struct Case {
        ScaleMode scale;
        int w, h, x, y;
        bool taken;
        int show;
    } cases[] = {
        {ScaleMode::Sharp, 640, 480, 0, 0, true, 0},
        {ScaleMode::Sharp, 640, 480, 639, 479, true, 3},
        {ScaleMode::Sharp, 640, 480, 320, 239, true, 1},
        {ScaleMode::Sharp, 640, 480, 319, 240, true, 2},
        // A wide window: the 4:3 view is 640 wide in its middle, bars beside.
        {ScaleMode::Sharp, 800, 480, 79, 100, false, -1},
        {ScaleMode::Sharp, 800, 480, 80, 100, true, 0},
        {ScaleMode::Sharp, 800, 480, 401, 100, true, 1},
        {ScaleMode::Sharp, 800, 480, 720, 100, false, -1},
        // Whole factors: 640 x 400 picture pixels twice over, in the middle.
        {ScaleMode::Integer, 700, 500, 30, 300, true, 2},
        {ScaleMode::Integer, 700, 500, 29, 300, false, -1},
    };
    for (const Case& c : cases) {
        WindowHost host{};
        host.settings.scale = c.scale;
        host.choosing = true;
        window_clicked(&host, c.x, c.y, c.w, c.h);
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " at " + std::to_string(c.x) + "," +
                     std::to_string(c.y));
        EXPECT_EQ(host.clicked, c.taken);
        if (c.taken) {
            EXPECT_EQ(chooser_show_at(host.clicked_x, host.clicked_y), c.show);
        }
    }
    // No chooser up: a click is nothing.
    WindowHost host{};
    window_clicked(&host, 10, 10, 640, 480);
    EXPECT_FALSE(host.clicked);
}

}  // namespace
