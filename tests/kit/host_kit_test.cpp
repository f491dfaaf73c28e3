// host_kit_test.cpp -- the pieces every host shares, without a host: the
// queue of presses, the pacing of presents with the blink phase, which
// notice is up when, and the PNG files of the screenshots.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/pc/kit/input_queue.h"
#include "platform/pc/kit/notice.h"
#include "platform/pc/kit/pacing.h"
#include "platform/pc/kit/png_write.h"

namespace {

// Each round fills the queue, has one press refused, empties it again and moves its start along.
// The character holds a press's place in the round and the scan code the round's number, so an
// entry left from an earlier round shows even where the characters agree.
TEST(InputQueue, HandsOutPressesOldestFirstAcrossItsEndAndDropsWhatDoesNotFit) {
    InputQueue queue{};
    HostInput taken;
    // Round the ring more than once, so that it wraps.
    for (int round = 0; round < 3; ++round) {
        // The cast keeps eight bits, so the later comparisons with i hold only while
        // input_capacity is at most 256.
        for (int i = 0; i < input_capacity; ++i)
            ASSERT_TRUE(input_queue_push(
                &queue, {HostInputKind::Key, static_cast<uint8_t>(i), static_cast<uint8_t>(round)}));
        // The refused press is of another kind, so the check for Key on the last press taken below
        // also shows that it did not replace the newest one.
        EXPECT_FALSE(input_queue_push(&queue, {HostInputKind::CtrlBreak, 0, 0})) << "a full queue drops the press";
        for (int i = 0; i < input_capacity - 10; ++i) {
            ASSERT_TRUE(input_queue_pop(&queue, &taken));
            EXPECT_EQ(taken.character, i);
            EXPECT_EQ(taken.scan, round);
        }
        for (int i = input_capacity - 10; i < input_capacity; ++i) ASSERT_TRUE(input_queue_pop(&queue, &taken));
        EXPECT_EQ(taken.character, input_capacity - 1);
        EXPECT_EQ(taken.kind, HostInputKind::Key);
        EXPECT_FALSE(input_queue_pop(&queue, &taken));
        // Start the next round half-way round the ring.
        for (int i = 0; i < input_capacity / 2 + round; ++i) {
            // The queue is empty here, so a push and a pop leave it empty and only move its start.
            // Adding the round's number makes the next fill begin at another place than the last.
            input_queue_push(&queue, {});
            input_queue_pop(&queue, &taken);
        }
    }
}

// Time is passed in as plain microseconds, so no clock is read. pace_present notes what the
// program shows, draw_due and busy_draw_due ask whether to draw it, and paced_drawn records the
// phase and the time of a draw for the questions after it.
TEST(PresentPacing, DrawsChangesAtWaitsAtAMonitorsPaceAndTheTextScreenAtEachBlink) {
    static PcScreen screen{};
    screen.mode = graphics_mode;
    PresentPacing pacing{};
    // Being a multiple of cursor_phase_us, start is the first microsecond of a phase, which lasts
    // until start + cursor_phase_us - 1.
    const uint64_t start = 10 * cursor_phase_us;  // a turn of the blink phase

    EXPECT_FALSE(draw_due(pacing, start)) << "nothing presented, nothing to draw";
    pace_present(&pacing, screen);
    EXPECT_TRUE(draw_due(pacing, start)) << "the first present is drawn";
    paced_drawn(&pacing, cursor_phase(start), start);
    pace_present(&pacing, screen);
    EXPECT_FALSE(draw_due(pacing, start + 1)) << "the same screen again is not";
    EXPECT_FALSE(draw_due(pacing, start + cursor_phase_us)) << "graphics does not blink";
    // With no blink to show, the wait's own end comes back unchanged.
    EXPECT_EQ(paced_wake(pacing, start, start + 3 * cursor_phase_us), start + 3 * cursor_phase_us);

    // The version is what tells a changed screen from the same one presented again; a present
    // without a new number leaves nothing due.
    ++screen.version;
    pace_present(&pacing, screen);
    EXPECT_TRUE(draw_due(pacing, start + 1));
    // The interval counts from the last recorded draw, at start, and its end is included: one
    // microsecond less is too early, the exact interval is enough.
    EXPECT_FALSE(busy_draw_due(pacing, start + least_present_interval_us - 1)) << "frames without pauses wait";
    EXPECT_TRUE(busy_draw_due(pacing, start + least_present_interval_us));
    paced_drawn(&pacing, cursor_phase(start + least_present_interval_us), start + least_present_interval_us);

    screen.mode = text_mode;
    ++screen.version;
    pace_present(&pacing, screen);
    // This time must still lie in the phase that began at start, or the checks of the next turn
    // below would not hold.
    uint64_t at = start + 2 * least_present_interval_us;
    paced_drawn(&pacing, cursor_phase(at), at);
    EXPECT_FALSE(draw_due(pacing, start + cursor_phase_us - 1)) << "the same blink phase";
    EXPECT_TRUE(draw_due(pacing, start + cursor_phase_us)) << "the cursor's phase has turned";
    // The wake is the earlier of the next turn and the end of the wait. Here the wait ends three
    // phases on, so the turn wins; a wait ending before the turn keeps its own end.
    EXPECT_EQ(paced_wake(pacing, at, start + 3 * cursor_phase_us), start + cursor_phase_us)
        << "a wait on the text screen wakes at the next turn";
    EXPECT_EQ(paced_wake(pacing, at, start + 100), start + 100);
}

TEST(Notices, WhatAKeyDidStaysTwoSecondsOverThePauseWhichStaysAsLongAsItLasts) {
    Notices notices{};
    const uint64_t t0 = 5000000;
    EXPECT_STREQ(notice_text(notices, t0), "");
    EXPECT_EQ(notice_change_us(notices, t0), UINT64_MAX);

    notice_say(&notices, "Saved anim1_0001.png", t0);
    EXPECT_STREQ(notice_text(notices, t0 + notice_shown_us - 1), "Saved anim1_0001.png");
    EXPECT_EQ(notice_change_us(notices, t0 + 1), t0 + notice_shown_us);
    EXPECT_STREQ(notice_text(notices, t0 + notice_shown_us), "");
    EXPECT_EQ(notice_change_us(notices, t0 + notice_shown_us), UINT64_MAX);

    // The pause shows at once and for as long as it lasts; a key's word
    // comes over it for its two seconds, and the pause shows again after.
    notice_paused(&notices, true);
    std::string paused = notice_text(notices, t0 + 3 * notice_shown_us);
    EXPECT_NE(paused.find("Paused"), std::string::npos);
    EXPECT_EQ(notice_change_us(notices, t0 + 3 * notice_shown_us), UINT64_MAX);
    const uint64_t t1 = t0 + 10 * notice_shown_us;
    notice_say(&notices, "Sound off", t1);
    EXPECT_STREQ(notice_text(notices, t1 + 1), "Sound off");
    EXPECT_EQ(notice_text(notices, t1 + notice_shown_us), paused);
    notice_paused(&notices, false);
    EXPECT_STREQ(notice_text(notices, t1 + notice_shown_us), "");
    // A pause begun while a key's word is up shows at once in its place.
    notice_say(&notices, "Saved anim1_0002.png", t1);
    notice_paused(&notices, true);
    EXPECT_EQ(notice_text(notices, t1 + 1), paused) << "the pause waits for the screenshot's name to go";
    notice_paused(&notices, false);
    EXPECT_STREQ(notice_text(notices, t1 + 1), "");

    // A new word replaces the one up, with its own two seconds.
    notice_say(&notices, "Sound on", t1 + notice_shown_us / 2);
    EXPECT_STREQ(notice_text(notices, t1 + notice_shown_us), "Sound on");
    // A long one is kept for the window to wrap, up to its first line and
    // most_notice_bytes.
    std::string reason = "Cannot play " + std::string(300, 'x') + " here";
    notice_say(&notices, (reason + "\nsecond line").c_str(), t1);
    EXPECT_EQ(notice_text(notices, t1), reason);
    notice_say(&notices, std::string(2000, 'x').c_str(), t1);
    EXPECT_EQ(std::string(notice_text(notices, t1)).size(), static_cast<size_t>(most_notice_bytes));
}

TEST(Notices, TheLineLiesInsideTheViewNearItsCornerInGlyphsThatGrowWithIt) {
    struct Case {
        ViewLayout view;  // in pixels
        int scale_120;    // pixels a unit of the window, in 120ths
        int dot;          // pixels a font dot
    };
    // A view 960 units high or more takes two units a dot; the dot is in
    // whole pixels, as near its size in units as they come.
    const Case cases[] = {{{0, 0, 640, 480, 640, 400}, 120, 1},
                          {{0, 0, 320, 240, 320, 200}, 120, 1},
                          {{160, 0, 1600, 1200, 1600, 1200}, 120, 2},
                          {{0, 60, 1000, 600, 960, 600}, 120, 1},
                          {{240, 0, 2880, 2160, 2880, 2400}, 120, 4},
                          // The same windows on desktops that scale them.
                          {{0, 0, 1280, 960, 1280, 800}, 240, 2},
                          {{0, 0, 1000, 700, 1000, 700}, 240, 2},
                          {{0, 0, 960, 720, 960, 600}, 180, 2},
                          {{0, 0, 800, 600, 800, 500}, 150, 1},
                          {{320, 0, 3200, 2400, 3200, 2400}, 240, 4},
                          {{0, 0, 1920, 1440, 1920, 1200}, 360, 3}};
    const char* text = "Saved anim1_0001.png";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "view " << c.view.w << "x" << c.view.h << " at " << c.view.x << ","
                                        << c.view.y << ", scale " << c.scale_120 << "/120");
        Rect r = notice_rect(text, c.view, c.scale_120);
        EXPECT_GE(r.x, c.view.x);
        EXPECT_GE(r.y, c.view.y);
        EXPECT_LE(r.x + r.w, c.view.x + c.view.w);
        EXPECT_LE(r.y + r.h, c.view.y + c.view.h);
        EXPECT_LT(r.x - c.view.x, c.view.w / 8) << "near the left edge";
        EXPECT_LT(r.y - c.view.y, c.view.h / 8) << "near the top";
        EXPECT_GT(r.w, 20 * 8 * c.dot) << "the whole line, in glyphs of " << c.dot << " pixels a dot";
        EXPECT_LT(r.w, 20 * 8 * (c.dot + 1));
    }
    EXPECT_EQ(notice_rect("", cases[0].view, 120).w, 0);
    // At the least window, a line too long for it keeps to the view.
    Rect cut = notice_rect(std::string(most_notice_characters, 'x').c_str(), cases[1].view, 120);
    EXPECT_GT(cut.w, 0);
    EXPECT_LE(cut.x + cut.w, 320);
}

