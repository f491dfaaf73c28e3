// gamepad.cpp -- a pad's states as key presses: edges of the buttons and of
// the stick past its dead zone, and the repeat of a direction held.
#include "platform/pc/kit/gamepad.h"

namespace {

int magnitude(int value) { return value < 0 ? -value : value; }

// The stick's direction, from the one it had before.
uint16_t stick_direction(const PadState& now, uint16_t before) {
    int x = now.stick_x, y = now.stick_y;
    switch (before) {
        case PadLeft: if (x <= -pad_stick_let_go) return before; break;
        case PadRight: if (x >= pad_stick_let_go) return before; break;
        case PadUp: if (y <= -pad_stick_let_go) return before; break;
        case PadDown: if (y >= pad_stick_let_go) return before; break;
        default: break;
    }
    int across = magnitude(x), along = magnitude(y);
    if (across < pad_stick_push && along < pad_stick_push) return 0;
    if (across >= along) return x < 0 ? PadLeft : PadRight;
    return y < 0 ? PadUp : PadDown;
}

struct ButtonKey {
    uint16_t button;
    PcKey key;
};
constexpr ButtonKey button_keys[] = {
    {PadUp, PcKey::Up},       {PadDown, PcKey::Down},  {PadLeft, PcKey::Left},  {PadRight, PcKey::Right},
    {PadA, PcKey::Enter},     {PadB, PcKey::Escape},   {PadX, PcKey::Enter},    {PadY, PcKey::Enter},
    {PadBack, PcKey::Escape}, {PadStart, PcKey::Enter}, {PadOther, PcKey::Enter},
};

PcKey key_of(uint16_t button) {
    for (const ButtonKey& b : button_keys)
        if (b.button == button) return b.key;
    return PcKey::None;
}

}  // namespace

int pad_presses(PadTrack* track, const PadState& now, uint64_t at_us, bool text_screen,
                PadPress presses[pad_most_presses]) {
    track->stick = stick_direction(now, track->stick);
    uint16_t held = static_cast<uint16_t>(now.buttons | track->stick);
    uint16_t pushed = held & ~track->held;
    track->held = held;
    int count = 0;
    for (const ButtonKey& b : button_keys) {
        if ((pushed & b.button) == 0) continue;
        BiosKey key = translate_key(b.key, 0);
        if (b.button == PadStart && !text_screen) key = {KeyAction::TogglePause, 0, 0};
        presses[count++] = {key, false};
        if ((b.button & pad_directions) != 0) {
            track->repeating = b.button;
            track->repeat_at_us = at_us + pad_repeat_delay_us;
        }
    }
    if ((held & track->repeating) == 0) track->repeating = 0;
    // The repeat of a direction held: at most one for each look, so that a
    // host that looks late sends no burst.
    if (track->repeating != 0 && (pushed & track->repeating) == 0 && at_us >= track->repeat_at_us) {
        presses[count++] = {translate_key(key_of(track->repeating), 0), true};
        track->repeat_at_us = at_us + pad_repeat_interval_us;
    }
    return count;
}
