// program_test.cpp -- whole runs of the four programs on the simulated PC,
// compared with what a person at the machine would see, hear and type.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/pc/sim/sim.h"
#include "platform/platform.h"
#include "player/player.h"
#include "sets/sets.h"
#include "tests/support/entries.h"
#include "tests/support/expected_screen.h"
#include "tests/support/expected_sets.h"
#include "tests/support/fixture_dir.h"
#include "tests/support/picture_files.h"

namespace {

constexpr uint8_t esc = 27, scan_esc = 0x01;
constexpr uint8_t scan_up = 0x48, scan_down = 0x50, scan_left = 0x4B, scan_right = 0x4D;

SimKey arrow(uint64_t at_ms, uint8_t scan) {
    return sim_key(at_ms, 0, scan);
}

SimKey escape(uint64_t at_ms) {
    return sim_key(at_ms, esc, scan_esc);
}

// A run of one program over a complete fixture set.  The pictures and
// every expectation come from the expected sets; the program itself plays
// with its own.
struct ProgramRun {
    FixtureDir dir;
    int program;
    SimConfig config;
    SimRecord record;

    explicit ProgramRun(int p, uint32_t heap = conventional_heap_bytes) : program(p) {
        write_set(expected_set(p));
        config.heap_bytes = heap;
    }
    ProgramRun& play(std::vector<SimKey> script) {
        config.script = std::move(script);
        record = sim_run(program_entry(program), config);
        return *this;
    }
};

// One frame on screen: which frame of the set it is, and when it was shown.
struct Shown {
    int frame;  // -1: not a frame of the set
    uint64_t at_ms;
};

// The frames shown during the show, that is the mode 13h presents before
// the closing beep.
std::vector<Shown> frames_shown(const ProgramRun& run) {
    const AnimationSet& set = expected_set(run.program);
    std::vector<std::vector<uint8_t>> screens;
    for (uint16_t f = 0; f < set.frame_count; ++f) screens.push_back(expected_screen(set, f));
    const std::vector<SimEvent>& events = run.record.events;
    size_t beep = static_cast<size_t>(
        std::find_if(events.begin(), events.end(), [](const SimEvent& e) { return e.kind == SimEventKind::ToneOn; }) -
        events.begin());
    std::vector<Shown> shown;
    for (const SimPresent& p : run.record.presents) {
        if (p.mode != graphics_mode || p.events_before > beep) continue;
        auto match = std::find(screens.begin(), screens.end(), p.pixels);
        shown.push_back({match == screens.end() ? -1 : static_cast<int>(match - screens.begin()),
                         p.at_us / 1000});
    }
    return shown;
}

// Pauses between consecutive frames, in ms.
std::vector<uint64_t> pauses(const std::vector<Shown>& shown) {
    std::vector<uint64_t> result;
    for (size_t i = 1; i < shown.size(); ++i) result.push_back(shown[i].at_ms - shown[i - 1].at_ms);
    return result;
}

void expect_consecutive(const std::vector<Shown>& shown, const AnimationSet& set) {
    for (size_t i = 0; i < shown.size(); ++i)
        ASSERT_EQ(shown[i].frame, static_cast<int>(i % set.frame_count)) << "frame " << i;
}

std::vector<std::string> files_opened(const SimRecord& record) {
    std::vector<std::string> names;
    for (const SimEvent& e : record.events)
        if (e.kind == SimEventKind::FileOpened) names.push_back(e.text);
    return names;
}

size_t count_events(const SimRecord& record, SimEventKind kind) {
    return static_cast<size_t>(std::count_if(record.events.begin(), record.events.end(),
                                             [kind](const SimEvent& e) { return e.kind == kind; }));
}

const SimEvent* first_event(const SimRecord& record, SimEventKind kind, uint32_t value) {
    for (const SimEvent& e : record.events)
        if (e.kind == kind && e.value == value) return &e;
    return nullptr;
}

// The least free memory with which a program plays: its threshold, but
// never less than its blocks take.
uint32_t block_bar(int program) {
    return std::max(expected_set(program).memory_threshold, expected_sizes_of(program).block_bytes);
}

// --- the sets -------------------------------------------------------------

std::string text(const char* name) {
    return name == nullptr ? "none" : '"' + std::string(name) + '"';
}

std::string text(const ScreenRect& r) {
    return "(" + std::to_string(r.x0) + ", " + std::to_string(r.y0) + ")-(" + std::to_string(r.x1) + ", " +
           std::to_string(r.y1) + ")";
}

// Every field of a set by name, as text; the layers that the set has.
std::vector<std::pair<std::string, std::string>> fields(const AnimationSet& set) {
    std::vector<std::pair<std::string, std::string>> f = {
        {"backdrop_file", text(set.backdrop_file)},
        {"backdrop_size", std::to_string(set.backdrop_size)},
        {"backdrop_rect", text(set.backdrop_rect)},
        {"layer_count", std::to_string(set.layer_count)},
    };
    for (uint8_t l = 0; l < set.layer_count && l < max_layers; ++l) {
        std::string layer = "layers[" + std::to_string(l) + "].";
        f.push_back({layer + "file_prefix", text(set.layers[l].file_prefix)});
        f.push_back({layer + "byte_size", std::to_string(set.layers[l].byte_size)});
        f.push_back({layer + "rect", text(set.layers[l].rect)});
    }
    f.insert(f.end(), {
                          {"frame_count", std::to_string(set.frame_count)},
                          {"frame_number_step", std::to_string(set.frame_number_step)},
                          {"first_pause_ms", std::to_string(set.first_pause_ms)},
                          {"memory_threshold", std::to_string(set.memory_threshold)},
                          {"closing_message", text(set.closing_message)},
                          {"all blocks (set_block_bytes)", std::to_string(set_block_bytes(set))},
                      });
    return f;
}

TEST(Sets, EachProgramsSetHoldsTheExpectedValueInEveryField) {
    for (int program = 1; program <= 4; ++program) {
        std::vector<std::pair<std::string, std::string>> actual = fields(*program_sets[program - 1]);
        for (const auto& [name, expected] : fields(expected_set(program))) {
            const std::string& wanted = name;  // clang before 16 cannot capture a structured binding
            auto found = std::find_if(actual.begin(), actual.end(), [&](const auto& f) { return f.first == wanted; });
            std::string in_sets = found == actual.end() ? "absent" : found->second;
            EXPECT_EQ(in_sets, expected) << "anim" << program << " " << name;
        }
        EXPECT_EQ(set_block_bytes(*program_sets[program - 1]), expected_sizes_of(program).block_bytes)
            << "anim" << program << " all blocks";
    }
}

// The expected sets against the other figures known of them, which catch a
// slip in writing them down: the picture sizes, the totals, the thresholds.
TEST(Sets, TheExpectedSetsAgreeWithTheirPictureSizesAndTotals) {
    const int64_t threshold_over_total[4] = {-30143, -14746, 71059, -10201};
    for (int program = 1; program <= 4; ++program) {
        SCOPED_TRACE("anim" + std::to_string(program));
        const AnimationSet& set = expected_set(program);
        const ExpectedSizes& sizes = expected_sizes_of(program);
        auto check = [](const char* what, uint32_t bytes, const ScreenRect& rect, PictureSize size, int rows_short) {
            EXPECT_EQ(bytes, uint32_t{size.width} * size.height) << what;
            EXPECT_EQ(rect.x1 - rect.x0 + 1, size.width) << what;
            EXPECT_EQ(rect.y1 - rect.y0 + 1, size.height + rows_short) << what;
        };
        if (set.backdrop_file != nullptr)
            check("backdrop", set.backdrop_size, set.backdrop_rect, sizes.backdrop, program == 2 ? 1 : 0);
        else
            EXPECT_EQ(sizes.backdrop.width * sizes.backdrop.height, 0);
        for (uint8_t l = 0; l < set.layer_count; ++l)
            check(set.layers[l].file_prefix, set.layers[l].byte_size, set.layers[l].rect, sizes.layers[l], 0);
        EXPECT_EQ(set_block_bytes(set), sizes.block_bytes);
        EXPECT_EQ(int64_t{set.memory_threshold} - sizes.block_bytes, threshold_over_total[program - 1]);
    }
}

TEST(Sets, TheFileNamesFollowTheFrameNumbersWithoutLeadingZeros) {
    const struct {
        int program;
        size_t count;
        std::vector<std::string> first;
        const char* last;
    } cases[] = {
        {1, 19, {"rballst.img", "RBALL0.img", "rrball0.img", "RBALL1.img", "rrball1.img"}, "rrball8.img"},
        {2, 19, {"MTORS.img", "MTOR0.img", "MTOR10.img", "MTOR20.img"}, "MTOR170.img"},
        {3, 10, {"BCYLS.img", "BCYL0.img", "BCYL1.img"}, "BCYL8.img"},
        {4, 36, {"TORR0.img", "TORR5.img", "TORR10.img"}, "TORR175.img"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> order = load_order(expected_set(c.program));
        ASSERT_EQ(order.size(), c.count) << "anim" << c.program;
        EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + c.first.size()), c.first)
            << "anim" << c.program;
        EXPECT_EQ(order.back(), c.last) << "anim" << c.program;
    }
}