TEST(Notices, ANoticeOfSeveralLinesIsAsWideAsItsLongestAndLosesTheLinesBelowTheView) {
    struct Case {
        const char* what;
        ViewLayout view;
        int dot;
        int rows;        // lines shown
        int characters;  // across the widest, with the "..." of lines left out
    };
    // The band: 8 dots from the view's corner, 6 dots of room left and
    // right of the glyphs and 3 above and below them, 8 x 16 dots a glyph.
    const Case cases[] = {
        {"the default window", {0, 0, 640, 480, 640, 400}, 1, 4, 11},
        {"a large one", {160, 0, 1600, 1200, 1600, 1200}, 2, 4, 11},
        {"a view too low for all", {0, 0, 320, 60, 320, 60}, 1, 2, 14},
        {"too low for one", {0, 0, 320, 29, 320, 29}, 1, 0, 0},
    };
    const char* text = "one\nthe longest\n\nend";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rect r = notice_rect(text, c.view, 120);
        if (c.rows == 0) {
            EXPECT_EQ(r.w, 0);
            continue;
        }
        EXPECT_EQ(notice_dot(c.view, 120), c.dot);
        EXPECT_EQ(r.x, c.view.x + 8 * c.dot);
        EXPECT_EQ(r.y, c.view.y + 8 * c.dot);
        EXPECT_EQ(r.w, (c.characters * 8 + 12) * c.dot);
        EXPECT_EQ(r.h, (c.rows * 16 + 6) * c.dot);
    }
    // Each line is drawn below the one before: the glyphs of "end" on the
    // fourth row, none of "one" there.
    const ViewLayout view{0, 0, 640, 480, 640, 400};
    std::vector<uint32_t> pixels(640 * 480, opaque);
    Rect r = notice_rect(text, view, 120);
    draw_notice(text, r, 1, pixels.data(), 640);
    auto inked = [&](int row) {
        int count = 0;
        for (int y = r.y + 3 + row * 16; y < r.y + 3 + (row + 1) * 16; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) count += pixels[y * 640 + x] == text_colours[15];
        return count;
    };
    EXPECT_GT(inked(0), 0);
    EXPECT_GT(inked(1), inked(0)) << "the longest line has the most ink";
    EXPECT_EQ(inked(2), 0) << "an empty line";
    EXPECT_GT(inked(3), 0);
}

