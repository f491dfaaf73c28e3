// host_kit_test.cpp -- the pieces every host shares, without a host: the
// queue of presses, the pacing of presents with the blink phase, and which
// notice is up when.
#include <gtest/gtest.h>

#include <string>

#include "platform/pc/kit/input_queue.h"
#include "platform/pc/kit/notice.h"
#include "platform/pc/kit/pacing.h"

namespace {

TEST(InputQueue, HandsOutPressesOldestFirstAcrossItsEndAndDropsWhatDoesNotFit) {
    InputQueue queue{};
    HostInput taken;
    // Round the ring more than once, so that it wraps.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < input_capacity; ++i)
            ASSERT_TRUE(input_queue_push(&queue, {false, static_cast<uint8_t>(i), static_cast<uint8_t>(round)}));
        EXPECT_FALSE(input_queue_push(&queue, {true, 0, 0})) << "a full queue drops the press";
        for (int i = 0; i < input_capacity - 10; ++i) {
            ASSERT_TRUE(input_queue_pop(&queue, &taken));
            EXPECT_EQ(taken.character, i);
            EXPECT_EQ(taken.scan, round);
        }
        for (int i = input_capacity - 10; i < input_capacity; ++i) ASSERT_TRUE(input_queue_pop(&queue, &taken));
        EXPECT_EQ(taken.character, input_capacity - 1);
        EXPECT_FALSE(taken.ctrl_break);
        EXPECT_FALSE(input_queue_pop(&queue, &taken));
        // Start the next round half-way round the ring.
        for (int i = 0; i < input_capacity / 2 + round; ++i) {
            input_queue_push(&queue, {});
            input_queue_pop(&queue, &taken);
        }
    }
}

TEST(PresentPacing, DrawsChangesAtWaitsAtAMonitorsPaceAndTheTextScreenAtEachBlink) {
    static PcScreen screen{};
    screen.mode = graphics_mode;
    PresentPacing pacing{};
    const uint64_t start = 10 * cursor_phase_us;  // a turn of the blink phase

    EXPECT_FALSE(draw_due(pacing, start)) << "nothing presented, nothing to draw";
    pace_present(&pacing, screen);
    EXPECT_TRUE(draw_due(pacing, start)) << "the first present is drawn";
    paced_drawn(&pacing, cursor_phase(start), start);
    pace_present(&pacing, screen);
    EXPECT_FALSE(draw_due(pacing, start + 1)) << "the same screen again is not";
    EXPECT_FALSE(draw_due(pacing, start + cursor_phase_us)) << "graphics does not blink";
    EXPECT_EQ(paced_wake(pacing, start, start + 3 * cursor_phase_us), start + 3 * cursor_phase_us);

    ++screen.version;
    pace_present(&pacing, screen);
    EXPECT_TRUE(draw_due(pacing, start + 1));
    EXPECT_FALSE(busy_draw_due(pacing, start + least_present_interval_us - 1)) << "frames without pauses wait";
    EXPECT_TRUE(busy_draw_due(pacing, start + least_present_interval_us));
    paced_drawn(&pacing, cursor_phase(start + least_present_interval_us), start + least_present_interval_us);

    screen.mode = text_mode;
    ++screen.version;
    pace_present(&pacing, screen);
    uint64_t at = start + 2 * least_present_interval_us;
    paced_drawn(&pacing, cursor_phase(at), at);
    EXPECT_FALSE(draw_due(pacing, start + cursor_phase_us - 1)) << "the same blink phase";
    EXPECT_TRUE(draw_due(pacing, start + cursor_phase_us)) << "the cursor's phase has turned";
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

    // A new word replaces the one up, with its own two seconds.
    notice_say(&notices, "Sound on", t1 + notice_shown_us / 2);
    EXPECT_STREQ(notice_text(notices, t1 + notice_shown_us), "Sound on");
    // Too long a word is cut.
    notice_say(&notices, std::string(200, 'x').c_str(), t1);
    EXPECT_EQ(std::string(notice_text(notices, t1)).size(), static_cast<size_t>(most_notice_characters));
}

TEST(Notices, TheLineLiesInsideTheViewNearItsCornerInGlyphsThatGrowWithIt) {
    struct Case {
        ViewLayout view;
        int dot;  // window pixels a font dot
    };
    const Case cases[] = {{{0, 0, 640, 480, 640, 400}, 1},
                          {{0, 0, 320, 240, 320, 200}, 1},
                          {{160, 0, 1600, 1200, 1600, 1200}, 2},
                          {{0, 60, 1000, 600, 960, 600}, 1},
                          {{240, 0, 2880, 2160, 2880, 2400}, 4}};
    const char* text = "Saved anim1_0001.png";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "view " << c.view.w << "x" << c.view.h << " at " << c.view.x << ","
                                        << c.view.y);
        Rect r = notice_rect(text, c.view);
        EXPECT_GE(r.x, c.view.x);
        EXPECT_GE(r.y, c.view.y);
        EXPECT_LE(r.x + r.w, c.view.x + c.view.w);
        EXPECT_LE(r.y + r.h, c.view.y + c.view.h);
        EXPECT_LT(r.x - c.view.x, c.view.w / 8) << "near the left edge";
        EXPECT_LT(r.y - c.view.y, c.view.h / 8) << "near the top";
        EXPECT_GT(r.w, 20 * 8 * c.dot) << "the whole line, in glyphs of " << c.dot << " pixels a dot";
        EXPECT_LT(r.w, 20 * 8 * (c.dot + 1));
    }
    EXPECT_EQ(notice_rect("", cases[0].view).w, 0);
    // At the least window, a line too long for it keeps to the view.
    Rect cut = notice_rect(std::string(most_notice_characters, 'x').c_str(), cases[1].view);
    EXPECT_GT(cut.w, 0);
    EXPECT_LE(cut.x + cut.w, 320);
}

}  // namespace