// --- the show -------------------------------------------------------------

TEST(Show, EachProgramCyclesItsFramesWithTheFirstPause) {
    for (int program = 1; program <= 4; ++program) {
        SCOPED_TRACE("anim" + std::to_string(program));
        const AnimationSet& set = expected_set(program);
        // One and a half cycles, then Esc during the pause of the last one.
        uint16_t frames = static_cast<uint16_t>(set.frame_count * 3 / 2);
        ProgramRun run(program);
        uint64_t esc_at = frames * set.first_pause_ms - set.first_pause_ms / 2;
        run.play({escape(esc_at), sim_key(esc_at + 1000, ' ', 0x39)});

        EXPECT_EQ(run.record.status, 0);
        EXPECT_EQ(files_opened(run.record), load_order(set));
        std::vector<Shown> shown = frames_shown(run);
        ASSERT_EQ(shown.size(), frames);
        expect_consecutive(shown, set);
        for (uint64_t pause : pauses(shown)) EXPECT_EQ(pause, set.first_pause_ms);
    }
}

TEST(Show, TheAnim2BackdropFillsRows79To198AndRow199StaysIndexZero) {
    // The 38,400-byte block is followed in memory by the first frame's block,
    // so a read past its end would show on row 199.
    ProgramRun run(2);
    run.play({escape(10)});
    const SimPresent& first = run.record.presents.front();
    ASSERT_EQ(first.mode, graphics_mode);
    std::vector<uint8_t> backdrop = backdrop_picture(expected_set(2));
    for (int x = 0; x < screen_width; ++x) {
        EXPECT_EQ(first.pixels[199 * screen_width + x], 0) << "column " << x;
        EXPECT_EQ(first.pixels[198 * screen_width + x], backdrop[119 * screen_width + x]) << "column " << x;
        if (x >= 110 && x <= 210) continue;  // the layer's columns
        EXPECT_EQ(first.pixels[79 * screen_width + x], backdrop[x]) << "column " << x;
        EXPECT_EQ(first.pixels[78 * screen_width + x], 0) << "column " << x;
    }
    EXPECT_EQ(first.pixels, expected_screen(expected_set(2), 0));
}