// The lines a notice drew into pixels over rect (dots of dot pixels), read
// back glyph by glyph; a cell without ink is a space, and a line's spaces
// at its end are left out.
std::vector<std::string> read_notice(const std::vector<uint32_t>& pixels, int pitch, Rect rect, int dot) {
    std::vector<std::string> lines;
    int columns = (rect.w / dot - 12) / cell_width, rows = (rect.h / dot - 6) / cell_height;
    for (int row = 0; row < rows; ++row) {
        std::string line;
        for (int column = 0; column < columns; ++column) {
            uint8_t cell[cell_height] = {};
            for (int y = 0; y < cell_height; ++y)
                for (int d = 0; d < cell_width; ++d) {
                    int px = rect.x + (6 + column * cell_width + d) * dot;
                    int py = rect.y + (3 + row * cell_height + y) * dot;
                    if (pixels[static_cast<size_t>(py) * pitch + px] == text_colours[15]) cell[y] |= 0x80 >> d;
                }
            char seen = '?';
            for (int c = 32; c < 127; ++c)
                if (memcmp(vga_font[c], cell, cell_height) == 0) {
                    seen = static_cast<char>(c);
                    break;
                }
            line += seen;
        }
        line.erase(line.find_last_not_of(' ') + 1);
        lines.push_back(line);
    }
    return lines;
}

