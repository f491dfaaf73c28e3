// pacing.h -- when a host draws the emulated screen.  A present only marks
// a changed screen; the host draws it at the start of the following wait,
// so that drawing never lengthens a frame, and frames that come without a
// pause at a monitor's pace at most.  The text screen changes by itself
// when the cursor and the blinking characters change phase.
#pragma once

#include <stdint.h>

#include "platform/pc/host.h"

// Without pauses frames come far faster than a monitor shows them.
constexpr uint64_t least_present_interval_us = 1000000 / 120;
// The text cursor and blinking characters change phase this often.
constexpr uint64_t cursor_phase_us = 250000;

struct PresentPacing {
    const PcScreen* screen;  // the screen presented, nullptr before the first present
    bool pending;            // a changed screen waits to be drawn
    bool drawn_once;
    uint32_t shown_version;  // the screen's version last drawn
    bool shown_phase;        // and the blink phase it was drawn in
    uint64_t last_draw_us;
};

// The blink phase at a time: true while the cursor shows.
bool cursor_phase(uint64_t at_us);

// A present of screen: it is to be drawn if it changed since it last was.
void pace_present(PresentPacing* pacing, const PcScreen& screen);
// Whether a wait should draw now: a change waits, or the text screen's
// blink phase has turned since it was drawn.
bool draw_due(const PresentPacing& pacing, uint64_t at_us);
// Whether a look for input between frames should draw now: a change waits
// and the last picture has been up for a monitor's frame.
bool busy_draw_due(const PresentPacing& pacing, uint64_t at_us);
// The screen has been drawn, with the blink phase of at_us.
void paced_drawn(PresentPacing* pacing, bool phase, uint64_t at_us);
// wake_us, or the next turn of the blink phase when the text screen shows
// and that comes first.
uint64_t paced_wake(const PresentPacing& pacing, uint64_t at_us, uint64_t wake_us);