TEST(Show, Anim4HasNoBackdropAndIsBlackOutsideItsLayer) {
    ProgramRun run(4);
    run.play({escape(10), sim_key(1000, ' ', 0x39)});
    EXPECT_EQ(run.record.status, 0);
    EXPECT_EQ(files_opened(run.record).front(), "TORR0.img");
    EXPECT_EQ(count_events(run.record, SimEventKind::BlockAllocated), expected_set(4).frame_count);
    EXPECT_EQ(first_event(run.record, SimEventKind::BlockAllocated, 0), nullptr);
    std::vector<Shown> shown = frames_shown(run);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].frame, 0);  // expected_screen is black outside the layer
}

// The pause after each frame, read off the times between frames.
struct PauseCase {
    const char* name;
    int program;
    uint8_t character, scan;
    std::vector<uint64_t> pauses;  // after the first frame, then after each press
};

TEST(Show, ArrowsAndCtrlKeysChangeThePauseWithinItsLimits) {
    std::vector<uint64_t> up_to_200;
    for (uint64_t pause = 40; pause <= 200; pause += 5) up_to_200.push_back(pause);
    up_to_200.push_back(200);
    const PauseCase cases[] = {
        {"down arrow to 0", 1, 0, scan_down, {20, 15, 10, 5, 0, 0}},
        {"Ctrl+X to 0", 1, 24, 0x2D, {20, 15, 10, 5, 0, 0}},
        {"up arrow", 2, 0, scan_up, {40, 45, 50, 55}},
        {"Ctrl+E", 2, 5, 0x12, {40, 45, 50, 55}},
        {"up arrow to 200", 4, 0, scan_up, up_to_200},
    };
    for (const PauseCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run(c.program);
        // One press is read after each frame, then Esc.  Up to 15 keys fit
        // in the buffer and are typed ahead; more come one during each pause.
        size_t presses = c.pauses.size() - 1;
        std::vector<SimKey> script;
        uint64_t at = 0;
        for (size_t i = 0; i <= presses; ++i) {
            at += c.pauses[i];
            uint64_t key_at = presses < 15 ? 0 : at - 1;
            script.push_back(i < presses ? sim_key(key_at, c.character, c.scan) : escape(key_at));
        }
        script.push_back(sim_key(at + 1000, ' ', 0x39));
        run.play(script);
        std::vector<Shown> shown = frames_shown(run);
        expect_consecutive(shown, expected_set(c.program));
        // The last frame's pause ends with the beep.
        const SimEvent* beep = first_event(run.record, SimEventKind::ToneOn, 1193);
        ASSERT_NE(beep, nullptr);
        shown.push_back({-1, beep->at_us / 1000});
        EXPECT_EQ(pauses(shown), c.pauses);
    }
}

