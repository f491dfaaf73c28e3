// program.h -- a window program's main: it reads the command line, starts
// the window over the environment's backend and the diagnostics, enters
// the folder of pictures, and hands over to the program's own entry point,
// which runs exactly as it would with no command line at all.
#pragma once

#include <string>

#include "platform/pc/kit/options.h"
#include "platform/pc/kit/window_host.h"

// backend is the window's; terminal, where the build has one, the show in
// the terminal that --terminal asks for.
// Returns (only for --help, --version or a bad command line) the exit
// status; otherwise the program ends inside entry.
int run_window_program(const char* name, int (*entry)(), int argc, char** argv, const WindowBackend& backend,
                       const WindowBackend* terminal = nullptr);

// anim's main: the chooser of the four shows (chooser.h) in one window
// over backend; the exit status, for the program to end with.
int run_chooser_program(int argc, char** argv, const WindowBackend& backend);

// A folder of the command line as an absolute path, relative ones from
// start, the folder the program started in.
std::string absolute_path(const std::string& start, const std::string& path);
// Starts g_window_host over backend with the options' window, named name,
// with the window tests' lengths of time and the screenshots' folder.
void start_program_window(WindowOptions* options, const char* name, const std::string& capture_dir,
                          const WindowBackend* backend);

// The project's version, and where installing puts the sample sets, from
// the folder of the programs.
extern const char* const program_version;
extern const char* const samples_from_bin;
