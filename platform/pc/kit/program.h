// program.h -- the host side of a window program: its main reads the
// command line, sets up the window and the diagnostics, enters the folder
// of pictures, and hands over to the program's own entry point, which runs
// exactly as it would with no command line at all.  Every window host
// links it and implements host_configure_window.
#pragma once

#include "platform/pc/kit/options.h"

// The window host's: takes the settings, before the program starts.
// Without a call the window is the default one.
void host_configure_window(const WindowSettings& settings);

// Returns (only for --help, --version or a bad command line) the exit
// status; otherwise the program ends inside entry.
int run_window_program(const char* name, int (*entry)(), int argc, char** argv);
