// import_fit_test.cpp -- the import's fitting and picking of frames, as
// pictool and the page share them: where a picture of each shape goes,
// what the screen then shows, which frames are taken, and the words; and
// the decoder of a GIF's coded pixels that the page uses, against what
// giflib encodes; the one nearest-colour search with its ties; and the
// GIF and zip writers, against giflib and Python's zipfile; and the PNG
// readers, against libpng's files.
#include "import/import_fit.h"

#include <gif_lib.h>
#include <png.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "import/import_core.h"
#include "import/import_gif.h"
#include "import/gif_write.h"
#include "import/palette_match.h"
#include "import/png_read.h"
#include "import/zip_write.h"
#include "platform/pc/kit/png_write.h"

namespace {

// Returns the plan's words as a string of its own, so that the local buffer can go. The describer
// is told the buffer's size, and the string ends at the first zero byte, so a plan with nothing to
// say compares equal to "".
std::string fit_words(const FitPlan& plan) {
    char text[256];
    describe_fit(plan, text, sizeof text);
    return text;
}

TEST(ImportFit, EachShapeGoesWhereItsModeSays) {
    // One picture size under one mode, and the plan it should get. A factor of 0 stands for
    // scaling through the filter, and a negative left or top for a picture larger than the screen,
    // of which that much is cut off before the first pixel shown.
    struct Case {
        FitMode mode;
        int width, height;
        bool taken;
        int scaled_width, scaled_height, left, top, factor;
        const char* words;
    };
    // The numbers follow from the 320 by 200 screen. For 15 by 15, 200 / 15 is 13.3, so the whole
    // factor is 13, the side 195, and the margins (320 - 195) / 2 = 62 and (200 - 195) / 2 = 2,
    // rounded down. For 200 by 150 the height decides: 200 / 150 = 1.33 gives a width of 267 and a
    // left of 26. Stretching 32 by 20 comes to 10 both ways, so it counts as scaling by a whole
    // factor.
    const Case cases[] = {
        // Small pictures by whole factors, so that pixel art stays sharp.
        {FitMode::Scale, 40, 40, true, 200, 200, 60, 0, 5, "scaled 40 \u00d7 40 by 5 to 200 \u00d7 200, centred"},
        {FitMode::Scale, 15, 15, true, 195, 195, 62, 2, 13, "scaled 15 \u00d7 15 by 13 to 195 \u00d7 195, centred"},
        {FitMode::Scale, 160, 100, true, 320, 200, 0, 0, 2, "scaled 160 \u00d7 100 by 2 to 320 \u00d7 200"},
        // Wide, large or almost fitting pictures through the filter.
        {FitMode::Scale, 416, 26, true, 320, 20, 0, 90, 0, "scaled 416 \u00d7 26 by 0.77 to 320 \u00d7 20, centred"},
        {FitMode::Scale, 200, 150, true, 267, 200, 26, 0, 0, "scaled 200 \u00d7 150 by 1.33 to 267 \u00d7 200, centred"},
        {FitMode::Scale, 640, 400, true, 320, 200, 0, 0, 0, "scaled 640 \u00d7 400 by 0.5 to 320 \u00d7 200"},
        {FitMode::Scale, 320, 150, true, 320, 150, 0, 25, 1, "kept 320 \u00d7 150 as it is, centred"},
        {FitMode::Scale, 320, 200, true, 320, 200, 0, 0, 1, ""},
        {FitMode::Fill, 100, 50, true, 400, 200, -40, 0, 4,
         "scaled 100 \u00d7 50 by 4 to 400 \u00d7 200, cropped to its middle 320 \u00d7 200"},
        {FitMode::Fill, 40, 40, true, 320, 320, 0, -60, 8,
         "scaled 40 \u00d7 40 by 8 to 320 \u00d7 320, cropped to its middle 320 \u00d7 200"},
        {FitMode::Fill, 416, 26, true, 3200, 200, -1440, 0, 0,
         "scaled 416 \u00d7 26 by 7.69 to 3200 \u00d7 200, cropped to its middle 320 \u00d7 200"},
        {FitMode::Stretch, 40, 40, true, 320, 200, 0, 0, 0, "stretched 40 \u00d7 40 to 320 \u00d7 200"},
        {FitMode::Stretch, 32, 20, true, 320, 200, 0, 0, 10, "scaled 32 \u00d7 20 by 10 to 320 \u00d7 200"},
        {FitMode::None, 40, 40, false, 40, 40, 0, 0, 1, ""},
        {FitMode::None, 320, 200, true, 320, 200, 0, 0, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.mode)) + ": " + std::to_string(c.width) + "x" +
                     std::to_string(c.height));
        FitPlan plan;
        ASSERT_EQ(plan_fit(c.mode, c.width, c.height, &plan), c.taken);
        // A refused picture has no plan to compare, so the places and words in its row are not
        // looked at. The plan is a fresh variable for each case, so nothing is carried over from
        // the case before.
        if (!c.taken) continue;
        EXPECT_EQ(plan.scaled_width, c.scaled_width);
        EXPECT_EQ(plan.scaled_height, c.scaled_height);
        EXPECT_EQ(plan.left, c.left);
        EXPECT_EQ(plan.top, c.top);
        EXPECT_EQ(plan.factor, c.factor);
        EXPECT_EQ(fit_words(plan), c.words);
    }
}

