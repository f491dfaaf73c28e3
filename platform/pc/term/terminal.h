// terminal.h -- the show in the terminal the program was started from, as
// one more backend of the window's rules (window_host.h): the terminal in
// raw mode on its alternate screen, the picture through libchafa and the
// text screen as text, the keys read from its bytes, the speaker on the
// sound device or the terminal's bell, and the terminal given back as it
// was on every end.
#pragma once

#include <stdint.h>

#include "platform/pc/kit/window_host.h"

extern const WindowBackend terminal_backend;

// What a present sent the terminal, for the tests and the benchmark: the
// bytes of each draw, and the draws so far.
struct TerminalStats {
    uint64_t draws;
    uint64_t bytes;
    uint64_t last_bytes;
};
const TerminalStats& terminal_stats();