TEST(Notices, ALongNoticeIsWrappedAtItsSpacesOntoTheLinesThatFitAndCutWhereNoneIsLeft) {
    struct Case {
        const char* what;
        ViewLayout view;
        std::string text;
        std::vector<std::string> lines;  // as drawn
    };
    // 36 characters across the least window, 76 across the default one;
    // 14 lines down the least, 2 down a view 60 pixels high.
    const std::string path = "/home/someone/Pictures/holiday-2026/frames-of-the-beach-at-dusk";
    const std::string keys = keys_notice;
    std::vector<std::string> keys_lines;
    for (size_t at = 0, end = 0; end != std::string::npos; at = end + 1) {
        end = keys.find('\n', at);
        keys_lines.push_back(keys.substr(at, end == std::string::npos ? std::string::npos : end - at));
    }
    const Case cases[] = {
        {"a line that fits", {0, 0, 320, 240, 320, 200}, "Sound off", {"Sound off"}},
        {"words onto the next line",
         {0, 0, 320, 240, 320, 200},
         "Cannot play this drop: the folder holds no pictures of any show",
         {"Cannot play this drop: the folder", "holds no pictures of any show"}},
        {"a word longer than the line, broken where the line ends",
         {0, 0, 320, 240, 320, 200},
         "No set in " + path,
         {"No set in", path.substr(0, 36), path.substr(36)}},
        {"a long line among others, alone wrapped",
         {0, 0, 320, 240, 320, 200},
         "Imported 12 frames\nfrom a GIF whose frames were of three sizes, the largest kept\nDone",
         {"Imported 12 frames", "from a GIF whose frames were of", "three sizes, the largest kept", "Done"}},
        {"more than fits below: the last line ends in dots",
         {0, 0, 320, 60, 320, 60},
         "one two three four five six seven eight nine ten eleven twelve thirteen fourteen",
         {"one two three four five six seven", "eight nine ten eleven twelve..."}},
        {"and a full last line loses its end to them",
         {0, 0, 320, 60, 320, 60},
         path + path,
         {(path + path).substr(0, 36), (path + path).substr(36, 33) + "..."}},
        {"F1's keys, as written, in the default window", {0, 0, 640, 480, 640, 400}, keys, keys_lines},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rect r = notice_rect(c.text.c_str(), c.view, 120);
        size_t longest = 0;
        for (const std::string& line : c.lines) longest = std::max(longest, line.size());
        EXPECT_EQ(r.w, static_cast<int>(longest) * 8 + 12) << "as wide as the longest line";
        EXPECT_EQ(r.h, static_cast<int>(c.lines.size()) * 16 + 6) << "a line for each";
        EXPECT_LE(r.x + r.w, c.view.x + c.view.w);
        EXPECT_LE(r.y + r.h, c.view.y + c.view.h);
        std::vector<uint32_t> pixels(static_cast<size_t>(c.view.w) * c.view.h, opaque);
        draw_notice(c.text.c_str(), r, 1, pixels.data(), c.view.w);
        EXPECT_EQ(read_notice(pixels, c.view.w, r, 1), c.lines);
    }
    // In glyphs of two dots the same text takes more lines.
    const ViewLayout large{0, 0, 640, 960, 640, 800};
    const std::string long_line = "Cannot play this drop: the folder holds no pictures of any show, nor a GIF";
    Rect r = notice_rect(long_line.c_str(), large, 120);
    std::vector<uint32_t> pixels(640 * 960, opaque);
    draw_notice(long_line.c_str(), r, 2, pixels.data(), 640);
    EXPECT_EQ(read_notice(pixels, 640, r, 2),
              (std::vector<std::string>{"Cannot play this drop: the folder", "holds no pictures of any show, nor a",
                                        "GIF"}));
}

}  // namespace

