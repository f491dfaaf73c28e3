// pacing.cpp -- presents marked, drawn at waits, and the blink phase.
#include "platform/pc/kit/pacing.h"

namespace {

// Decides when a changed or blinking screen is drawn. pace_present marks it, draw_due or
// busy_draw_due says when, and paced_drawn records the drawing.
bool text_shown(const PresentPacing& pacing) {
    return pacing.screen != nullptr && pacing.screen->mode != graphics_mode;
}

}  // namespace

bool cursor_phase(uint64_t at_us) {
    return (at_us / cursor_phase_us) % 2 == 0;
}

void pace_present(PresentPacing* pacing, const PcScreen& screen) {
    // Only the pointer is kept, so the screen must outlive the pacing's use of it.
    pacing->screen = &screen;
    if (!pacing->drawn_once || screen.version != pacing->shown_version) pacing->pending = true;
}

bool draw_due(const PresentPacing& pacing, uint64_t at_us) {
    if (pacing.screen == nullptr) return false;
    return pacing.pending || (pacing.drawn_once && text_shown(pacing) && cursor_phase(at_us) != pacing.shown_phase);
}

bool busy_draw_due(const PresentPacing& pacing, uint64_t at_us) {
    // At 8333 microseconds or more since the last draw; at_us must not lie before it, as the
    // difference is unsigned.
    return pacing.pending && at_us - pacing.last_draw_us >= least_present_interval_us;
}

void paced_drawn(PresentPacing* pacing, bool phase, uint64_t at_us) {
    pacing->pending = false;
    pacing->drawn_once = true;
    // Needs an earlier pace_present, which sets screen.
    pacing->shown_version = pacing->screen->version;
    pacing->shown_phase = phase;
    pacing->last_draw_us = at_us;
}

uint64_t paced_wake(const PresentPacing& pacing, uint64_t at_us, uint64_t wake_us) {
    if (!text_shown(pacing)) return wake_us;
    // Strictly later than at_us: 600000 gives 750000, and 250000 gives 500000.
    uint64_t blink = (at_us / cursor_phase_us + 1) * cursor_phase_us;
    return blink < wake_us ? blink : wake_us;
}
