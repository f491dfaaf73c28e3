// options.cpp -- the window programs' command line: what each option
// means and which values it takes, over the shared reader.
#include "platform/pc/kit/options.h"

#include <cstdlib>
#include <vector>

#include "platform/pc/kit/command_line.h"

namespace {

// The ids tie each row of window_options to its case in take_option; a new option needs both, and
// a line in window_usage.
enum OptionId { Help, Version, Fullscreen, Window, Scale, Mute, CaptureDir, Dir, Terminal, NoSettings };

// The first flag is true for options that must have a value. Terminal has it false, yet
// take_option still looks at its value, which may be empty.
constexpr LongOption window_options[] = {
    {"help", false, Help, 'h'},        {"version", false, Version},   {"fullscreen", false, Fullscreen},
    {"window", true, Window},          {"scale", true, Scale},        {"mute", false, Mute},
    {"capture-dir", true, CaptureDir}, {"dir", true, Dir},
    {"terminal", false, Terminal, '\0', true}, {"no-settings", false, NoSettings},
};

// A decimal number of at most five digits, no sign.
bool parse_side(const std::string& text, int low, int* value) {
    // The length limit keeps atoi well inside an int (99999 at most), and the digit test refuses
    // signs, spaces and trailing text that atoi would let pass.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    *value = std::atoi(text.c_str());
    // The number is stored before this range check, so *value may have changed even when the
    // result is false.
    return *value >= low && *value <= largest_window_side;
}

}  // namespace

// Splits at the first x and checks each side against its own minimum. "800x600" gives 800 and 600;
// "800x600x2" fails because "600x2" is not all digits. "800x100" fails too, but by then both
// outputs have been written, so callers must not use them after false.
bool parse_window_size(const std::string& text, int* width, int* height) {
    size_t x = text.find_first_of("xX");
    // The npos test has to come first: without an x, x + 1 would wrap round to 0 and the whole
    // text would be read as the height.
    return x != std::string::npos && parse_side(text.substr(0, x), least_window_width, width) &&
           parse_side(text.substr(x + 1), least_window_height, height);
}

// Names must match exactly, in small letters; on any other text *scale keeps its old value.
bool parse_scale(const std::string& text, ScaleMode* scale) {
    if (text == "sharp") *scale = ScaleMode::Sharp;
    else if (text == "integer") *scale = ScaleMode::Integer;
    else if (text == "nearest") *scale = ScaleMode::Nearest;
    else return false;
    return true;
}

namespace {

// Stores one option in *options, or returns false with the reason in *error. A repeated option
// simply overwrites the earlier value, so the last one counts.
bool take_option(int id, const std::string& value, WindowOptions* options, std::string* error) {
    switch (id) {
        case NoSettings: options->no_settings = true; return true;
        case Help: options->help = true; return true;
        case Version: options->version = true; return true;
        case Fullscreen: options->window.fullscreen = true; return true;
        case Mute: options->window.muted = true; return true;
        case Window:
            if (parse_window_size(value, &options->window.window_width, &options->window.window_height)) return true;
            *error = "invalid window size '" + value + "': give WIDTHxHEIGHT, at least " +
                     std::to_string(least_window_width) + "x" + std::to_string(least_window_height) +
                     ", at most " + std::to_string(largest_window_side) + " a side";
            return false;
        case Scale:
            if (parse_scale(value, &options->window.scale)) return true;
            *error = "invalid scaling '" + value + "': give sharp, integer or nearest";
            return false;
        case Terminal:
            // No form named means the best one. Without the option at all the field stays
            // TerminalForm::None, which means a window.
            if (value.empty()) options->window.terminal = TerminalForm::Best;
            else if (value == "symbols") options->window.terminal = TerminalForm::Symbols;
            else if (value == "sixel") options->window.terminal = TerminalForm::Sixel;
            else if (value == "kitty") options->window.terminal = TerminalForm::Kitty;
            else {
                *error = "invalid picture form '" + value + "': give symbols, sixel or kitty";
                return false;
            }
            return true;
        case CaptureDir:
        case Dir:
            // An empty folder is refused because an empty string in WindowOptions already stands
            // for the default folder.
            if (value.empty()) {
                *error = std::string("option '--") + (id == Dir ? "dir" : "capture-dir") + "' needs a folder";
                return false;
            }
            (id == Dir ? options->dir : options->capture_dir) = value;
            return true;
    }
    // Each OptionId returns from its own case, so only an id outside the enum gets here, and
    // *error is left as it was.
    return false;
}

}  // namespace

