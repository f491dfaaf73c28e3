// closing.cpp -- the end of the show: beep, text mode, the closing message
// on row 24, a wait for a key that is left in the buffer, a clear screen.
#include "player/player.h"
#include "platform/platform.h"

namespace {

constexpr uint16_t beep_hz = 1000;
constexpr uint16_t beep_ms = 500;

}  // namespace

void show_closing(const char* closing_message) {
    tone_on(beep_hz);
    pause_ms(beep_ms);
    tone_off();
    set_video_mode(text_mode);
    set_text_cursor(1, 24);
    write_line(closing_message);
    while (!key_waiting()) {
    }
    clear_text_screen();
}
