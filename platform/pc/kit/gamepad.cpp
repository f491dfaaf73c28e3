// gamepad.cpp -- a pad's states as key presses: edges of the buttons and of
// the stick past its dead zone, and the repeat of a direction held.
#include "platform/pc/kit/gamepad.h"

namespace {

int magnitude(int value) { return value < 0 ? -value : value; }

// The stick's direction, from the one it had before: that one is kept
// while the stick stays past the let-go point its way.
uint16_t stick_direction(const PadState& now, uint16_t before) {
    int x = now.stick_x, y = now.stick_y;
    const int along[] = {-y, y, -x, x};  // up, down, left, right
    for (int i = 0; i < 4; ++i)
        if (before == 1 << i && along[i] >= pad_stick_let_go) return before;
    int across = magnitude(x), up_down = magnitude(y);
    if (across < pad_stick_push && up_down < pad_stick_push) return 0;
    if (across >= up_down) return x < 0 ? PadLeft : PadRight;
    return y < 0 ? PadUp : PadDown;
}

// Each button's key, the directions first.
constexpr PcKey button_keys[] = {PcKey::Up,    PcKey::Down,   PcKey::Left,  PcKey::Right,
                                 PcKey::Enter, PcKey::Escape, PcKey::Enter, PcKey::Enter,
                                 PcKey::Escape, PcKey::Enter, PcKey::Enter};
constexpr int button_count = sizeof button_keys / sizeof button_keys[0];
static_assert(PadOther == 1 << (button_count - 1), "a key for each of PadButton's bits, in their order");

}  // namespace

int pad_presses(PadTrack* track, const PadState& now, uint64_t at_us, bool text_screen,
                PadPress presses[pad_most_presses]) {
    track->stick = stick_direction(now, track->stick);
    uint16_t held = static_cast<uint16_t>(now.buttons | track->stick);
    uint16_t pushed = held & ~track->held;
    track->held = held;
    int count = 0;
    for (int i = 0; i < button_count; ++i) {
        uint16_t button = static_cast<uint16_t>(1 << i);
        if ((pushed & button) == 0) continue;
        BiosKey key = translate_key(button_keys[i], 0);
        if (button == PadStart && !text_screen) key = {KeyAction::TogglePause, 0, 0};
        presses[count++] = {key, false};
        if ((button & pad_directions) != 0) {
            track->repeating = button;
            track->repeat_at_us = at_us + pad_repeat_delay_us;
        }
    }
    if ((held & track->repeating) == 0) track->repeating = 0;
    // The repeat of a direction held: at most one for each look, so that a
    // host that looks late sends no burst.
    if (track->repeating != 0 && (pushed & track->repeating) == 0 && at_us >= track->repeat_at_us) {
        presses[count++] = {translate_key(button_keys[__builtin_ctz(track->repeating)], 0), true};
        track->repeat_at_us = at_us + pad_repeat_interval_us;
    }
    return count;
}