// The colour of screen pixel (x, y).
std::vector<int> pixel(const std::vector<uint8_t>& screen, int x, int y) {
    // The screen is 320 pixels wide with three bytes a pixel, row after row: (160, 99) begins at
    // byte (99 * 320 + 160) * 3 = 95520. Nothing checks the range here, so x must stay below 320
    // and y below 200.
    const uint8_t* p = &screen[(static_cast<size_t>(y) * 320 + x) * 3];
    return {p[0], p[1], p[2]};
}

TEST(ImportFit, TheScreenShowsThePictureWhereThePlanPutsItAndWhatIsUnderElsewhere) {
    // The screen and the backdrop have three bytes a pixel, the scratch room four. All the fits
    // below draw into the same screen without clearing it, so each has to write the pixels around
    // its picture as well.
    std::vector<uint8_t> screen(320 * 200 * 3), scratch(320 * 200 * 4), under(320 * 200 * 3);
    // Three different values, so that a backdrop copied with its channels swapped would show.
    for (size_t p = 0; p < under.size(); p += 3) under[p] = 9, under[p + 1] = 8, under[p + 2] = 7;
    const std::vector<int> black = {0, 0, 0}, below = {9, 8, 7};

    // Four pixels, the last transparent: repeated 100 times each way.
    std::vector<uint8_t> quarters = {200, 0, 0, 255, 0, 200, 0, 255, 0, 0, 200, 255, 50, 50, 50, 0};
    FitPlan plan;
    // 2 by 2 grows by 100 to 200 by 200 with its left edge at 60. The first source pixel thus
    // covers columns 60 to 159 and rows 0 to 99, and the checks sit on both sides of these edges.
    ASSERT_TRUE(plan_fit(FitMode::Scale, 2, 2, &plan));
    fit_onto_screen(plan, quarters.data(), nullptr, screen.data(), scratch.data());
    EXPECT_EQ(pixel(screen, 59, 0), black);
    EXPECT_EQ(pixel(screen, 60, 0), (std::vector<int>{200, 0, 0}));
    EXPECT_EQ(pixel(screen, 159, 99), (std::vector<int>{200, 0, 0}));
    EXPECT_EQ(pixel(screen, 160, 99), (std::vector<int>{0, 200, 0}));
    EXPECT_EQ(pixel(screen, 60, 100), (std::vector<int>{0, 0, 200}));
    // This lies in the fourth source pixel, whose opacity is 0. Its own colour of 50, 50, 50 must
    // not come through.
    EXPECT_EQ(pixel(screen, 259, 199), black) << "transparent, over nothing";
    EXPECT_EQ(pixel(screen, 260, 0), black);
    // The same plan with a backdrop: both the margins and the transparent quarter now take the
    // backdrop's colour, while the opaque quarters stay as they were.
    fit_onto_screen(plan, quarters.data(), under.data(), screen.data(), scratch.data());
    EXPECT_EQ(pixel(screen, 259, 199), below) << "transparent, over the backdrop";
    EXPECT_EQ(pixel(screen, 0, 0), below);
    EXPECT_EQ(pixel(screen, 160, 99), (std::vector<int>{0, 200, 0}));

    // A wide picture, left half red and right half blue, cropped to fill.
    std::vector<uint8_t> halves(100 * 50 * 4);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x) {
            uint8_t* p = &halves[(y * 100 + x) * 4];
            p[0] = x < 50 ? 255 : 0, p[1] = 0, p[2] = x < 50 ? 0 : 255, p[3] = 255;
        }
    // The factor is 4 and the left edge -40, so screen column x shows source column (x + 40) / 4.
    // Column 159 shows 49, the last red one, and column 160 shows 50, the first blue one.
    ASSERT_TRUE(plan_fit(FitMode::Fill, 100, 50, &plan));
    fit_onto_screen(plan, halves.data(), nullptr, screen.data(), scratch.data());
    EXPECT_EQ(pixel(screen, 0, 0), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(pixel(screen, 159, 199), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(pixel(screen, 160, 0), (std::vector<int>{0, 0, 255}));

    // Through the filter: one colour stays that colour, inside the place.
    std::vector<uint8_t> wide(416 * 26 * 4);
    for (size_t p = 0; p < wide.size(); p += 4) wide[p] = 120, wide[p + 1] = 60, wide[p + 2] = 30, wide[p + 3] = 255;
    ASSERT_TRUE(plan_fit(FitMode::Scale, 416, 26, &plan));
    fit_onto_screen(plan, wide.data(), nullptr, screen.data(), scratch.data());
    // The picture takes rows 90 to 109, so rows 89 and 110 are the nearest ones outside it. The
    // cropped picture before this one covered the whole screen, so black here also proves that the
    // old pixels were overwritten.
    EXPECT_EQ(pixel(screen, 0, 89), black);
    EXPECT_EQ(pixel(screen, 319, 110), black);
    for (int y = 90; y < 110; y += 3)
        for (int x = 0; x < 320; x += 7) {
            std::vector<int> got = pixel(screen, x, y);
            // The filter may round a channel by one step. As all pixels of the source are alike,
            // its first three bytes serve as the colour wanted everywhere.
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], wide[c], 1) << x << "," << y;
        }
}

