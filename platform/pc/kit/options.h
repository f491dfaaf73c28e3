// options.h -- the command line of the window programs, in the usual GNU
// form that command_line.h reads: long options with "=VALUE" or the value
// as the next argument, unambiguous abbreviations, "--" before operands (of
// which there are none).  The engine takes nothing from the command line:
// these options only set up the window around it.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "platform/pc/kit/notice.h"
#include "platform/pc/kit/view.h"

// The window's size when nothing else is asked for, and the least it takes.
constexpr int default_window_width = 640;
constexpr int default_window_height = 480;
constexpr int least_window_width = 320;
constexpr int least_window_height = 240;
constexpr int largest_window_side = 16384;
// How long the pointer rests over a window before it goes.
constexpr uint64_t pointer_rest_us = 3000000;
// How long the closing message waits before a notice says what it waits for.
constexpr uint64_t key_hint_us = 3000000;

// How a show in a terminal draws its picture (term/): not there at all (a
// window), the best the terminal shows, or one form asked for.
enum class TerminalForm : uint8_t { None, Best, Symbols, Sixel, Kitty };

// How the window is set up, as the window host takes it
// (window_start, window_host.h).
struct WindowSettings {
    const char* title = nullptr;  // nullptr: the program's file name
    int window_width = default_window_width;
    int window_height = default_window_height;
    bool fullscreen = false;
    ScaleMode scale = ScaleMode::Sharp;
    bool muted = false;
    const char* capture_dir = ".";  // where a screenshot is written
    // How long a notice stays up and the pointer rests before it goes: the
    // window tests set other lengths (test_settings.h).
    uint64_t notice_us = notice_shown_us;
    uint64_t pointer_rest_us = ::pointer_rest_us;
    // How long a wait for a key on the text screen lasts before a notice
    // says that a key ends it.
    uint64_t key_hint_us = ::key_hint_us;
    // What F1 shows over the picture (keys_notice), nullptr for nothing: an
    // environment that shows the keys itself carries no text of them.
    const char* keys = nullptr;
    TerminalForm terminal = TerminalForm::None;
};

// The options of the command line that the kept settings give way to
// (settings.h), as bits of WindowOptions::given.
enum OptionGiven : uint8_t { GivenWindow = 1, GivenScale = 2, GivenMute = 4, GivenFullscreen = 8 };

struct WindowOptions {
    bool help = false;
    bool version = false;
    bool no_settings = false;  // start from the defaults, and keep nothing
    uint8_t given = 0;         // OptionGiven bits
    WindowSettings window;    // but for its title and capture folder
    std::string capture_dir;  // empty: the folder the program was started in
    std::string dir;          // empty: the current folder
};

// Reads argv[1] ... argv[argc - 1].  False with the reason, in the words of
// GNU getopt where it has them, when the command line is not one of ours.
// The operands go to operands where it is given (anim's show), else the
// first is refused.
bool parse_window_options(int argc, const char* const* argv, WindowOptions* options, std::string* error,
                          std::vector<std::string>* operands = nullptr);

// A window's size, WIDTHxHEIGHT within the sizes a window may have.
bool parse_window_size(const std::string& text, int* width, int* height);
// A scaling by its name: sharp, integer or nearest.
bool parse_scale(const std::string& text, ScaleMode* scale);

// What --help prints for the program of that name.
std::string window_usage(const char* program);
