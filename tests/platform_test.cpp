// platform_test.cpp -- the emulated PC's services: console rules, the heap,
// the keyboard buffer, files and the program's ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/common/free_list.h"
#include "platform/pc/sim/sim.h"
#include "platform/pc/pc.h"
#include "platform/platform.h"
#include "tests/support/fixture_dir.h"
#include "tests/support/picture_files.h"

namespace {

// Rows count from 1 here, as in set_text_cursor. Blank cells at the end of a row are left off, so
// a cleared row reads as an empty string.
std::string row_text(int row) {
    return sim_text_row(pc_screen(), row);
}

// --- console --------------------------------------------------------------

struct ConsoleCase {
    const char* name;
    uint8_t column, row;  // where the cursor is set first
    std::string text;
    bool line;  // write_line rather than write_text
    // Counted from 1 like the start position, whereas PcScreen counts its cursor from 0; the
    // checks add 1 for that.
    uint8_t end_column, end_row;
    std::vector<std::pair<int, std::string>> rows;  // rows to check afterwards
};

TEST(Console, WritesFollowTheTeletypeRules) {
    const std::string full_row(80, 'w');
    // Row 1 holds "top" before each case, so short writes there leave its tail: "ab" gives "abp".
    // In the wrap case the text starts in column 79, so "ab" fills the row, "cd" goes to row 2 and
    // the cursor ends in column 3.
    const ConsoleCase cases[] = {
        {"plain text", 3, 2, "abc", false, 6, 2, {{2, "  abc"}}},
        {"backspace moves back without erasing", 1, 1, "abc\bd", false, 4, 1, {{1, "abd"}}},
        {"backspace stops at column 1", 1, 1, "\b\bx", false, 2, 1, {{1, "xop"}}},
        {"carriage return to column 1", 1, 1, "abc\rX", false, 2, 1, {{1, "Xbc"}}},
        {"line feed keeps the column", 1, 1, "ab\ncd", false, 5, 2, {{1, "abp"}, {2, "  cd"}}},
        {"bell writes nothing", 1, 1, "a\ab", false, 3, 1, {{1, "abp"}}},
        {"wrap at the right edge", 79, 1, "abcd", false, 3, 2, {{1, "top" + std::string(75, ' ') + "ab"}, {2, "cd"}}},
        {"a full row leaves the cursor on the next", 1, 3, full_row, false, 1, 4, {{3, full_row}}},
        {"line end on row 24 does not scroll", 1, 24, "message", true, 1, 25, {{24, "message"}, {1, "top"}}},
        {"line end on row 25 scrolls", 1, 25, "last", true, 1, 25, {{24, "last"}, {25, ""}, {1, ""}}},
        {"line feed below the last row scrolls", 1, 25, "x\ny", false, 3, 25, {{24, "x"}, {25, " y"}}},
        {"wrap below the last row scrolls", 1, 25, full_row + "z", false, 2, 25, {{24, full_row}, {25, "z"}}},
        {"column 0 is outside and ignored", 0, 5, "q", false, 5, 1, {{1, "topq"}}},
        {"column 81 is outside and ignored", 81, 5, "q", false, 5, 1, {{1, "topq"}}},
        {"row 26 is outside and ignored", 1, 26, "q", false, 5, 1, {{1, "topq"}}},
    };
    for (const ConsoleCase& c : cases) {
        SCOPED_TRACE(c.name);
        pc_power_on(conventional_heap_bytes);
        start_platform();
        clear_text_screen();
        // This does two jobs: it leaves the cursor at column 5 of row 1, where a refused
        // set_text_cursor keeps it, and it marks the first row, so that a scroll shows by its
        // loss.
        write_text("top");
        set_text_cursor(c.column, c.row);
        if (c.line)
            write_line(c.text.c_str());
        else
            write_text(c.text.c_str());
        EXPECT_EQ(pc_screen().cursor_column + 1, c.end_column);
        EXPECT_EQ(pc_screen().cursor_row + 1, c.end_row);
        // Rows that a case does not list are not looked at.
        for (const auto& [row, text] : c.rows) EXPECT_EQ(row_text(row), text) << "row " << row;
    }
}

TEST(Console, WritesInTheAttributeUnderTheCursorAtStartWithBlinkCleared) {
    pc_power_on(conventional_heap_bytes);
    // The screen is filled in as an earlier program would have left it, which has to happen before
    // start_platform reads the attribute.
    PcScreen& screen = pc_screen_before_start();
    // The cell is addressed by row, then column, and must be the one the cursor is put on just
    // below. Bit 7 is the blink bit, so 0xCE becomes 0x4E.
    screen.text[4][9].attribute = 0xCE;
    screen.cursor_column = 9;
    screen.cursor_row = 4;
    start_platform();
    set_text_cursor(1, 1);
    write_text("ab");
    EXPECT_EQ(pc_screen().text[0][0].attribute, 0x4E);
    EXPECT_EQ(pc_screen().text[0][1].attribute, 0x4E);
    // A cell that was not written keeps its old attribute; taking over the colour does not repaint
    // the screen. Only the clear below does that, down to the last cell.
    EXPECT_EQ(pc_screen().text[0][2].attribute, 0x07);
    clear_text_screen();
    EXPECT_EQ(pc_screen().text[24][79].attribute, 0x4E);
    EXPECT_EQ(pc_screen().text[24][79].character, ' ');
}

TEST(Console, StartLeavesATextScreenAloneAndSwitchesAGraphicsOneToText) {
    // The text modes stay as they are with their contents, even when they are not text_mode
    // itself. The graphics ones end in text_mode with an empty screen.
    const struct {
        uint8_t mode_at_start, mode_after;
        bool text_kept;
    } cases[] = {{text_mode, text_mode, true},
                 {0x07, 0x07, true},
                 {0x02, 0x02, true},
                 {graphics_mode, text_mode, false},
                 {0x12, text_mode, false}};
    for (const auto& c : cases) {
        pc_power_on(conventional_heap_bytes);
        PcScreen& screen = pc_screen_before_start();
        screen.mode = c.mode_at_start;
        // One letter in the first cell tells a kept screen from a cleared one.
        screen.text[0][0] = {'C', 0x07};
        start_platform();
        EXPECT_EQ(pc_screen().mode, c.mode_after) << "mode " << int(c.mode_at_start);
        EXPECT_EQ(row_text(1), c.text_kept ? "C" : "") << "mode " << int(c.mode_at_start);
    }
}

// Console output in mode 13h goes into the frame buffer as the BIOS
// teletype draws it: 40 cells of 8 x 8 pixels a row, each glyph's pixels
// in colour 15 and the rest of its cell 0; the wrap comes after column 40
// and a scroll moves the picture up one row of cells.
TEST(Console, InGraphicsModeDrawsGlyphsIntoTheFrameBuffer) {
    using Screen = std::vector<uint8_t>;
    // The values run from 1 to 251 and never reach 0, so a cell's background shows against
    // untouched pixels. A row of cells is 2560 bytes, no multiple of 251, so a picture moved by
    // one row differs from one left in place.
    auto pattern = [] {
        Screen screen(frame_buffer_bytes);
        for (uint32_t i = 0; i < frame_buffer_bytes; ++i) screen[i] = static_cast<uint8_t>(i % 251 + 1);
        return screen;
    };
    // This draws the expected picture independently of the console, with column and row counted
    // from 0. The font's high bit is the leftmost pixel. For column 2, row 1 the first pixel is at
    // 8 * 320 + 16 = 2576.
    auto draw = [](Screen& screen, int column, int row, uint8_t character) {
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                screen[(row * 8 + y) * screen_width + column * 8 + x] =
                    (bios_font_8x8[character][y] & (0x80 >> x)) != 0 ? 15 : 0;
    };
    // Each expected picture is built as the table is made. The refused column 41 leaves the cursor
    // where the mode change put it, so the C lands in the first cell.
    const struct {
        const char* name;
        uint8_t column, row;
        const char* text;
        uint8_t end_column, end_row;  // 1-based
        Screen expected;
    } cases[] = {
        {"one glyph at the cursor", 3, 2, "A", 4, 2, [&] { Screen s = pattern(); draw(s, 2, 1, 'A'); return s; }()},
        {"a wrap after column 40", 40, 1, "AB", 2, 2,
         [&] { Screen s = pattern(); draw(s, 39, 0, 'A'); draw(s, 0, 1, 'B'); return s; }()},
        {"column 41 is outside and ignored", 41, 1, "C", 2, 1, [&] { Screen s = pattern(); draw(s, 0, 0, 'C'); return s; }()},
        {"a line feed on row 25 scrolls the picture", 1, 25, "Z\r\n", 1, 25, [&] {
             Screen s = pattern();
             draw(s, 0, 24, 'Z');
             // The scroll drops the top eight pixel rows, and the resize fills the bottom eight
             // with colour 0.
             s.erase(s.begin(), s.begin() + 8 * screen_width);
             s.resize(frame_buffer_bytes, 0);
             return s;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pc_power_on(conventional_heap_bytes);
        start_platform();
        set_video_mode(graphics_mode);
        Screen before = pattern();
        // The pattern goes in after the mode is set, just before the text, so that the comparison
        // shows what the text alone changed.
        write_frame_buffer(0, before.data(), frame_buffer_bytes);
        set_text_cursor(c.column, c.row);
        write_text(c.text);
        const PcScreen& screen = pc_screen();
        EXPECT_EQ(Screen(screen.frame_buffer, screen.frame_buffer + frame_buffer_bytes), c.expected);
        EXPECT_EQ(screen.cursor_column + 1, c.end_column);
        EXPECT_EQ(screen.cursor_row + 1, c.end_row);
        // In graphics mode the characters must not reach the text cells as well.
        for (int row = 1; row <= text_rows; ++row) EXPECT_EQ(row_text(row), "") << "text row " << row;
    }
}

// --- heap -----------------------------------------------------------------

TEST(Heap, BlocksHaveExactSizesAndFreeMemoryCountsEveryFreeByte) {
    pc_power_on(1000);
    EXPECT_EQ(free_memory(), 1000u);
    uint8_t* a = allocate_block(300);
    uint8_t* b = allocate_block(200);
    uint8_t* c = allocate_block(500);
    EXPECT_EQ(free_memory(), 0u);
    // The distances equal the sizes asked for: blocks are neither rounded up nor separated by
    // headers.
    EXPECT_EQ(b - a, 300);
    EXPECT_EQ(c - b, 200);
    release_block(b, 200);
    EXPECT_EQ(free_memory(), 200u);
    release_block(a, 300);  // joins the block after it
    EXPECT_EQ(free_memory(), 500u);
    // The 450 bytes fit only because the ranges of 300 and 200 were joined, and they are taken
    // from the front of the result. The last request for all 1000 bytes proves in the same way
    // that no split is left.
    EXPECT_EQ(allocate_block(450), a);
    release_block(a, 450);
    release_block(c, 500);
    EXPECT_EQ(free_memory(), 1000u);
    EXPECT_EQ(allocate_block(1000), a);
}

// The small heap makes the limits easy to reach and the sums easy to follow. The programs are
// plain functions without captures, since sim_run takes a function pointer.
SimRecord run_service(int (*program)()) {
    SimConfig config;
    config.heap_bytes = 1000;
    return sim_run(program, config);
}

TEST(Heap, NoRoomStopsWith203AndAForeignBlockWith204) {
    // The address in the report depends on the service that stopped: 0040 for allocating, 0050 for
    // releasing. In the last case the first release makes the whole heap free, so the second meets
    // bytes that are free already.
    const struct {
        const char* name;
        int (*program)();
        const char* report;
        int status;
    } cases[] = {
        {"too large", [] { allocate_block(1001); return 0; }, "Runtime error 203 at 1000:0040.\r\n", 203},
        {"fragmented",
         [] {
             uint8_t* a = allocate_block(400);
             allocate_block(200);
             release_block(a, 400);
             allocate_block(500);  // 800 bytes free, but in two pieces
             return 0;
         },
         "Runtime error 203 at 1000:0040.\r\n", 203},
        {"outside the heap",
         [] {
             static uint8_t elsewhere[16];
             release_block(elsewhere, 16);
             return 0;
         },
         "Runtime error 204 at 1000:0050.\r\n", 204},
        {"released twice",
         [] {
             uint8_t* a = allocate_block(100);
             release_block(a, 100);
             release_block(a, 100);
             return 0;
         },
         "Runtime error 204 at 1000:0050.\r\n", 204},
    };
    for (const auto& c : cases) {
        SimRecord r = run_service(c.program);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.output, c.report) << c.name;
    }
}

// Every way of freeing single-byte blocks of small heaps, into a list with
// room for most_free_ranges: each release is taken and joined.  With one
// range less of room, the heap with every other byte free cannot be held,
// so the bound is the least that never refuses.
TEST(Heap, RoomForTheMostFreeRangesTakesEveryValidRelease) {
    for (uint32_t heap = 1; heap <= 10; ++heap) {
        // The most pieces come from freeing every other byte: a heap of 5 with bytes 0, 2 and 4
        // free has three ranges.
        const uint32_t room_size = most_free_ranges(heap);
        std::vector<FreeRange> room(room_size);
        // Each bit of freed stands for one byte of the heap. The bytes with a set bit are released
        // upwards, the others downwards afterwards. For a heap of 3 and freed = 5 that is 0, 2 and
        // then 1, which has to join the ranges on both sides.
        for (uint32_t freed = 0; freed < (1u << heap); ++freed) {
            SCOPED_TRACE("heap " + std::to_string(heap) + ", freed bytes " + std::to_string(freed));
            FreeList list;
            free_list_reset(&list, room.data(), room_size, heap);
            uint32_t offset;
            // Taking the heap byte by byte until nothing is free means that each later release
            // gives back a byte in use.
            for (uint32_t b = 0; b < heap; ++b) ASSERT_TRUE(free_list_take(&list, 1, &offset));
            ASSERT_EQ(free_list_total(list), 0u);
            for (uint32_t b = 0; b < heap; ++b) {
                if ((freed >> b & 1) == 0) continue;
                ASSERT_TRUE(free_list_give(&list, b, 1)) << "byte " << b;
            }
            ASSERT_EQ(free_list_total(list), static_cast<uint32_t>(__builtin_popcount(freed)));
            // The test comes before the decrement takes effect in the body, so the unsigned
            // counter visits byte 0 and then stops.
            for (uint32_t b = heap; b-- > 0;) {
                if ((freed >> b & 1) != 0) continue;
                ASSERT_TRUE(free_list_give(&list, b, 1)) << "byte " << b;
            }
            // The total alone would not show a missed join; a single range does.
            ASSERT_EQ(list.count, 1u);
            EXPECT_EQ(free_list_total(list), heap);
            EXPECT_FALSE(free_list_give(&list, heap / 2, 1)) << "free already";
        }
        // A heap of one or two bytes cannot be free in two separate pieces, so there is no tighter
        // room to try.
        if (room_size < 2) continue;
        FreeList tight;
        free_list_reset(&tight, room.data(), room_size - 1, heap);
        uint32_t offset;
        for (uint32_t b = 0; b < heap; ++b) ASSERT_TRUE(free_list_take(&tight, 1, &offset));
        bool all_taken = true;
        // The call stands first in the condition, so the remaining bytes are still given after a
        // refusal. With a heap of 5 and room for 2, byte 4 is the one refused.
        for (uint32_t b = 0; b < heap; b += 2) all_taken = free_list_give(&tight, b, 1) && all_taken;
        EXPECT_FALSE(all_taken) << "heap " << heap << " with room for " << room_size - 1;
    }
}

// The emulated PC's largest heap in single bytes, every other one released:
// the heap in the most pieces it can have, then whole again.  A refused
// release is a fatal stop, which ends the child with 204.
TEST(Heap, TheLargestHeapInItsMostPiecesStillTakesEveryRelease) {
    // The child process keeps a fatal stop from ending the other tests. The array of blocks is
    // static because it is far too large for a stack. The second loop counts down over the odd
    // bytes and ends when b, after 1, wraps round to a huge number. The final request for 65535
    // bytes must start at the first block, which needs one long free range there.
    EXPECT_EXIT(
        {
            pc_power_on(largest_heap_bytes);
            static uint8_t* blocks[largest_heap_bytes];
            for (uint8_t*& block : blocks) block = allocate_block(1);
            for (uint32_t b = 0; b < largest_heap_bytes; b += 2) release_block(blocks[b], 1);
            bool in_pieces = free_memory() == largest_heap_bytes / 2;
            for (uint32_t b = largest_heap_bytes - 1; b < largest_heap_bytes; b -= 2) release_block(blocks[b], 1);
            bool whole = free_memory() == largest_heap_bytes && allocate_block(65535) == blocks[0];
            std::fprintf(stderr, "in pieces %d, whole %d\n", in_pieces, whole);
            std::exit(in_pieces && whole ? 0 : 1);
        },
        testing::ExitedWithCode(0), "in pieces 1, whole 1");
}

// --- keyboard -------------------------------------------------------------

TEST(Keyboard, TheBufferHolds15KeysAndDropsTheRest) {
    pc_power_on(conventional_heap_bytes);
    // The keys are 'a' to 'o', distinct so that the reads below also prove their order.
    for (int i = 0; i < 15; ++i) EXPECT_TRUE(pc_type_key(static_cast<uint8_t>('a' + i), 0x10)) << i;
    EXPECT_FALSE(pc_type_key('z', 0x2C));
    for (int i = 0; i < 15; ++i) EXPECT_EQ(get_key(), 'a' + i);
    EXPECT_FALSE(key_waiting());
    EXPECT_TRUE(pc_type_key('z', 0x2C));  // room again
    EXPECT_EQ(get_key(), 'z');
}

TEST(Keyboard, AnExtendedKeyReadsAsZeroThenItsScanCode) {
    pc_power_on(conventional_heap_bytes);
    // The character 0 marks an extended key. A single press then takes two reads, and a program
    // that stops after the zero finds the scan code as its next key.
    pc_type_key(0, 0x48);
    EXPECT_TRUE(key_waiting());
    EXPECT_EQ(get_key(), 0);
    EXPECT_TRUE(key_waiting());  // the scan code is held back
    EXPECT_EQ(get_key(), 0x48);
    EXPECT_FALSE(key_waiting());
}

// The close of a window is no key: the PC owes the program an Esc for the
// show and one for its closing wait, served before whatever the buffer
// holds, so that a buffer full of typed keys loses neither.  Keys typed
// past 15 are still dropped, and Ctrl-Break (a second close) still ends
// the program.
std::vector<SimKey> typed_ahead(int count) {
    std::vector<SimKey> script;
    // The keys all come at time 0, before the program reads one. Of 20 keys, 'a' to 't', the
    // buffer keeps 'a' to 'o'.
    for (int i = 0; i < count; ++i) script.push_back(sim_key(0, static_cast<uint8_t>('a' + i), 0x1E));
    return script;
}

TEST(Keyboard, ACloseIsServedBeforeAFullBufferWhichKeepsItsKeys) {
    SimConfig config;
    config.script = typed_ahead(20);
    // The close comes at 5 ms, within the program's pause of 10 ms, so the buffer is already full
    // and nothing has been read from it.
    config.script.push_back(sim_close(5));
    SimRecord r = sim_run(
        []() -> int {
            // end_program does not return, so the lambda has no return statement; its type has to
            // be written out to fit the function pointer sim_run takes.
            start_platform();
            pause_ms(10);
            EXPECT_TRUE(key_waiting());
            EXPECT_EQ(get_key(), 27) << "the show's Esc";
            EXPECT_TRUE(key_waiting()) << "the closing wait's Esc";
            EXPECT_EQ(get_key(), 27);
            EXPECT_EQ(get_key(), 'a');
            end_program(0);
        },
        config);
    EXPECT_EQ(r.status, 0);
    // Fifteen keys were kept and 'a' was read, so 'b' to 'o' remain. The low byte of an entry is
    // its character.
    ASSERT_EQ(r.keys_left.size(), 14u) << "the buffer kept 15 of 20 typed keys";
    EXPECT_EQ(r.keys_left.front() & 0xFF, 'b');
    EXPECT_EQ(r.keys_left.back() & 0xFF, 'o');
}

TEST(Keyboard, ACloseEndsAWaitForAKeyAndABreakStillEndsWithAFullBuffer) {
    SimConfig config;
    config.script = {sim_close(300)};
    SimRecord waited = sim_run(
        []() -> int {
            start_platform();
            EXPECT_EQ(get_key(), 27);
            end_program(0);
        },
        config);
    EXPECT_EQ(waited.status, 0);
    // The wait ends at the simulated time of the close, 300 ms, neither earlier nor later.
    EXPECT_EQ(waited.ended_at_us, 300000u);

    config.script = typed_ahead(20);
    config.script.push_back(sim_close(5));
    // The close and the break both arrive during the pause. The next key read acts on the break
    // instead of handing out the Esc that is owed, and the keys in the buffer are thrown away.
    config.script.push_back(sim_ctrl_break(5));
    SimRecord broken = sim_run(
        []() -> int {
            start_platform();
            pause_ms(10);
            get_key();
            end_program(0);
        },
        config);
    EXPECT_EQ(broken.status, 255);
    EXPECT_TRUE(broken.keys_left.empty());
}

// A program that polls the keyboard between other work must run as it does
// on DOS, where key_waiting never waits: only two polls with no other
// service between them are a program waiting for a key, which the PC
// sleeps through until one comes.  Each case repeats its steps; the only
// key comes long after the loop could have ended, and a poll that sees it
// ends the run with status 1.
namespace idle {

constexpr int rounds = 20;
// One minute of simulated time, which the 20 rounds without a wait must stay well below.
constexpr uint64_t key_at_ms = 60000;
// The steps are plain function pointers and cannot capture anything, so what they share lives
// here.
uint8_t* block;
RecordFile file;
uint8_t bytes[16] = {1, 2, 3};

// Since a key seen ends the run with 1, a run that gets through its rounds ends with 0 and the two
// outcomes cannot be confused.
void poll() {
    if (key_waiting()) end_program(1);
}

using Step = void (*)();
struct Case {
    const char* name;
    std::vector<Step> steps;
    bool waits;
};
// sim_run passes its program no argument, so the case reaches run_steps through this pointer,
// which must be set before each run.
const Case* current;

// The steps follow on from round to round: the poll that ends one round is followed by the first
// step of the next. A case with a service before each poll therefore never has two polls in a row,
// even across rounds.
int run_steps() {
    start_platform();
    for (int round = 0; round < rounds; ++round)
        for (Step step : current->steps) step();
    end_program(0);
}

}  // namespace idle

TEST(Keyboard, OnlyTwoPollsInARowWaitForAKey) {
    using namespace idle;
    FixtureDir dir;
    write_bytes("A.IMG", {1, 2, 3, 4});
    // Each service stands between two polls in turn, to show that it breaks the wait. The get_key
    // case types its own key and reads it again, so the poll after it finds the buffer empty. The
    // last two cases do poll twice running, and the final one shows that a service earlier in the
    // round does not prevent the wait.
    const Case cases[] = {
        {"write_frame_buffer", {[] { write_frame_buffer(0, bytes, sizeof bytes); }, poll}, false},
        {"load_dac_block", {[] { load_dac_block(0, 1, bytes); }, poll}, false},
        {"set_video_mode", {[] { set_video_mode(graphics_mode); }, poll}, false},
        {"set_text_cursor", {[] { set_text_cursor(1, 1); }, poll}, false},
        {"write_text, write_line", {[] { write_text("a"); }, poll, [] { write_line("b"); }, poll}, false},
        {"clear_text_screen", {clear_text_screen, poll}, false},
        {"pause_ms", {[] { pause_ms(0); }, poll}, false},
        {"tone_on, tone_off", {[] { tone_on(440); }, poll, tone_off, poll}, false},
        {"get_key", {[] { pc_type_key('a', 0x1E); }, [] { get_key(); }, poll}, false},
        {"free_memory", {[] { free_memory(); }, poll}, false},
        {"allocate_block, release_block",
         {[] { block = allocate_block(16); }, poll, [] { release_block(block, 16); }, poll}, false},
        {"open_file, read_block, close_file",
         {[] { open_file("A.IMG", 4, &file); }, poll, [] { read_block(file, bytes, 1); }, poll,
          [] { close_file(file); }, poll},
         false},
        {"key_waiting, key_waiting", {poll, poll}, true},
        {"write_frame_buffer, key_waiting, key_waiting",
         {[] { write_frame_buffer(0, bytes, sizeof bytes); }, poll, poll}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        current = &c;
        SimConfig config;
        config.script = {sim_key(key_at_ms, 'k', 0x25)};
        SimRecord r = sim_run(run_steps, config);
        if (c.waits) {
            EXPECT_EQ(r.status, 1) << "the poll did not wait for the key";
            // The run ends exactly when the key comes: 60000 ms are 60000000 microseconds.
            EXPECT_EQ(r.ended_at_us, key_at_ms * 1000);
        } else {
            EXPECT_EQ(r.status, 0) << "a poll waited for a key";
            EXPECT_LT(r.ended_at_us, key_at_ms * 1000);
        }
    }
}

// --- files ----------------------------------------------------------------

TEST(Files, RecordsAreReadWholeOrReportedShort) {
    FixtureDir dir;
    // Twenty-five bytes make two records of 10 and a rest of 5, so the third record is the short
    // one.
    write_bytes("TEN.IMG", std::vector<uint8_t>(25, 7));
    pc_power_on(conventional_heap_bytes);
    RecordFile file;
    // The lower-case name finds the upper-case file, as it would on DOS.
    ASSERT_EQ(open_file("ten.img", 10, &file), 0);
    uint8_t buffer[40] = {};
    EXPECT_EQ(read_block(file, buffer, 2), 0);
    EXPECT_EQ(buffer[19], 7);
    EXPECT_EQ(buffer[20], 0);  // not a byte more than asked
    EXPECT_EQ(read_block(file, buffer + 20, 1), error_short_read);
    EXPECT_EQ(close_file(file), 0);
    // The handle is dead after the first close, and a second close reports that instead of
    // succeeding.
    EXPECT_EQ(close_file(file), error_invalid_handle);
}

TEST(Files, OpenReportsDosCodes) {
    FixtureDir dir;
    write_bytes("A.IMG", {1});
    pc_power_on(conventional_heap_bytes);
    RecordFile file;
    // A missing name in the current directory is a missing file, while a name with a directory or
    // a drive in it is a missing path. An existing directory is found but refused.
    EXPECT_EQ(open_file("B.IMG", 1, &file), error_file_not_found);
    EXPECT_EQ(open_file("SUB/A.IMG", 1, &file), error_path_not_found);
    EXPECT_EQ(open_file("C:A.IMG", 1, &file), error_path_not_found);
    ASSERT_EQ(mkdir("D.IMG", 0755), 0);
    EXPECT_EQ(open_file("d.img", 1, &file), error_access_denied);
    // Handles run out after 15 open files.
    RecordFile files[15];
    // Opening one file many times uses a handle each time, so the sixteenth open fails although it
    // is the same file.
    for (RecordFile& f : files) ASSERT_EQ(open_file("a.img", 1, &f), 0);
    EXPECT_EQ(open_file("a.img", 1, &file), error_too_many_open_files);
    for (RecordFile& f : files) EXPECT_EQ(close_file(f), 0);
}

// Every kind of thing a name can stand for on the host, opened and read as
// a picture.  Opening a FIFO or a device must not wait: should it ever, the
// alarm ends the test program instead of letting it hang.
TEST(Files, WhatANameLeadsToGivesTheCodeAUserExpects) {
    // This returns a function that makes the link later, once the case has its own directory; the
    // target is captured by value to last until then.
    auto link = [](const char* target) { return [=] { ASSERT_EQ(symlink(target, "X.IMG"), 0); }; };
    struct Case {
        const char* what;
        std::function<void()> make;  // makes X.IMG
        uint16_t open_code;
        uint16_t read_code;  // when it opened
    };
    // Things that exist but are not plain files are refused, and links that lead nowhere count as
    // missing files. /proc/self/mem opens like a file but cannot be read at address 0, which is
    // how a failing read is brought about.
    const Case cases[] = {
        {"a plain file", [] { write_bytes("X.IMG", {1, 2, 3, 4}); }, 0, 0},
        {"a link to a plain file", [] { write_bytes("T.BIN", {1, 2, 3, 4}); ASSERT_EQ(symlink("T.BIN", "X.IMG"), 0); },
         0, 0},
        {"a FIFO", [] { ASSERT_EQ(mkfifo("X.IMG", 0644), 0); }, error_access_denied, 0},
        {"a link to a FIFO", [] { ASSERT_EQ(mkfifo("F", 0644), 0); ASSERT_EQ(symlink("F", "X.IMG"), 0); },
         error_access_denied, 0},
        {"a socket",
         [] {
             // The descriptor is left open, so the socket is still listening when its name is
             // opened.
             int s = socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             std::snprintf(address.sun_path, sizeof address.sun_path, "X.IMG");
             ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
             ASSERT_EQ(listen(s, 1), 0);  // a listening socket: nobody may hang on it
         },
         error_access_denied, 0},
        {"a character device", link("/dev/zero"), error_access_denied, 0},
        {"a terminal", link("/dev/tty"), error_access_denied, 0},
        {"a directory", [] { ASSERT_EQ(mkdir("X.IMG", 0755), 0); }, error_access_denied, 0},
        {"a link to a directory", link("."), error_access_denied, 0},
        {"a link to nothing", link("GONE.IMG"), error_file_not_found, 0},
        {"a link to itself", link("X.IMG"), error_file_not_found, 0},
        {"a loop of two links", [] { ASSERT_EQ(symlink("X.IMG", "Y.IMG"), 0); ASSERT_EQ(symlink("Y.IMG", "X.IMG"), 0); },
         error_file_not_found, 0},
        {"a link through a plain file",
         [] { write_bytes("T.BIN", {1}); ASSERT_EQ(symlink("T.BIN/X.IMG", "X.IMG"), 0); }, error_file_not_found, 0},
        {"a link to a file that fails on read", link("/proc/self/mem"), 0, error_critical_base + 0x0B},
    };
    alarm(120);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new directory for each case, made before c.make(), since all of them create the same
        // X.IMG by a relative name.
        FixtureDir dir;
        c.make();
        pc_power_on(conventional_heap_bytes);
        RecordFile file;
        uint16_t opened = open_file("x.img", 4, &file);
        EXPECT_EQ(opened, c.open_code);
        // With a refusal there is no handle, so the read and the close are left out.
        if (opened != 0) continue;
        uint8_t buffer[4];
        EXPECT_EQ(read_block(file, buffer, 1), c.read_code);
        EXPECT_EQ(close_file(file), 0);
    }
    // Cancelling the alarm keeps it from ending a later test.
    alarm(0);
}

TEST(Files, NoDescriptorLeftOnTheHostIsTooManyOpenFiles) {
    FixtureDir dir;
    write_bytes("A.IMG", {1});
    pc_power_on(conventional_heap_bytes);
    rlimit limit;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    // dup takes the lowest free number, which is closed again at once. As the limit is one more
    // than the highest number allowed, setting it to this number leaves no room: with 0 to 4 open,
    // dup gives 5, and a limit of 5 allows just 0 to 4.
    int lowest_free = dup(0);
    ASSERT_GE(lowest_free, 0);
    close(lowest_free);
    rlimit tight = limit;
    tight.rlim_cur = static_cast<rlim_t>(lowest_free);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    RecordFile file;
    uint16_t code = open_file("A.IMG", 1, &file);
    // The limit goes back before the result is checked, so that reporting a failure does not run
    // short of descriptors itself.
    setrlimit(RLIMIT_NOFILE, &limit);
    EXPECT_EQ(code, error_too_many_open_files);
    // The same open now works, so the refusal came from the limit and did not last.
    EXPECT_EQ(open_file("A.IMG", 1, &file), 0);
    EXPECT_EQ(close_file(file), 0);
}

// The emulated PC's own files are the only ones it closes: the program's
// standard input stays what it was over power-ons and a run that leaves a
// picture open (a short read ends it with the file still open).
TEST(Files, TheStandardInputIsNeverClosed) {
    FixtureDir dir;
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    int saved = dup(0);
    // A pipe as standard input has an identity of its own, which a file opened later as descriptor
    // 0 would not share.
    ASSERT_EQ(dup2(pipe_ends[0], 0), 0);
    struct stat before;
    ASSERT_EQ(fstat(0, &before), 0);

    write_bytes("S.IMG", {1, 2});
    pc_power_on(conventional_heap_bytes);
    SimConfig config;
    SimRecord run = sim_run(
        []() -> int {
            start_platform();
            RecordFile file;
            if (open_file("S.IMG", 10, &file) != 0) fatal_stop(1);
            // The file has 2 bytes and the record 10, so the read fails and its code becomes the
            // exit status, with no close in between. A failed open would end with 1 instead.
            fatal_stop(read_block(file, pc_screen_before_start().frame_buffer, 1));
        },
        config);
    EXPECT_EQ(run.status, error_short_read);
    pc_power_on(conventional_heap_bytes);

    struct stat after;
    // The answer is only noted here. The real standard input is put back and the pipe closed
    // first, as a failed ASSERT would leave the test at once.
    bool open_still = fstat(0, &after) == 0;
    dup2(saved, 0);
    close(saved);
    close(pipe_ends[0]);
    close(pipe_ends[1]);
    ASSERT_TRUE(open_still);
    // Inode and device together identify a file, so this also catches a descriptor that was closed
    // and then reused.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_dev, before.st_dev);
}

// --- the ends of a program ------------------------------------------------

TEST(Ends, TheReportGivesTheCodesLowByteInThreeDigits) {
    // 0x105 is 261, whose low byte is 5, so the report says 005 and the status is 5. A normal end
    // prints no report.
    const struct {
        int (*program)();
        const char* report;
        int status;
    } cases[] = {
        {[]() -> int { fatal_stop(2); }, "Runtime error 002 at 1000:0000.\r\n", 2},
        {[]() -> int { fatal_stop(152); }, "Runtime error 152 at 1000:0000.\r\n", 152},
        {[]() -> int { fatal_stop(0x105); }, "Runtime error 005 at 1000:0000.\r\n", 5},
        {[]() -> int { end_program(0); }, "", 0},
    };
    for (const auto& c : cases) {
        SimRecord r = run_service(c.program);
        EXPECT_EQ(r.output, c.report);
        EXPECT_EQ(r.status, c.status);
    }
}

TEST(Ends, ABreakIsActedOnAtTheNextConsoleWriteOrKeyReadNotBefore) {
    // In the first case neither the pause nor the clear acts on the break; the write does, after
    // its text is out, hence "ab^C". In the second the key read ends the program before "never" is
    // written. In the third end_program acts on the break itself, so the status is 255 and not 3.
    const struct {
        const char* name;
        int (*program)();
        int status;
        const char* row1;
    } cases[] = {
        {"write", []() -> int { pc_break(); pause_ms(10); clear_text_screen(); write_text("ab"); end_program(0); }, 255, "ab^C"},
        {"key read", []() -> int { pc_break(); get_key(); write_text("never"); end_program(0); }, 255, "^C"},
        {"end", []() -> int { pc_break(); set_text_cursor(1, 1); end_program(3); }, 255, "^C"},
        {"no break", []() -> int { write_text("ab"); end_program(3); }, 3, "ab"},
    };
    for (const auto& c : cases) {
        SimRecord r = run_service(c.program);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(sim_text_row(*r.final_screen, 1), c.row1) << c.name;
        EXPECT_TRUE(r.keys_left.empty()) << c.name;
    }
}

}  // namespace
