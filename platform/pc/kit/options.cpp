// options.cpp -- the window programs' command line.
#include "platform/pc/kit/options.h"

#include <string.h>

#include <cstdlib>

namespace {

enum class Option { Help, Version, Fullscreen, Window, Scale, Mute, CaptureDir, Dir };

struct OptionName {
    const char* name;
    Option option;
    bool takes_value;
};

constexpr OptionName option_names[] = {
    {"help", Option::Help, false},         {"version", Option::Version, false},
    {"fullscreen", Option::Fullscreen, false}, {"window", Option::Window, true},
    {"scale", Option::Scale, true},        {"mute", Option::Mute, false},
    {"capture-dir", Option::CaptureDir, true}, {"dir", Option::Dir, true},
};

// A decimal number of at most five digits, no sign.
bool parse_side(const std::string& text, int low, int* value) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    *value = std::atoi(text.c_str());
    return *value >= low && *value <= largest_window_side;
}

bool parse_size(const std::string& text, int* width, int* height) {
    size_t x = text.find_first_of("xX");
    return x != std::string::npos && parse_side(text.substr(0, x), least_window_width, width) &&
           parse_side(text.substr(x + 1), least_window_height, height);
}

// The option named by the text after "--": the exact name, else the only
// one it abbreviates.
const OptionName* find_option(const std::string& given, std::string* error) {
    const OptionName* found = nullptr;
    std::string candidates;
    for (const OptionName& option : option_names) {
        if (given == option.name) {
            error->clear();
            return &option;
        }
        if (strncmp(option.name, given.c_str(), given.size()) != 0) continue;
        candidates += std::string(" '--") + option.name + "'";
        if (found != nullptr) {
            *error = "option '--" + given + "' is ambiguous; possibilities:";
            continue;
        }
        found = &option;
    }
    if (!error->empty()) {
        *error += candidates;
        return nullptr;
    }
    if (found == nullptr) *error = "unrecognized option '--" + given + "'";
    return found;
}

bool take_value(Option option, const std::string& value, WindowOptions* options, std::string* error) {
    switch (option) {
        case Option::Window:
            if (parse_size(value, &options->window_width, &options->window_height)) return true;
            *error = "invalid window size '" + value + "': give WIDTHxHEIGHT, at least " +
                     std::to_string(least_window_width) + "x" + std::to_string(least_window_height) +
                     ", at most " + std::to_string(largest_window_side) + " a side";
            return false;
        case Option::Scale:
            if (value == "sharp") options->scale = ScaleMode::Sharp;
            else if (value == "integer") options->scale = ScaleMode::Integer;
            else if (value == "nearest") options->scale = ScaleMode::Nearest;
            else {
                *error = "invalid scaling '" + value + "': give sharp, integer or nearest";
                return false;
            }
            return true;
        case Option::CaptureDir:
        case Option::Dir:
            if (value.empty()) {
                *error = std::string("option '--") + (option == Option::Dir ? "dir" : "capture-dir") +
                         "' needs a folder";
                return false;
            }
            (option == Option::Dir ? options->dir : options->capture_dir) = value;
            return true;
        default: return true;
    }
}

}  // namespace

bool parse_window_options(int argc, const char* const* argv, WindowOptions* options, std::string* error) {
    *options = WindowOptions{};
    error->clear();
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        if (word == "--") {
            if (i + 1 < argc) *error = std::string("unexpected argument '") + argv[i + 1] + "'";
            return i + 1 == argc;
        }
        if (word == "-h") {
            options->help = true;
            continue;
        }
        if (word.size() < 2 || word[0] != '-') {
            *error = "unexpected argument '" + word + "'";
            return false;
        }
        if (word[1] != '-') {
            *error = std::string("invalid option -- '") + word[1] + "'";
            return false;
        }
        size_t equals = word.find('=');
        std::string name = word.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        const OptionName* option = find_option(name, error);
        if (option == nullptr) return false;
        std::string value;
        if (option->takes_value) {
            if (equals != std::string::npos) {
                value = word.substr(equals + 1);
            } else if (i + 1 < argc) {
                value = argv[++i];
            } else {
                *error = std::string("option '--") + option->name + "' requires an argument";
                return false;
            }
        } else if (equals != std::string::npos) {
            *error = std::string("option '--") + option->name + "' doesn't allow an argument";
            return false;
        }
        switch (option->option) {
            case Option::Help: options->help = true; break;
            case Option::Version: options->version = true; break;
            case Option::Fullscreen: options->fullscreen = true; break;
            case Option::Mute: options->mute = true; break;
            default:
                if (!take_value(option->option, value, options, error)) return false;
        }
    }
    return true;
}

std::string window_usage(const char* program) {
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
           "  --capture-dir=DIR   where Ctrl+F5 saves its screenshots (default: the\n"
           "                        folder the program was started in)\n"
           "  --help              show this help and end\n"
           "  --version           show the version and end\n"
           "\n"
           "In the show: Up/Down (Ctrl+E/Ctrl+X) slower and faster, Left/Right\n"
           "(Ctrl+S/Ctrl+D) the colour of the main object, Esc ends the show.\n"
           "Window keys: Alt+Enter full screen, Ctrl+F5 screenshot (" + p + "_0001.png ...),\n"
           "Alt+Pause or Alt+P pause, Ctrl+F8 or Alt+M sound off and on,\n"
           "Ctrl+Break end at once.\n"
           "\n"
           "If the pictures cannot be loaded, 'pictool check " + p + " DIR' tells what\n"
           "is wrong with each file.\n";
}