// Palette uploads: the first one with the mode switch, then one per change.
struct SchemeCase {
    const char* name;
    uint8_t character, scan;
    std::vector<int> schemes;  // after each upload that follows a press
};

// Entry 143, the brightest of the scheme's ramp, in each scheme.
constexpr uint8_t scheme_top[8][3] = {
    {0, 0, 0}, {0, 0, 63}, {0, 63, 0}, {0, 63, 63}, {63, 0, 0}, {63, 0, 63}, {63, 63, 0}, {63, 63, 63}};

TEST(Show, LeftAndRightStepThroughTheSchemesUpToTheirEnds) {
    const SchemeCase cases[] = {
        {"left arrow", 0, scan_left, {5, 6, 7}},
        {"Ctrl+S", 19, 0x1F, {5, 6, 7}},
        {"right arrow", 0, scan_right, {3, 2, 1}},
        {"Ctrl+D", 4, 0x20, {3, 2, 1}},
    };
    for (const SchemeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run(3);
        run.play({sim_key(0, c.character, c.scan), sim_key(0, c.character, c.scan),
                  sim_key(0, c.character, c.scan), sim_key(0, c.character, c.scan), escape(500)});
        std::vector<const SimEvent*> uploads;
        for (const SimEvent& e : run.record.events)
            if (e.kind == SimEventKind::DacUpload) uploads.push_back(&e);
        ASSERT_EQ(uploads.size(), 4u);  // four presses, three changes
        std::vector<int> schemes = {4};
        schemes.insert(schemes.end(), c.schemes.begin(), c.schemes.end());
        for (size_t i = 0; i < uploads.size(); ++i) {
            EXPECT_EQ(uploads[i]->value, 256u);
            const uint8_t* top = &uploads[i]->dac[143 * 3];
            EXPECT_EQ(std::vector<uint8_t>(top, top + 3),
                      std::vector<uint8_t>(scheme_top[schemes[i]], scheme_top[schemes[i]] + 3))
                << "upload " << i;
        }
        // Nothing is redrawn for a change: the frames stay in sequence.
        expect_consecutive(frames_shown(run), expected_set(3));
    }
}

