// host_kit_test.cpp -- the pieces every host shares, without a host: the
// queue of presses and the pacing of presents with the blink phase.
#include <gtest/gtest.h>

#include "platform/pc/kit/input_queue.h"
#include "platform/pc/kit/pacing.h"

namespace {

TEST(InputQueue, HandsOutPressesOldestFirstAcrossItsEndAndDropsWhatDoesNotFit) {
    InputQueue queue{};
    HostInput taken;
    // Round the ring more than once, so that it wraps.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < input_capacity; ++i)
            ASSERT_TRUE(input_queue_push(
                &queue, {HostInputKind::Key, static_cast<uint8_t>(i), static_cast<uint8_t>(round)}));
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

}  // namespace