std::string pick_words(const std::vector<int>& picks, int count) {
    char text[512];
    describe_picks(picks.data(), count, static_cast<int>(picks.size()), text, sizeof text);
    return text;
}

TEST(ImportFit, FramesAreTakenOverTheAnimationsOwnTime) {
    struct Case {
        std::vector<uint32_t> delays;
        int wanted;
        std::vector<int> picks;
        const char* words;
    };
    // The picks agree with cutting the whole playing time into equal steps and taking the frame on
    // show at the start of each. Six frames of 5 last 30, so nine picks are 3.33 apart: the times
    // 0, 3.33, 6.67 and 10 fall in frames 0, 0, 1 and 2. Picks count frames from 0, the words from
    // 1.
    const Case cases[] = {
        {std::vector<uint32_t>(36, 4), 9, {0, 4, 8, 12, 16, 20, 24, 28, 32}, "36 frames to 9: every 4th"},
        {std::vector<uint32_t>(18, 7), 9, {0, 2, 4, 6, 8, 10, 12, 14, 16}, "18 frames to 9: every 2nd"},
        {std::vector<uint32_t>(9, 3), 9, {0, 1, 2, 3, 4, 5, 6, 7, 8}, ""},
        {std::vector<uint32_t>(3, 5), 9, {0, 0, 0, 1, 1, 1, 2, 2, 2}, "3 frames to 9: each shown 3 times"},
        {std::vector<uint32_t>(6, 5), 9, {0, 0, 1, 2, 2, 3, 4, 4, 5}, "6 frames to 9, by their delays: 1, 1, 2, 3, 3, 4, 5, 5, 6"},
        // A long last frame holds the screen for most of the time.
        {{10, 10, 70}, 9, {0, 1, 2, 2, 2, 2, 2, 2, 2}, "3 frames to 9, by their delays: 1, 2, 3, 3, 3, 3, 3, 3, 3"},
        {{1}, 18, std::vector<int>(18, 0), "1 frame to 18: shown 18 times"},
    };
    for (const Case& c : cases) {
        // Filled with -1, which is no frame's number, so a pick that was not written shows up in
        // the comparison.
        std::vector<int> picks(static_cast<size_t>(c.wanted), -1);
        pick_frames(c.delays.data(), static_cast<int>(c.delays.size()), c.wanted, picks.data());
        EXPECT_EQ(picks, c.picks) << c.words;
        EXPECT_EQ(pick_words(picks, static_cast<int>(c.delays.size())), c.words);
    }
    // GIF delays of 0 and 1 play as 10, as viewers play them.
    EXPECT_EQ(played_delay(0), 10u);
    EXPECT_EQ(played_delay(1), 10u);
    // From 2 on the file's own delay counts; this is the first value past the two that are
    // replaced.
    EXPECT_EQ(played_delay(2), 2u);
}

TEST(ImportFit, NamesAreShownWithTheirControlCharactersEscaped) {
    struct Case {
        const char* name;
        const char* shown;
    };
    // Newline, tab and Esc have short names, and other control characters become \x with two hex
    // digits. The backslash is doubled, so a name that really contains a backslash and an n cannot
    // be taken for one with a newline. The bytes of a UTF-8 letter lie above 7F and pass
    // unchanged.
    const Case cases[] = {
        {"spin.gif", "spin.gif"},
        {"two\nlines.gif", "two\\nlines.gif"},
        {"\x1b[31mred.gif", "\\e[31mred.gif"},
        {"tab\there\x7f\x01", "tab\\there\\x7f\\x01"},
        {"back\\slash", "back\\\\slash"},
        {"gr\xc3\xbcn.gif", "gr\xc3\xbcn.gif"},
    };
    for (const Case& c : cases) {
        char shown[64];
        escape_name(c.name, shown, sizeof shown);
        EXPECT_STREQ(shown, c.shown);
    }
}