TEST(Show, KeysWithoutACommandAreTakenAndIgnored) {
    ProgramRun run(1);
    // F1, Home, Page Up, a letter, space and Enter, one per frame.
    run.play({arrow(0, 0x3B), arrow(0, 0x47), arrow(0, 0x49), sim_key(0, 'a', 0x1E), sim_key(0, ' ', 0x39),
              sim_key(0, '\r', 0x1C), escape(300)});
    std::vector<Shown> shown = frames_shown(run);
    ASSERT_EQ(shown.size(), 15u);
    expect_consecutive(shown, expected_set(1));
    for (uint64_t pause : pauses(shown)) EXPECT_EQ(pause, 20u);
    EXPECT_EQ(count_events(run.record, SimEventKind::DacUpload), 1u);
}

TEST(Show, AKeyTypedAheadIsReadAfterTheFirstFrameAndItsPause) {
    ProgramRun run(1);
    run.play({arrow(0, scan_down), escape(200)});
    std::vector<Shown> shown = frames_shown(run);
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[0].frame, 0);
    EXPECT_EQ(shown[1].at_ms - shown[0].at_ms, 20u);
    EXPECT_EQ(shown[2].at_ms - shown[1].at_ms, 15u);
}

TEST(Show, EscEndsTheShowAfterTheFrameInProgressAndItsPause) {
    ProgramRun run(2);
    // Frame 2 is shown at 80 ms; Esc comes during its pause.
    run.play({escape(95)});
    std::vector<Shown> shown = frames_shown(run);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown.back().frame, 2);
    const SimEvent* beep = first_event(run.record, SimEventKind::ToneOn, 1193);
    ASSERT_NE(beep, nullptr);
    EXPECT_EQ(beep->at_us, 120000u);  // straight after frame 2's pause
}

// --- the closing sequence ------------------------------------------------

TEST(Closing, BeepsSwitchesToTextWritesTheMessageWaitsAndClears) {
    ProgramRun run(2);
    run.play({escape(30), sim_key(2000, 'x', 0x2D), sim_key(2000, 'y', 0x15)});
    const SimRecord& r = run.record;
    ASSERT_EQ(r.status, 0);

    const SimEvent* on = first_event(r, SimEventKind::ToneOn, 1193);
    const SimEvent* off = first_event(r, SimEventKind::ToneOff, 0);
    const SimEvent* text = first_event(r, SimEventKind::ModeSet, 3);
    ASSERT_TRUE(on && off && text);
    EXPECT_EQ(on->at_us, 40000u);
    EXPECT_EQ(off->at_us - on->at_us, 500000u);
    EXPECT_GE(text - r.events.data(), off - r.events.data());

    // The beep is heard over the last frame; the wait shows the message.
    const SimPresent* waiting = nullptr;
    for (const SimPresent& p : r.presents)
        if (p.mode == 3) {
            waiting = &p;
            break;
        }
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(waiting->at_us, 540000u);
    EXPECT_EQ(sim_text_row(*waiting, 24), expected_set(2).closing_message);
    for (int row = 1; row <= 25; ++row) {
        if (row == 24) continue;
        EXPECT_EQ(sim_text_row(*waiting, row), "") << "row " << row;
    }
    EXPECT_EQ(waiting->cursor_row, 24);
    EXPECT_EQ(waiting->cursor_column, 0);

    // A key ends the wait and stays waiting, with the one behind it.
    EXPECT_EQ(r.ended_at_us, 2000000u);
    EXPECT_EQ(r.keys_left, (std::vector<uint16_t>{0x2D00 | 'x', 0x1500 | 'y'}));
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(sim_text_row(*r.final_screen, row), "");
    EXPECT_EQ(r.final_screen->cursor_row, 0);
    EXPECT_EQ(r.final_screen->cursor_column, 0);
    EXPECT_EQ(r.output, "");
}

