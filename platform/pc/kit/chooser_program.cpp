// chooser_program.cpp -- anim's main: its command line, the four shows
// and their folders, and the chooser in one window.
#include <limits.h>
#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/pc/kit/chooser.h"
#include "platform/pc/kit/command_line.h"
#include "platform/pc/kit/diagnosis.h"
#include "platform/pc/kit/options.h"
#include "platform/pc/kit/program.h"
#include "sets/sets.h"

#ifndef ANIM_VERSION
#define ANIM_VERSION "unknown"
#endif
#ifndef ANIM_SAMPLES_FROM_BIN
#define ANIM_SAMPLES_FROM_BIN "../share/anim/samples"
#endif

namespace {

std::string chooser_usage() {
    return "Usage: anim [OPTION]... [SHOW]\n"
           "Opens a window with the four shows anim1 to anim4 to choose from: the arrow\n"
           "keys and Enter, a digit 1 to 4 or a click plays one in the window, and when it\n"
           "ends (Esc and a key, or Ctrl+Break) the choice is back.  Closing the window\n"
           "ends anim.  SHOW (anim1 ... anim4, or 1 ... 4) plays at once.\n"
           "\n"
           "  --dir=DIR           the shows' pictures are in DIR/anim1 ... DIR/anim4\n"
           "                        (default: the installed samples)\n"
           "  --fullscreen, --window=WxH, --scale=MODE, --mute, --capture-dir=DIR\n"
           "                      as for the shows themselves (anim1 --help)\n"
           "  --help              show this help and end\n"
           "  --version           show the version and end\n"
           "\n"
           "Each show's report and, after it, its exit status are written on standard\n"
           "output.\n";
}

}  // namespace

int run_chooser_program(int argc, char** argv, const WindowBackend& backend) {
    constexpr const char* name = "anim";
    WindowOptions options;
    std::string error;
    std::vector<std::string> operands;
    if (!parse_window_options(argc, argv, &options, &error, &operands)) return refuse_command_line(name, error);
    if (options.help) {
        fputs(chooser_usage().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        printf("%s %s\n", name, ANIM_VERSION);
        return 0;
    }
    if (options.window.terminal != TerminalForm::None)
        return refuse_command_line(name, "the choice of shows plays in a window only: no '--terminal'");
    static ChooserShow shows[chooser_show_count] = {{"anim1", &anim1_set, anim1_entry, ""},
                                                    {"anim2", &anim2_set, anim2_entry, ""},
                                                    {"anim3", &anim3_set, anim3_entry, ""},
                                                    {"anim4", &anim4_set, anim4_entry, ""}};
    int first = -1;
    if (operands.size() > 1) return refuse_command_line(name, "unexpected argument '" + operands[1] + "'");
    for (int i = 0; i < chooser_show_count && !operands.empty(); ++i)
        if (operands[0] == shows[i].name || operands[0] == std::string(1, static_cast<char>('1' + i))) first = i;
    if (!operands.empty() && first < 0)
        return refuse_command_line(name, "no show '" + operands[0] + "': anim1, anim2, anim3 or anim4");

    char start[PATH_MAX];
    if (getcwd(start, sizeof start) == nullptr) snprintf(start, sizeof start, ".");
    static std::string capture_dir;
    capture_dir = absolute_path(start, options.capture_dir);
    static std::string installed[chooser_show_count];
    const char* samples_of[chooser_show_count];
    for (int i = 0; i < chooser_show_count; ++i) {
        ChooserShow& show = shows[i];
        // Installed, the samples are in the share folder; in the build
        // tree, beside the programs.
        installed[i] = installed_samples(show.name, ANIM_SAMPLES_FROM_BIN);
        samples_of[i] = installed[i].c_str();
        std::string samples = !installed[i].empty() ? installed[i] : installed_samples(show.name, "samples");
        show.folder = options.dir.empty() ? samples : absolute_path(absolute_path(start, options.dir), show.name);
        if (show.folder.empty()) show.folder = absolute_path(start, show.name);
    }
    start_program_window(&options, name, capture_dir, &backend);
    return run_chooser(shows, first, samples_of);
}