namespace {

// PNG stores numbers with the high byte first: 00 00 01 40 reads as 320. The first byte is widened
// to unsigned before its shift, since a value of 0x80 or more moved up 24 bits does not fit a
// signed int.
uint32_t be32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

struct Chunk {
    std::string type;
    std::vector<uint8_t> data;
};

// The chunks of a PNG file, each CRC checked by zlib's.
std::vector<Chunk> chunks_of(const std::vector<uint8_t>& png) {
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // A function that returns a value cannot use ASSERT, so a bad signature is reported and the
    // walk goes on.
    EXPECT_TRUE(png.size() >= 8 && std::equal(signature, signature + 8, png.begin()));
    std::vector<Chunk> chunks;
    // A chunk takes at least 12 bytes: four each for its length, type and CRC.
    for (size_t at = 8; at + 12 <= png.size();) {
        uint32_t length = be32(&png[at]);
        // This comes before the CRC and the data are touched, as a wrong length would lead past
        // the end of the file. The walk stops there and the caller's count of chunks fails.
        if (at + 12 + length > png.size()) break;
        // The CRC covers the type and the data but not the length, hence the start four bytes in.
        uLong crc = crc32(0, &png[at + 4], 4 + length);
        EXPECT_EQ(crc, be32(&png[at + 8 + length]));
        chunks.push_back({std::string(png.begin() + at + 4, png.begin() + at + 8),
                          std::vector<uint8_t>(png.begin() + at + 8, png.begin() + at + 8 + length)});
        // IHDR has 13 bytes of data, so the first step goes from 8 to 33.
        at += 12 + length;
    }
    return chunks;
}

struct PngCase {
    const char* what;
    int width, height;
    bool indexed;
    uint8_t (*pixel)(int x, int y, int channel);
};

// The pixels are computed from their position, so a failure repeats exactly. Bright noise stays
// within 144 to 255, the literals that take nine bits in deflate's fixed codes. The gradient runs
// past 255 and wraps: 254 + 2 + 2 becomes 2.
const PngCase png_cases[] = {
    {"flat", 320, 200, true, [](int, int, int) -> uint8_t { return 0; }},
    {"noise", 320, 200, true,
     [](int x, int y, int) -> uint8_t { return static_cast<uint8_t>((y * 320 + x) * 2654435761u >> 24); }},
    // No match at all, and every byte in the longer literal codes: the
    // most room a picture takes.
    {"bright noise", 320, 200, true,
     [](int x, int y, int) -> uint8_t { return static_cast<uint8_t>(144 + ((y * 320 + x) * 2654435761u >> 24) % 112); }},
    // Runs of every length and matches at every distance up to the window's.
    {"bands", 640, 400, false,
     [](int x, int y, int c) -> uint8_t { return static_cast<uint8_t>(((x / (1 + y % 37)) + c * 3) % 5 * 40); }},
    {"glyphs", 640, 400, false,
     [](int x, int y, int c) -> uint8_t { return ((x * 7 + y / 16 * 13) % 9 == 0 && y % 16 < 14) ? 0xAA + c : 0; }},
    {"gradient", 255, 3, false, [](int x, int y, int c) -> uint8_t { return static_cast<uint8_t>(x + y + c); }},
};

TEST(PngWrite, EveryPictureComesBackWholeThroughZlibWithItsPaletteAndFlatOnesAreSmall) {
    for (const PngCase& c : png_cases) {
        const int channels = c.indexed ? 1 : 3;
        std::vector<uint8_t> pixels;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                for (int k = 0; k < channels; ++k) pixels.push_back(c.pixel(x, y, k));
        std::vector<uint8_t> colours;
        // Neighbouring bytes differ, so a shifted or reordered palette shows: the first colour is
        // 0, 7, 14 and the next 21, 28, 35.
        for (int i = 0; i < 256 * 3; ++i) colours.push_back(static_cast<uint8_t>(i * 7));
        // encode_png is not told the size of its output, so png_room must cover the worst picture.
        // The result is then cut to the length written, as chunks_of walks to the end of the
        // vector.
        std::vector<uint8_t> png(png_room(c.width, c.height, channels));
        png.resize(encode_png(c.width, c.height, pixels.data(), c.indexed ? colours.data() : nullptr,
                              c.indexed ? 256 : 0, png.data()));

        std::vector<Chunk> chunks = chunks_of(png);
        ASSERT_EQ(chunks.size(), c.indexed ? 4u : 3u) << c.what;
        ASSERT_EQ(chunks[0].type, "IHDR");
        EXPECT_EQ(be32(&chunks[0].data[0]), static_cast<uint32_t>(c.width));
        EXPECT_EQ(be32(&chunks[0].data[4]), static_cast<uint32_t>(c.height));
        // These are the bit depth, the colour type (3 for a palette, 2 for RGB), then compression,
        // filter and interlace methods, all 0.
        EXPECT_EQ(std::vector<uint8_t>(chunks[0].data.begin() + 8, chunks[0].data.end()),
                  (std::vector<uint8_t>{8, static_cast<uint8_t>(c.indexed ? 3 : 2), 0, 0, 0}));
        if (c.indexed) {
            EXPECT_EQ(chunks[1].type, "PLTE");
            EXPECT_EQ(chunks[1].data, colours);
        }
        const Chunk& idat = chunks[chunks.size() - 2];
        ASSERT_EQ(idat.type, "IDAT");
        EXPECT_EQ(chunks.back().type, "IEND");

        // zlib checks the stream's Adler-32 as it inflates.
        size_t row = static_cast<size_t>(c.width) * channels;
        // Each row has a filter byte before its pixels. The one byte more lets a stream that is a
        // byte too long show up in got.
        std::vector<uint8_t> rows((row + 1) * c.height + 1);
        // uncompress reads this as the room it has and writes back the bytes it produced.
        uLongf got = rows.size();
        ASSERT_EQ(uncompress(rows.data(), &got, idat.data.data(), idat.data.size()), Z_OK) << c.what;
        ASSERT_EQ(got, (row + 1) * c.height) << c.what;
        int wrong = 0;
        for (int y = 0; y < c.height; ++y) {
            // Filter type 0 leaves the pixels as they are, which is why the rows can be compared
            // directly.
            wrong += rows[y * (row + 1)] != 0;
            wrong += !std::equal(pixels.begin() + y * row, pixels.begin() + (y + 1) * row, rows.begin() + y * (row + 1) + 1);
        }
        EXPECT_EQ(wrong, 0) << c.what;
        if (std::string(c.what) == "flat") {
            // Signature, header, palette, end and the frame of IDAT take 837 bytes, so the 64200
            // bytes of rows must shrink to at most 1162.
            EXPECT_LT(png.size(), 2000u) << "flat colour is matched, not spelt out";
        }
    }
}

}  // namespace