TEST(Closing, TheBlocksAreReleasedAfterTheShowInFrameAndLayerOrderThenTheBackdrop) {
    ProgramRun run(1);
    run.play({escape(10), sim_key(700, 'x', 0x2D)});
    std::vector<uint32_t> released;
    for (const SimEvent& e : run.record.events)
        if (e.kind == SimEventKind::BlockReleased) {
            EXPECT_EQ(e.at_us, 700000u);
            released.push_back(e.value);
        }
    const AnimationSet& set = expected_set(1);
    const uint32_t ball = set.layers[0].byte_size, reflection = set.layers[1].byte_size;
    std::vector<uint32_t> expected;
    for (int f = 0; f < set.frame_count; ++f) expected.insert(expected.end(), {ball, reflection});
    expected.push_back(set.backdrop_size);
    EXPECT_EQ(released, expected);
    // Within a frame the last layer's block comes first.
    std::vector<uint32_t> allocated;
    for (const SimEvent& e : run.record.events)
        if (e.kind == SimEventKind::BlockAllocated) allocated.push_back(e.value);
    ASSERT_GE(allocated.size(), 3u);
    EXPECT_EQ(allocated[0], set.backdrop_size);
    EXPECT_EQ(allocated[1], reflection);
    EXPECT_EQ(allocated[2], ball);
}

TEST(Closing, AKeyTypedBehindEscEndsTheWaitAtOnce) {
    ProgramRun run(3);
    run.play({escape(0), sim_key(0, 'q', 0x10)});
    EXPECT_EQ(run.record.status, 0);
    EXPECT_EQ(run.record.ended_at_us, 520000u);  // one frame, the beep, no wait
    EXPECT_EQ(run.record.keys_left, (std::vector<uint16_t>{0x1000 | 'q'}));
}

TEST(Closing, ACloseEndsTheShowAndTheWaitThoughTheBufferIsFull) {
    // At the longest pause, with 30 presses typed in one pause (the buffer
    // keeps 15) and the window closed straight after them: the show ends
    // after the frame in progress, then the beep, and the wait ends at once.
    ProgramRun run(4);
    std::vector<SimKey> script;
    uint64_t at = 0;
    for (uint64_t pause = 40; pause < 200; pause += 5) {
        at += pause;
        script.push_back(arrow(at - 1, scan_up));
    }
    at += 200 * 3;
    for (int i = 0; i < 30; ++i) script.push_back(arrow(at, i % 2 == 0 ? scan_left : scan_right));
    script.push_back(sim_close(at));
    run.play(script);
    EXPECT_EQ(run.record.status, 0);
    const SimEvent* beep = first_event(run.record, SimEventKind::ToneOn, 1193);
    ASSERT_NE(beep, nullptr);
    EXPECT_LE(beep->at_us, (at + 200) * 1000) << "the close waited behind the typed keys";
    EXPECT_EQ(run.record.ended_at_us, beep->at_us + 500000) << "the closing wait did not end at once";
    EXPECT_EQ(sim_text_row(*run.record.final_screen, 24), "") << "the screen was cleared at the end";
}

// --- the memory test ------------------------------------------------------

TEST(Memory, FreeMemoryAtTheBarPlaysAndOneByteLessShowsTheMessage) {
    for (int program = 1; program <= 4; ++program) {
        SCOPED_TRACE("anim" + std::to_string(program));
        const AnimationSet& set = expected_set(program);
        uint32_t bar = block_bar(program);
        {
            ProgramRun run(program, bar);
            run.play({escape(10), sim_key(1000, ' ', 0x39)});
            EXPECT_EQ(run.record.status, 0);
            EXPECT_EQ(files_opened(run.record).size(), load_order(set).size());
        }
        {
            ProgramRun run(program, bar - 1);
            run.play({sim_key(1000, ' ', 0x39)});
            EXPECT_EQ(run.record.status, 8);
            EXPECT_TRUE(files_opened(run.record).empty());
            EXPECT_EQ(count_events(run.record, SimEventKind::ModeSet), 0u);
            EXPECT_EQ(count_events(run.record, SimEventKind::BlockAllocated), 0u);
        }
    }
}

TEST(Memory, Anim1AtItsOwnThresholdShowsTheMessageRatherThanRunOutWhileLoading) {
    ProgramRun run(1, expected_set(1).memory_threshold);
    run.play({sim_key(50, ' ', 0x39)});
    EXPECT_EQ(run.record.status, 8);
    EXPECT_EQ(run.record.output, "");
    EXPECT_TRUE(files_opened(run.record).empty());
}