// A GIF in memory, written by giflib.
int put_bytes(GifFileType* gif, const GifByteType* data, int length) {
    // UserData is the pointer that was given to EGifOpen, here the vector that collects the file.
    // That vector has to outlive the GIF handle.
    auto* bytes = static_cast<std::vector<uint8_t>*>(gif->UserData);
    bytes->insert(bytes->end(), data, data + length);
    // giflib compares this with the length it asked for and treats any other number as a failed
    // write.
    return length;
}

// The coded pixels of a one-picture GIF made by giflib of indices, and the
// code size, found by walking the file's records by hand.
std::vector<uint8_t> coded_by_giflib(int width, int height, int colours, bool interlaced,
                                     const std::vector<uint8_t>& indices, int* code_size) {
    std::vector<uint8_t> file;
    int error = 0;
    GifFileType* gif = EGifOpen(&file, put_bytes, &error);
    // The colours are all black because the test compares indices alone. Their number still
    // matters: it must be a power of two, or GifMakeMapObject gives no map, and it decides the
    // code size.
    std::vector<GifColorType> entries(static_cast<size_t>(colours), GifColorType{0, 0, 0});
    ColorMapObject* map = GifMakeMapObject(colours, entries.data());
    bool ok = gif != nullptr && map != nullptr && EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, width, height, interlaced, nullptr) == GIF_OK;
    // giflib takes the rows in the file's order: interlaced, in passes.
    const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    // A plain picture starts at the last pass and goes through it once, from row 0 in steps of 1.
    // An interlaced one of 9 rows is handed over as rows 0, 8, then 4, then 2, 6, then 1, 3, 5, 7.
    // A failed call clears ok and ends both loops.
    for (int pass = interlaced ? 0 : 3; ok && pass < 4; ++pass)
        for (int y = interlaced ? start[pass] : 0; ok && y < height; y += interlaced ? step[pass] : 1)
            ok = EGifPutLine(gif, const_cast<GifPixelType*>(&indices[static_cast<size_t>(y) * width]), width) == GIF_OK;
    // giflib made its own copy of the map for the screen, so this one is still ours to free.
    GifFreeMapObject(map);
    EGifCloseFile(gif, &error);
    EXPECT_TRUE(ok);
    // Header, screen, global map, then the descriptor and the data.
    size_t at = 13 + 3 * static_cast<size_t>(colours) + 10;
    *code_size = file.at(at++);
    // With 4 colours the descriptor ends at 13 + 12 + 10 = 35, so byte 35 is the code size and the
    // first block starts at 36. This holds as the picture has no colour map of its own and no
    // extension comes before it.
    std::vector<uint8_t> coded;
    while (file.at(at) != 0) {
        // The data comes in blocks of at most 255 bytes, each after a byte with its length, and a
        // length of 0 ends them. The length bytes are left out, so the codes run on from one block
        // into the next.
        size_t length = file[at++];
        coded.insert(coded.end(), file.begin() + static_cast<long>(at), file.begin() + static_cast<long>(at + length));
        at += length;
    }
    return coded;
}

TEST(ImportGif, ThePagesDecoderGivesThePixelsGiflibEncoded) {
    struct Case {
        int width, height, colours;
        bool interlaced;
    };
    // Few colours and many, pictures long enough to fill the code table
    // and start it again, interlaced ones of rows that no pass has alone.
    const Case cases[] = {{1, 1, 2, false}, {7, 3, 4, false}, {64, 64, 256, false}, {320, 200, 256, false},
                          {320, 200, 2, false}, {33, 17, 16, true}, {5, 9, 8, true}, {200, 150, 256, true}};
    // A fixed seed gives the same pictures on every run, so a failure can be repeated.
    uint32_t seed = 12345;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + ", " + std::to_string(c.colours) +
                     (c.interlaced ? " colours, interlaced" : " colours"));
        std::vector<uint8_t> indices(static_cast<size_t>(c.width) * c.height);
        // Runs and noise, so that strings of every length are coded.
        for (size_t p = 0; p < indices.size(); ++p) {
            seed = seed * 1103515245 + 12345;
            // About one pixel in three is noise and the others follow runs of 37 equal indices:
            // with 4 colours, pixel 80 belongs to run 2 and gets index 2.
            indices[p] = static_cast<uint8_t>((seed >> 16) % 3 == 0 ? (seed >> 8) % c.colours : p / 37 % c.colours);
        }
        int code_size = 0;
        std::vector<uint8_t> coded = coded_by_giflib(c.width, c.height, c.colours, c.interlaced, indices, &code_size);
        // In the pictures of few colours EE is no index, so a pixel the decoder left out would
        // differ from what is wanted.
        std::vector<uint8_t> decoded(indices.size(), 0xEE);
        ASSERT_TRUE(decode_gif_pixels(code_size, coded.data(), coded.size(), c.width, c.height, c.interlaced,
                                      decoded.data()));
        // The indices are in rows from top to bottom, even where giflib was given them in passes,
        // so equality also shows that the decoder put interlaced rows back in their places.
        EXPECT_EQ(decoded, indices);
        // Cut short, the data does not decode to the whole picture.
        if (coded.size() > 4) {
            // Very short data is passed over because half of it may still be enough. For the 1 by
            // 1 picture the codes are 3 bits wide, so the first byte already holds both the clear
            // code and the only pixel.
            EXPECT_FALSE(decode_gif_pixels(code_size, coded.data(), coded.size() / 2, c.width, c.height, c.interlaced,
                                           decoded.data()));
        }
    }
}

}  // namespace

