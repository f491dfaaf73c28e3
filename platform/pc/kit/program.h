// program.h -- a window program's main: it reads the command line, starts
// the window over the environment's backend and the diagnostics, enters
// the folder of pictures, and hands over to the program's own entry point,
// which runs exactly as it would with no command line at all.
#pragma once

#include "platform/pc/kit/window_host.h"

// backend is the window's; terminal, where the build has one, the show in
// the terminal that --terminal asks for.
// Returns (only for --help, --version or a bad command line) the exit
// status; otherwise the program ends inside entry.
int run_window_program(const char* name, int (*entry)(), int argc, char** argv, const WindowBackend& backend,
                       const WindowBackend* terminal = nullptr);