TEST(Memory, Anim3NeedsItsThresholdThoughItsBlocksTakeLess) {
    ProgramRun run(3, expected_set(3).memory_threshold - 1);
    run.play({sim_key(50, ' ', 0x39)});
    EXPECT_EQ(run.record.status, 8);
}

// What the screen showed when the program started: a prompt, and the cursor
// below it on a cell of attribute 9Eh (blink set).
constexpr char prompt[] = "C:\\DEMO>anim1";

int anim1_after_a_prompt() {
    PcScreen& s = pc_screen_before_start();
    for (int i = 0; prompt[i] != '\0'; ++i) s.text[0][i] = {static_cast<uint8_t>(prompt[i]), 0x07};
    for (TextCell& cell : s.text[23]) cell = {'.', 0x07};
    s.text[1][0].attribute = 0x9E;
    s.cursor_row = 1;
    s.cursor_column = 0;
    return program_entry(1)();
}

TEST(Memory, TheMessageIsWrittenOverTheScreenAsFoundAndTheKeyIsLeft) {
    FixtureDir dir;
    write_set(expected_set(1));
    SimConfig config;
    config.heap_bytes = 1000;
    config.script = {sim_key(3000, 'k', 0x25)};
    SimRecord record = sim_run(anim1_after_a_prompt, config);
    const std::string message = expected_memory_message;

    EXPECT_EQ(record.status, 8);
    const PcScreen& end = *record.final_screen;
    EXPECT_EQ(end.mode, 3);
    EXPECT_EQ(sim_text_row(end, 1), prompt);
    ASSERT_EQ(message.size(), 66u);
    EXPECT_EQ(sim_text_row(end, 24), message + std::string(14, '.'));
    EXPECT_EQ(end.text[23][0].attribute, 0x1E);  // the attribute under the cursor, blink cleared
    EXPECT_EQ(end.text[23][message.size()].attribute, 0x07);
    EXPECT_EQ(end.cursor_column, message.size());
    EXPECT_EQ(end.cursor_row, 23);
    EXPECT_EQ(record.ended_at_us, 3000000u);
    EXPECT_EQ(record.keys_left, (std::vector<uint16_t>{0x2500 | 'k'}));
}

// --- files ----------------------------------------------------------------

struct FileCase {
    const char* name;
    int program;
    const char* file;
    FileFault fault;
    int status;  // 0: the show runs
};

TEST(Files, EachFaultStopsAtItsPlaceInTheLoadOrderWithItsReport) {
    const FileCase cases[] = {
        {"missing layer", 1, "rrball3.img", FileFault::Missing, 2},
        {"missing backdrop", 3, "BCYLS.img", FileFault::Missing, 2},
        {"one byte short", 2, "MTOR10.img", FileFault::Short, 100},
        {"empty", 4, "TORR175.img", FileFault::Empty, 100},
        {"a directory", 1, "RBALL4.img", FileFault::Directory, 5},
        {"one byte longer", 4, "TORR5.img", FileFault::Longer, 0},
        {"read-only", 1, "rballst.img", FileFault::ReadOnly, 0},
        {"name in upper case", 1, "rballst.img", FileFault::UpperCase, 0},
        {"layer name in upper case", 2, "MTOR170.img", FileFault::UpperCase, 0},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run(c.program);
        spoil_file(".", c.file, c.fault);
        run.play({escape(10), sim_key(1000, ' ', 0x39)});
        EXPECT_EQ(run.record.status, c.status);

        std::vector<std::string> order = load_order(expected_set(c.program));
        std::vector<std::string> opened = files_opened(run.record);
        if (c.status == 0) {
            EXPECT_EQ(opened, order);
            EXPECT_EQ(run.record.output, "");
            continue;
        }
        auto stop = std::find(order.begin(), order.end(), c.file);
        EXPECT_EQ(opened, std::vector<std::string>(order.begin(), stop + 1));
        char report[64];
        std::snprintf(report, sizeof report, "Runtime error %03d at 1000:%s.\r\n", c.status,
                      c.fault == FileFault::Short || c.fault == FileFault::Empty ? "0020" : "0010");
        EXPECT_EQ(run.record.output, report);
        EXPECT_EQ(count_events(run.record, SimEventKind::ModeSet), 0u);  // never in graphics
        EXPECT_EQ(count_events(run.record, SimEventKind::BlockReleased), 0u);
    }
}