// In schemes 2 and 5 the recolourable entries share their colours with the
// green (36 to 71) and the magenta ramp (144 to 179), one below them and
// one above; black is entry 0 and 108 (which never recolours) alike.
TEST(PaletteMatch, EquallyNearEntriesGoWhereTheTieRuleSays) {
    struct Case {
        int scheme;
        int colour_of;  // the colour looked for: that of this entry
        int first, end;
        TiesTo ties;
        int entry;
    };
    // Entries 71, 143 and 179 are each the 36th of their ramp, which is why they can share a
    // colour. The rule settles ties and nothing else: entry 130 is found under Fixed although it
    // recolours. If both equals are fixed, as 0 and 108 are, the lower one wins, unless the range
    // searched leaves it out.
    const Case cases[] = {
        {2, 143, 0, drawn_entries, TiesTo::Lowest, 71},       {2, 143, 0, drawn_entries, TiesTo::Recolourable, 143},
        {2, 143, 0, drawn_entries, TiesTo::Fixed, 71},        {5, 143, 0, drawn_entries, TiesTo::Lowest, 143},
        {5, 143, 0, drawn_entries, TiesTo::Recolourable, 143}, {5, 143, 0, drawn_entries, TiesTo::Fixed, 179},
        {4, 108, 0, drawn_entries, TiesTo::Recolourable, 0},  {4, 108, 0, drawn_entries, TiesTo::Fixed, 0},
        {4, 0, 108, 144, TiesTo::Lowest, 108},                {4, 130, 0, drawn_entries, TiesTo::Fixed, 130},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("scheme " + std::to_string(c.scheme) + ", the colour of " + std::to_string(c.colour_of) +
                     ", ties " + std::to_string(static_cast<int>(c.ties)));
        uint8_t colours[palette_bytes];
        scheme_colours(static_cast<ColourScheme>(c.scheme), colours);
        NearestEntry near = nearest_entry(colours, &colours[c.colour_of * 3], c.first, c.end, c.ties);
        EXPECT_EQ(near.entry, c.entry);
        // The colour looked for is taken from the same palette and occurs in the range searched,
        // so the match is exact and the tie rule alone decides which entry comes back.
        EXPECT_EQ(near.distance, 0);
    }
    // Between two entries the nearer, by the squares: (250, 0, 0) lies 5
    // from 255 and 3 from 247 in scheme 4's red.
    uint8_t colours[palette_bytes];
    scheme_colours(4, colours);
    const uint8_t red[3] = {250, 0, 0};
    NearestEntry near = nearest_entry(colours, red, 0, drawn_entries, TiesTo::Recolourable);
    EXPECT_EQ(colours[near.entry * 3], 247);
    // The distance is the sum of the squared differences, without a root: 3 * 3 = 9 for the entry
    // at 247, against 25 for the one at 255.
    EXPECT_EQ(near.distance, 9);
    EXPECT_TRUE(recolourable(near.entry));
    // The recolourable entries run from 109 to 143; these checks stand just inside and just
    // outside both ends.
    EXPECT_FALSE(recolourable(108));
    EXPECT_TRUE(recolourable(109) && recolourable(143));
    EXPECT_FALSE(recolourable(144));
}

// --- the GIF writer -------------------------------------------------------------

int take_bytes(GifFileType* gif, GifByteType* data, int length) {
    // The source is the file's bytes with the place reached in them. The place moves on with each
    // read, so after the last one it tells how much of the file giflib has used.
    auto* source = static_cast<std::pair<const std::vector<uint8_t>*, size_t>*>(gif->UserData);
    // At the end of the file fewer bytes are handed over than were asked for, or none. giflib
    // takes the short count as a failed read, so a GIF cut short gives an error and no read past
    // the vector.
    size_t n = std::min(static_cast<size_t>(length), source->first->size() - source->second);
    std::copy_n(source->first->data() + source->second, n, data);
    source->second += n;
    return static_cast<int>(n);
}

