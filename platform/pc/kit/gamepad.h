// gamepad.h -- a gamepad as the PC's keyboard, written once for every host
// that reads one (SDL's game controllers, XInput, the page's Gamepad API):
// the d-pad and the left stick as the arrow keys, B and Back as Esc, Start
// as the window's pause, every other button as Enter; on the text screen
// every button is a key, Start too, so that any button ends a wait for a
// key.  A host only reads its pads' states; pad_presses turns the change
// from one state to the next into the key presses a keyboard would give.
#pragma once

#include <stdint.h>

#include "platform/pc/kit/keys.h"

// The buttons of a pad, as bits of PadState::buttons.
enum PadButton : uint16_t {
    PadUp = 1,
    PadDown = 2,
    PadLeft = 4,
    PadRight = 8,
    PadA = 16,
    PadB = 32,
    PadX = 64,
    PadY = 128,
    PadBack = 256,
    PadStart = 512,
    PadOther = 1024,  // shoulders, stick presses, the guide button: any of them
};
constexpr uint16_t pad_directions = PadUp | PadDown | PadLeft | PadRight;

// A pad as its host reads it: the buttons held, and the left stick from
// -32768 to 32767, right and down positive.
struct PadState {
    uint16_t buttons;
    int16_t stick_x, stick_y;
};

// The stick counts as pushed past half its way, and as let go again only
// back inside a quarter of it, so that a stick held near the edge of its
// dead zone does not flutter.  It gives one direction at a time, that of
// the axis pushed further.
constexpr int pad_stick_push = 16384;
constexpr int pad_stick_let_go = 8192;
// A direction held repeats as the PC's keyboard does by default: after half
// a second, ten times a second.  Buttons do not repeat.
constexpr uint64_t pad_repeat_delay_us = 500000;
constexpr uint64_t pad_repeat_interval_us = 100000;

// What pad_presses keeps of one pad between two states.
struct PadTrack {
    uint16_t held;         // buttons and directions held, the stick's among them
    uint16_t stick;        // the stick's direction (one of pad_directions, or 0)
    uint16_t repeating;    // the direction pushed last, while it is held
    uint64_t repeat_at_us;
};

struct PadPress {
    BiosKey key;
    bool repeat;  // the held direction's repeat, as a keyboard's
};
// At most one press per button and direction, and one repeat.
constexpr int pad_most_presses = 12;

// The presses of a pad that goes from what track holds to now, at at_us,
// on the text screen or not; how many are in presses.
int pad_presses(PadTrack* track, const PadState& now, uint64_t at_us, bool text_screen,
                PadPress presses[pad_most_presses]);