// Starts from fresh defaults, so nothing set in *options beforehand survives. Whether wanted is
// given decides both how operands are ordered and whether they are accepted. After false, *options
// may hold the options read before the failure.
bool parse_window_options(int argc, const char* const* argv, WindowOptions* options, std::string* error,
                          std::vector<std::string>* wanted) {
    *options = WindowOptions{};
    std::vector<std::string> operands;
    // The programs take no operands: the first one is refused, and nothing
    // after it is read.
    auto take = [options](int id, const std::string& value, std::string* why) {
        // Records which options were named, so that kept settings can give way to them even when
        // the value equals the default. "--window=640x480 --mute" gives 1 | 4 = 5; options without
        // a bit add 0.
        options->given |= id == Window ? GivenWindow : id == Scale ? GivenScale : id == Mute ? GivenMute
                          : id == Fullscreen ? GivenFullscreen : 0;
        return take_option(id, value, options, why);
    };
    // Reading starts at index 1, past the program's name. With wanted the operands may stand among
    // the options; without it, reading stops at the first.
    if (!parse_command_line(argc, argv, 1, window_options,
                            wanted != nullptr ? OperandOrder::Permute : OperandOrder::StopAtFirst, take, &operands,
                            error))
        return false;
    // Filled only once the whole line has been read without error; on failure the caller's list is
    // untouched.
    if (wanted != nullptr) *wanted = operands;
    if (operands.empty() || wanted != nullptr) return true;
    *error = "unexpected argument '" + operands.front() + "'";
    return false;
}

// Puts the program's name into the usage line, the description, the screenshot names and the
// pictool hint. The options and the default size 640x480 are plain text here, so a change to
// window_options or default_window_width must be repeated by hand.
std::string window_usage(const char* program) {
    // As a std::string the name can be joined to the literals with +, which two plain char
    // pointers would not allow; program must not be null.
    std::string p = program;
    return "Usage: " + p + " [OPTION]...\n"
           "Plays " + p + "'s animation from its pictures (*.img) in the current folder.\n"
           "\n"
           "  --dir=DIR           play the pictures of DIR, as if started there\n"
           "  --fullscreen        start in full screen\n"
           "  --window=WxH        the window's size at start (default 640x480)\n"
           "  --scale=MODE        sharp (the default): 4:3, enlarged by whole pixels,\n"
           "                        then smoothed to fit; integer: whole factors only,\n"
           "                        with bars; nearest: 4:3, no smoothing\n"
           "  --mute              start without sound\n"
           "  --terminal[=FORM]   play in this terminal instead of a window, the picture\n"
           "                        as FORM: symbols (coloured block characters),\n"
           "                        sixel or kitty; the best the terminal shows when\n"
           "                        not given\n"
           "  --capture-dir=DIR   where Ctrl+F5 saves its screenshots (default: the\n"
           "                        folder the program was started in)\n"
           "  --no-settings       start as if no show had run before, and keep\n"
           "                        nothing for the next (the window's size, scaling,\n"
           "                        sound and full screen are kept otherwise)\n"
           "  --help              show this help and end\n"
           "  --version           show the version and end\n"
           "\n"
           "In the show: Up/Down (Ctrl+E/Ctrl+X) slower and faster, Left/Right\n"
           "(Ctrl+S/Ctrl+D) the colour of the main object, Esc ends the show.\n"
           "Window keys: Alt+Enter full screen, Ctrl+F5 screenshot (" + p + "_0001.png ...),\n"
           "Alt+Pause or Alt+P pause, Ctrl+F8 or Alt+M sound off and on,\n"
           "Ctrl+Break end at once, F1 all of these over the picture.\n"
           "\n"
           "If the pictures cannot be loaded, 'pictool check " + p + " DIR' tells what\n"
           "is wrong with each file.\n";
}