// What giflib reads back of the writer's GIFs: every frame's pixels, the
// palette, the delay, the frames left in place and the endless loop; for
// pictures of flat colour (long strings), of noise (a code table filled and
// cleared many times over) and of one pixel.
TEST(GifWrite, GiflibReadsBackEveryFrameWithItsDelayAndTheLoop) {
    struct Case {
        int width, height, frames, delay;
        int kind;  // 0 flat, 1 noise, 2 stripes
    };
    // 65535 is the longest delay that the two bytes of a GIF delay can hold, and a width of 257
    // needs both of its bytes.
    const Case cases[] = {{1, 1, 1, 1, 0}, {320, 200, 3, 2, 0}, {320, 200, 2, 4, 1}, {61, 7, 5, 65535, 2},
                          {257, 3, 1, 10, 1}};
    uint8_t colours[768];
    // The bytes wrap at 256. Entry 255's red is byte 765, 5355 + 255 = 5610, which leaves 234;
    // entry 100's blue is byte 302, 2114 + 100 = 2214, which leaves 166. The two palette checks
    // below read these places.
    for (int i = 0; i < 768; ++i) colours[i] = static_cast<uint8_t>(i * 7 + i / 3);
    uint32_t seed = 99;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " kind " + std::to_string(c.kind));
        size_t pixels = static_cast<size_t>(c.width) * c.height;
        std::vector<uint8_t> frames(pixels * c.frames);
        for (size_t p = 0; p < frames.size(); ++p) {
            seed = seed * 1103515245 + 12345;
            // Flat frames differ from one another, as p / pixels is the frame's number: 3, 43, 83.
            // The stripes take five values from 0 to 204, and as a row of 61 is one more than a
            // multiple of 5 they shift by one pixel from row to row.
            frames[p] = static_cast<uint8_t>(c.kind == 0 ? p / pixels * 40 + 3 : c.kind == 1 ? seed >> 16 : p % 5 * 51);
        }
        // The room is an upper bound that must be there before the writer runs; the vector is then
        // cut to the length the writer returns. The check after it makes sure that the length kept
        // within the bound.
        std::vector<uint8_t> file(gif_room(c.width, c.height, c.frames));
        file.resize(encode_gif(c.width, c.height, frames.data(), c.frames, c.delay, colours, file.data()));
        ASSERT_LE(file.size(), gif_room(c.width, c.height, c.frames));
        std::pair<const std::vector<uint8_t>*, size_t> source = {&file, 0};
        int error = 0;
        GifFileType* gif = DGifOpen(&source, take_bytes, &error);
        ASSERT_NE(gif, nullptr) << GifErrorString(error);
        ASSERT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
        EXPECT_EQ(gif->SWidth, c.width);
        EXPECT_EQ(gif->SHeight, c.height);
        ASSERT_NE(gif->SColorMap, nullptr);
        ASSERT_EQ(gif->SColorMap->ColorCount, 256);
        EXPECT_EQ(gif->SColorMap->Colors[255].Red, colours[765]);
        EXPECT_EQ(gif->SColorMap->Colors[100].Blue, colours[302]);
        ASSERT_EQ(gif->ImageCount, c.frames);
        EXPECT_EQ(source.second, file.size()) << "bytes left after the trailer";
        for (int f = 0; f < c.frames; ++f) {
            const SavedImage& image = gif->SavedImages[f];
            ASSERT_EQ(image.ImageDesc.Width, c.width);
            ASSERT_EQ(image.ImageDesc.Height, c.height);
            EXPECT_TRUE(std::equal(image.RasterBits, image.RasterBits + pixels, &frames[f * pixels])) << "frame " << f;
            GraphicsControlBlock control;
            // giflib reports an error when a frame has no graphic control block, so this also
            // demands one for each frame.
            ASSERT_EQ(DGifSavedExtensionToGCB(gif, f, &control), GIF_OK);
            EXPECT_EQ(control.DelayTime, c.delay);
            EXPECT_EQ(control.DisposalMode, DISPOSE_DO_NOT);
            EXPECT_EQ(control.TransparentColor, NO_TRANSPARENT_COLOR);
        }
        // giflib keeps the blocks before the first picture with it.
        bool loops = false;
        const SavedImage& first = gif->SavedImages[0];
        for (int e = 0; e < first.ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = first.ExtensionBlocks[e];
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                std::equal(block.Bytes, block.Bytes + 11, "NETSCAPE2.0") && e + 1 < first.ExtensionBlockCount) {
                // giflib keeps the application's name and the data after it as two blocks in a
                // row. The three data bytes are a 1 and then the number of repeats, low byte
                // first, where 0 means without end.
                const ExtensionBlock& data = first.ExtensionBlocks[e + 1];
                loops = data.ByteCount == 3 && data.Bytes[0] == 1 && data.Bytes[1] == 0 && data.Bytes[2] == 0;
            }
        }
        EXPECT_TRUE(loops) << "no NETSCAPE2.0 loop for ever";
        DGifCloseFile(gif, &error);
    }
}