TEST(Files, AnExactCaseMatchWinsOverANameThatDiffersInCase) {
    ProgramRun run(3);
    // BCYL0.IMG holds the pictures of frame 1; the exact BCYL0.img must win.
    write_bytes("BCYL0.IMG", layer_picture(expected_set(3), 1, 0));
    run.play({escape(10)});
    std::vector<Shown> shown = frames_shown(run);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].frame, 0);
}

// --- Ctrl-Break -----------------------------------------------------------

TEST(Break, DuringTheShowEndsAt255WithoutTheClosingSequence) {
    ProgramRun run(1);
    run.play({sim_ctrl_break(50)});
    const SimRecord& r = run.record;
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.ended_at_us, 60000u);  // after the frame in progress and its pause
    EXPECT_EQ(count_events(r, SimEventKind::ToneOn), 0u);
    EXPECT_EQ(count_events(r, SimEventKind::BlockReleased), 0u);
    EXPECT_EQ(r.final_screen->mode, graphics_mode);
    EXPECT_TRUE(r.keys_left.empty());
    EXPECT_EQ(r.output, "");
    // The caret and C went to the console's cursor at the top left, drawn
    // as the BIOS teletype draws in mode 13h: 8 x 8 glyphs in colour 15 on
    // 0, over the frame last shown; nothing went to the unseen text memory.
    ASSERT_GE(r.presents.size(), 2u);
    const std::vector<uint8_t>& frame = r.presents[r.presents.size() - 2].pixels;
    ASSERT_EQ(frame, expected_screen(expected_set(1), 2));  // frames 0, 1, 2 of 20 ms
    const uint8_t* pixels = r.final_screen->frame_buffer;
    int wrong = 0;
    for (int y = 0; y < screen_height; ++y)
        for (int x = 0; x < screen_width; ++x) {
            int at = y * screen_width + x;
            uint8_t expected = frame[at];
            if (y < 8 && x < 16) {
                uint8_t character = x < 8 ? '^' : 'C';
                uint8_t row = bios_font_8x8[character][y];
                expected = (row & (0x80 >> (x % 8))) != 0 ? 15 : 0;
            }
            if (pixels[at] != expected) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(sim_text_row(*r.final_screen, 1), "");
}

TEST(Break, DuringTheBeepStillWritesTheMessageThenEndsAt255) {
    ProgramRun run(3);
    run.play({escape(10), sim_ctrl_break(200), sim_key(200, 'z', 0x2C)});
    const SimRecord& r = run.record;
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.ended_at_us, 520000u);
    // The caret and C go below the message on row 25, and their line end
    // scrolls the screen up one row.
    EXPECT_EQ(sim_text_row(*r.final_screen, 23), "Graphic animation from Quillavex....");
    EXPECT_EQ(sim_text_row(*r.final_screen, 24), "^C");
    EXPECT_TRUE(r.keys_left.empty());
    EXPECT_EQ(count_events(r, SimEventKind::BlockReleased), 0u);
}

TEST(Break, DuringTheWaitEndsItClearsAndEndsAt255AfterTheRelease) {
    ProgramRun run(4);
    run.play({escape(10), sim_ctrl_break(3000)});
    const SimRecord& r = run.record;
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.ended_at_us, 3000000u);
    EXPECT_EQ(count_events(r, SimEventKind::BlockReleased), expected_set(4).frame_count);
    EXPECT_EQ(sim_text_row(*r.final_screen, 1), "^C");
    EXPECT_EQ(sim_text_row(*r.final_screen, 24), "");
}

TEST(Break, DuringTheMemoryMessageWaitEndsAt255) {
    ProgramRun run(2, 1000);
    run.play({sim_ctrl_break(100)});
    EXPECT_EQ(run.record.status, 255);
    EXPECT_EQ(run.record.ended_at_us, 100000u);
}

}  // namespace