// --- the zip writer -------------------------------------------------------------

// Python's zipfile, which checks every entry's CRC, lists the archive's
// entries with their bytes as hex digits, one a line.
std::string listed_by_python(const std::vector<uint8_t>& zip) {
    char path[] = "/tmp/zip_write_testXXXXXX";
    // mkstemp writes the name it chose over the six X's, so path has to be a writable array and is
    // the real name from here on.
    int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, zip.data(), zip.size()), static_cast<ssize_t>(zip.size()));
    close(fd);
    // The shell gets the script in single quotes, so the script itself may use double quotes only.
    // A damaged entry adds a "bad" line, which makes the listing differ from the one expected.
    std::string command = std::string("python3 -c 'import sys, zipfile\n"
                                      "z = zipfile.ZipFile(sys.argv[1])\n"
                                      "bad = z.testzip()\n"
                                      "print(\"bad\", bad) if bad else None\n"
                                      "for i in z.infolist(): print(i.filename, i.compress_type, z.read(i).hex())' ") +
                          path;
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    size_t n;
    while (pipe != nullptr && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    // Closing the pipe waits for Python and gives its exit status; an archive that zipfile cannot
    // open ends it with an error, and so with a status other than 0. The file is removed after
    // this because Python needs it until then.
    EXPECT_EQ(pipe != nullptr ? pclose(pipe) : -1, 0) << out;
    unlink(path);
    return out;
}

TEST(ZipWrite, AnUnzipTakesBackEveryEntryByteForByte) {
    // The data pointer of an empty vector may be null, so the entry without bytes also tries the
    // writer with nothing behind the pointer.
    const std::vector<uint8_t> backdrop(1000, 7), frame = {0, 1, 2, 255}, empty;
    // 70000 bytes are more than 16 bits can count, so sizes and offsets cut to two bytes would be
    // found out.
    std::vector<uint8_t> noise(70000);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
    const ZipEntry entries[] = {{"rballst.img", backdrop.data(), backdrop.size()},
                                {"RBALL0.img", frame.data(), frame.size()},
                                {"empty.img", empty.data(), 0},
                                {"MTOR170.img", noise.data(), noise.size()}};
    std::vector<uint8_t> zip(zip_size(entries, 4));
    // Unlike the room for a GIF, the size of a zip is worked out exactly beforehand, and the
    // writer must fill it to the last byte.
    ASSERT_EQ(encode_zip(entries, 4, zip.data()), zip.size());
    auto hex = [](const std::vector<uint8_t>& bytes) {
        std::string text;
        char two[3];
        for (uint8_t b : bytes) {
            // Two lower-case digits a byte, with a leading zero, as Python's hex() writes them: 7
            // becomes 07.
            snprintf(two, sizeof two, "%02x", b);
            text += two;
        }
        return text;
    };
    // Stored: compression method 0.
    EXPECT_EQ(listed_by_python(zip), "rballst.img 0 " + hex(backdrop) + "\nRBALL0.img 0 " + hex(frame) +
                                         "\nempty.img 0 \nMTOR170.img 0 " + hex(noise) + "\n");
}

// --- the PNG readers --------------------------------------------------------------

void put_png_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + length);
}

// An indexed PNG written by libpng at depth bits an index.
std::vector<uint8_t> indexed_by_libpng(int width, int height, int depth, bool interlaced,
                                       const std::vector<uint8_t>& indices, int entries, int opacities) {
    std::vector<uint8_t> file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &file, put_png_bytes, nullptr);
    png_set_IHDR(png, info, width, height, depth, PNG_COLOR_TYPE_PALETTE,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> colours(static_cast<size_t>(entries));
    for (int i = 0; i < entries; ++i)
        colours[i] = {static_cast<png_byte>(i * 3), static_cast<png_byte>(255 - i), static_cast<png_byte>(i * 7)};
    png_set_PLTE(png, info, colours.data(), entries);
    std::vector<png_byte> alpha(static_cast<size_t>(opacities));
    // The values wrap at 256: the last of 128 opacities is 127 * 40 = 5080, which leaves 216. The
    // check on the decoder's opacities makes the same cut.
    for (int i = 0; i < opacities; ++i) alpha[i] = static_cast<png_byte>(i * 40);
    // A PNG may give opacities for the first entries alone; the rest of the palette then counts as
    // opaque.
    if (opacities > 0) png_set_tRNS(png, info, alpha.data(), opacities, nullptr);
    // Every filter in turn, so that each is undone.
    png_set_filter(png, 0, PNG_ALL_FILTERS);
    png_write_info(png, info);
    // The rows hold one index a byte, and libpng packs them to the file's depth: at 4 bits, a row
    // of 33 pixels becomes 17 bytes, the last half used.
    png_set_packing(png);
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    // libpng takes row pointers that are not const, so it is given a copy and the caller's indices
    // stay as they are.
    std::vector<uint8_t> copy = indices;
    for (int y = 0; y < height; ++y) rows[y] = &copy[static_cast<size_t>(y) * width];
    // Writes the whole picture, and for an interlaced one goes through all the passes by itself.
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return file;
}

TEST(PngRead, AnIndexedPngGivesItsOwnIndicesPaletteAndOpacities) {
    struct Case {
        int width, height, depth;
        bool interlaced;
    };
    // 13 pixels at 1 bit and 33 at 4 bits do not fill the last byte of a row, so a decoder that
    // takes the spare bits for pixels would fail.
    const Case cases[] = {{1, 1, 8, false}, {13, 7, 1, false}, {13, 7, 2, true}, {33, 17, 4, false},
                          {33, 17, 4, true}, {320, 200, 8, true}, {9, 9, 8, false}};
    uint32_t seed = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " + std::to_string(c.depth) +
                     (c.interlaced ? " bits, interlaced" : " bits"));
        int entries = 1 << c.depth;
        std::vector<uint8_t> indices(static_cast<size_t>(c.width) * c.height);
        for (size_t p = 0; p < indices.size(); ++p) {
            seed = seed * 1103515245 + 12345;
            indices[p] = static_cast<uint8_t>((seed >> 16) % 4 == 0 ? (seed >> 8) % entries : p / 11 % entries);
        }
        // This is less than the number of entries at every depth, so there is an entry past the
        // file's opacities to look at below: 1 of 2, 2 of 4, 8 of 16, 128 of 256.
        int opacities = entries > 2 ? entries / 2 : 1;
        std::vector<uint8_t> file = indexed_by_libpng(c.width, c.height, c.depth, c.interlaced, indices, entries, opacities);
        IndexedPng png;
        const char* reason = nullptr;
        ASSERT_TRUE(decode_indexed_png(file.data(), file.size(), &png, &reason)) << (reason ? reason : "not indexed");
        EXPECT_EQ(png.width, c.width);
        EXPECT_EQ(png.height, c.height);
        EXPECT_TRUE(std::equal(indices.begin(), indices.end(), png.indices)) << "the indices";
        ASSERT_EQ(png.entries, entries);
        EXPECT_EQ(png.colours[3 * (entries - 1) + 1], 255 - (entries - 1));
        EXPECT_EQ(png.opacity[opacities - 1], static_cast<uint8_t>((opacities - 1) * 40));
        EXPECT_EQ(png.opacity[opacities], 255) << "past the file's opacities";
        // The indices are the caller's to free, and that is done before the same struct goes to
        // the next decode.
        std::free(png.indices);
        // Cut short, it is damaged, not another kind of PNG.
        reason = nullptr;
        EXPECT_FALSE(decode_indexed_png(file.data(), file.size() * 2 / 3, &png, &reason));
        // The decoder returns false in two cases, and the reason tells them apart: a text for a
        // damaged file, null for a sound PNG that is not indexed.
        EXPECT_NE(reason, nullptr);
    }
    // A PNG of red, green, blue is for the other reader, and it gives it
    // straight.
    std::vector<uint8_t> rgb(4 * 4 * 3, 90);
    std::vector<uint8_t> file(png_room(4, 4, 3));
    file.resize(encode_png(4, 4, rgb.data(), nullptr, 0, file.data()));
    IndexedPng png;
    // Set to something other than null, so that the check below proves that the decoder cleared
    // it.
    const char* reason = "unset";
    EXPECT_FALSE(decode_indexed_png(file.data(), file.size(), &png, &reason));
    EXPECT_EQ(reason, nullptr);
    int w = 0, h = 0;
    // This reader gives four bytes a pixel, so byte 3 is the first pixel's opacity: 255, as the
    // file has none of its own. The memory is the caller's to free.
    uint8_t* rgba = decode_png(file.data(), file.size(), &w, &h, &reason);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(rgba[0], 90);
    EXPECT_EQ(rgba[3], 255);
    std::free(rgba);
}
