// chooser_program.cpp -- anim's main: its command line, the four shows
// and their folders, and the shows played one after the other in one
// window, with the chooser between them.
#include <errno.h>
#include <limits.h>
#include <setjmp.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/pc/kit/chooser.h"
#include "platform/pc/kit/command_line.h"
#include "platform/pc/kit/drop.h"
#include "platform/pc/kit/diagnosis.h"
#include "platform/pc/kit/options.h"
#include "platform/pc/kit/program.h"
#include "platform/pc/kit/window_host.h"
#ifdef _WIN32
#include "platform/pc/kit/wide_files.h"
#endif
#include "platform/pc/pc.h"
#include "sets/sets.h"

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
           "output.  Files dropped on the window play in it: a folder of a show's\n"
           "pictures, or an animated GIF or a folder of PNG frames made a set as\n"
           "pictool import makes it.\n";
}

// The chooser's screen, which the window shows between the shows.
PcScreen g_chooser_screen;

// Waits at the chooser until input or a click comes.
void wait_at_chooser(WindowHost* host) {
    const WindowBackend& backend = *host->backend;
    for (;;) {
        window_gather(host, backend);
        if (input_queue_waiting(host->queue) || host->clicked || host->show_switch) return;
        uint64_t at = backend.now_us();
        if (window_draw_if_due(host, at)) at = backend.now_us();
        WaitStep step{at, host_forever, window_wake_all(*host, backend, at, host_forever), true, host->open};
        backend.sleep(step);
    }
}

void show_chooser(WindowHost* host, const ChooserPreview* previews, const char* const* names, int highlighted) {
    draw_chooser(&g_chooser_screen, previews, names, highlighted);
    window_present(host, g_chooser_screen);
    // The PC's screen may have had this version too.
    host->pacing.pending = true;
}

// The show picked at the chooser; -1 when the window was closed there,
// -2 for Ctrl+Break, -3 for a show that a drop asked for.
int choose(WindowHost* host, ChooserShow* shows, int* highlighted) {
    ChooserPreview* previews = new ChooserPreview[chooser_show_count];
    const char* names[chooser_show_count];
    for (int i = 0; i < chooser_show_count; ++i) {
        load_preview(shows[i].folder.c_str(), *shows[i].set, &previews[i]);
        names[i] = shows[i].name;
    }
    window_set_name(host, nullptr);
    show_chooser(host, previews, names, *highlighted);
    host->choosing = true;
    host->clicked = false;
    int picked = -1;
    while (picked == -1) {
        wait_at_chooser(host);
        if (host->show_switch) {
            picked = -4;
            break;
        }
        if (host->clicked) {
            host->clicked = false;
            picked = chooser_show_at(host->clicked_x, host->clicked_y);
            continue;
        }
        HostInput input;
        while (picked == -1 && input_queue_pop(&host->queue, &input)) {
            if (input.kind == HostInputKind::Close) picked = -2;
            else if (input.kind == HostInputKind::CtrlBreak) picked = -3;
            else {
                int before = *highlighted;
                picked = chooser_key(highlighted, input.character, input.scan);
                if (*highlighted != before) show_chooser(host, previews, names, *highlighted);
            }
        }
    }
    host->choosing = false;
    delete[] previews;
    if (picked >= 0) *highlighted = picked;
    return picked >= 0 ? picked : picked + 1;
}

// A show asked for by a drop on the window, to play next.
struct Dropped {
    std::vector<std::string> paths;  // of the drop under way
    int program;
    std::string folder;
};
Dropped g_dropped;
ChooserShow* g_shows;
int g_highlighted;

void take_dropped_path(WindowHost*, const char* path) {
    g_dropped.paths.push_back(path);
}

void say(WindowHost* host, const std::string& text) {
    notice_say(&host->notices, text.c_str(), host->backend->now_us());
    window_draw_now(host);
}

// The most of a refusal's reason that a notice shows after its first line.
constexpr size_t notice_reason_bytes = most_notice_bytes / 2;

// The import's report over the picture until a key: its first line, which
// names the folder in the user's cache, in other words; as many lines as
// a notice holds.
void show_report(WindowHost* host, const std::string& first, const std::string& report) {
    static std::string shown;
    shown = first;
    size_t at = report.find('\n');
    while (at != std::string::npos && at + 1 < report.size()) {
        size_t end = report.find('\n', at + 1);
        std::string line = report.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
        if (shown.size() + 1 + line.size() > static_cast<size_t>(most_notice_bytes)) break;
        shown += "\n" + line;
        at = end;
    }
    window_show_text(host, shown.c_str());
    window_draw_now(host);
}

// What a drop asks for: another show, a set imported and played, or a
// notice that says why not.  The words go to standard error too.
void drop_done(WindowHost* host) {
    std::vector<std::string> paths;
    paths.swap(g_dropped.paths);
    const AnimationSet* sets[chooser_show_count];
    int current = g_highlighted;
    for (int i = 0; i < chooser_show_count; ++i) {
        sets[i] = g_shows[i].set;
        if (strcmp(window_name(*host), g_shows[i].name) == 0) current = i;
    }
    DropPlan plan = plan_drop(paths, current, sets);
    const char* program = window_name(*host);
    if (plan.kind == DropKind::Refused) {
        fprintf(stderr, "%s: %s\n", program, plan.more.c_str());
        say(host, plan.why);
        return;
    }
    std::string folder = plan.source;
    if (plan.kind == DropKind::Import) {
        std::string source = plan.source.substr(plan.source.rfind('/') + 1);
        say(host, "Importing " + source + " ...");
        std::string report;
        bool made = import_dropped(g_shows[plan.program].name, *g_shows[plan.program].set, plan.source, &folder,
                                   &report);
        if (!made) {
            // Why, over the picture until a key, and in full on standard error.
            fprintf(stderr, "%s: no set could be made of %s: %s\n", program, plan.source.c_str(), report.c_str());
            // Paths from where the drop came from, as the first line names it.
            std::string why = report, where = plan.source.substr(0, plan.source.rfind('/') + 1);
            for (size_t at; !where.empty() && (at = why.find(where)) != std::string::npos;) why.erase(at, where.size());
            if (why.size() > notice_reason_bytes) why = why.substr(0, notice_reason_bytes - 3) + "...";
            // In place of "Importing", and the reason over it until a key.
            notice_say(&host->notices, ("No set of " + source).c_str(), host->backend->now_us());
            show_report(host, "No set of " + source + ":", "\n" + why);
            return;
        }
        fprintf(stderr, "%s", report.c_str());
        // The report in place of "Importing", which goes with it.
        notice_say(&host->notices, "", host->backend->now_us());
        show_report(host, source + " imported for " + g_shows[plan.program].name, report);
    }
    g_dropped.program = plan.program;
    g_dropped.folder = folder;
    host->show_switch = true;
}

// Plays one show on a freshly started PC, in folder (named so in the word
// on a fatal stop); its exit status, or false in *over when a drop asked
// for another show in its place.
uint8_t play(WindowHost* host, const ChooserShow& show, const std::string& folder, const std::string& named,
             const char* samples, bool* over) {
    *over = true;
#ifdef _WIN32
    // Windows limits a current folder to 260 characters: the pictures'
    // own folder stands in for it (wide_files.h).
    int failure = wide_enter_folder(folder.c_str());
#else
    int failure = chdir(folder.c_str()) == 0 ? 0 : errno;
#endif
    if (failure != 0) {
        fprintf(stderr, "%s: cannot play the pictures of %s: %s\n", show.name, folder.c_str(), strerror(failure));
        return 2;
    }
    pc_power_on(conventional_heap_bytes);
    window_set_name(host, show.name);
    watch_for_fatal_stop(show.name, named.c_str(), samples);
    jmp_buf end;
    int how = setjmp(end);
    if (how == 0) {
        host->show_end = &end;
        show.entry();
        window_show_over(host, 0);
    }
    host->show_end = nullptr;
    window_tone(host, 0);
    *over = how != 2;
    return host->show_status;
}

// Plays show first in folder, and in its place whatever drops on the
// window ask for; the status of the last show, which statuses tells on
// standard output after each show that ended.
uint8_t play_shows(WindowHost* host, int first, std::string folder, std::string named,
                   const char* const samples_of[chooser_show_count], bool statuses) {
    for (int program = first;;) {
        bool over;
        host->show_switch = false;
        uint8_t status = play(host, g_shows[program], folder, named, samples_of[program], &over);
        if (over && statuses) {
            printf("%s: exit status %u\n", g_shows[program].name, static_cast<unsigned>(status));
            fflush(stdout);
        }
        if (over) return status;
        program = g_dropped.program;
        folder = named = g_dropped.folder;
        host->queue = InputQueue{};
    }
}

ChooserShow g_all_shows[chooser_show_count] = {{"anim1", &anim1_set, anim1_entry, ""},
                                               {"anim2", &anim2_set, anim2_entry, ""},
                                               {"anim3", &anim3_set, anim3_entry, ""},
                                               {"anim4", &anim4_set, anim4_entry, ""}};

void take_drops(WindowHost* host, ChooserShow* shows) {
    g_shows = shows;
    host->drop_path = take_dropped_path;
    host->drop_done = drop_done;
}

}  // namespace

int run_chooser(ChooserShow shows[chooser_show_count], int first, const char* samples_of[chooser_show_count]) {
    WindowHost* host = &g_window_host;
    take_drops(host, shows);
    g_highlighted = first >= 0 ? first : 0;
    for (int picked = first;; picked = -1) {
        if (picked < 0) picked = choose(host, shows, &g_highlighted);
        if (picked == -1) return 0;
        if (picked == -2) return 255;
        std::string folder = picked == -3 ? g_dropped.folder : shows[picked].folder;
        if (picked == -3) picked = g_dropped.program;
        host->queue = InputQueue{};
        uint8_t status = play_shows(host, picked, folder, folder, samples_of, true);
        // A window closed during a show ends anim with it; keys typed
        // after the show's end are not the chooser's.
        if (host->queue.closes > 0) return status;
        host->queue = InputQueue{};
    }
}

int run_program_shows(int (*entry)(), const char* named, const char* samples) {
    WindowHost* host = &g_window_host;
    take_drops(host, g_all_shows);
    const char* samples_of[chooser_show_count] = {"", "", "", ""};
    int first = 0;
    for (int i = 0; i < chooser_show_count; ++i)
        if (g_all_shows[i].entry == entry) first = i;
    samples_of[first] = samples;
    g_highlighted = first;
    return play_shows(host, first, ".", named, samples_of, false);
}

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
        printf("%s %s\n", name, program_version);
        return 0;
    }
    if (options.window.terminal != TerminalForm::None)
        return refuse_command_line(name, "the choice of shows plays in a window only: no '--terminal'");
    ChooserShow* shows = g_all_shows;
    int first = -1;
    if (operands.size() > 1) return refuse_command_line(name, "unexpected argument '" + operands[1] + "'");
    for (int i = 0; i < chooser_show_count && !operands.empty(); ++i)
        if (operands[0] == shows[i].name || operands[0] == std::string(1, static_cast<char>('1' + i))) first = i;
    if (!operands.empty() && first < 0)
        return refuse_command_line(name, "no show '" + operands[0] + "': anim1, anim2, anim3 or anim4");

#ifdef _WIN32
    std::string start = wide_folder();
#else
    char start_here[PATH_MAX];
    if (getcwd(start_here, sizeof start_here) == nullptr) snprintf(start_here, sizeof start_here, ".");
    std::string start = start_here;
#endif
    static std::string capture_dir;
    capture_dir = absolute_path(start, options.capture_dir);
    static std::string installed[chooser_show_count];
    const char* samples_of[chooser_show_count];
    for (int i = 0; i < chooser_show_count; ++i) {
        ChooserShow& show = shows[i];
        // Installed, the samples are in the share folder; in the build
        // tree, beside the programs.
        installed[i] = installed_samples(show.name, samples_from_bin);
        samples_of[i] = installed[i].c_str();
        std::string samples = !installed[i].empty() ? installed[i] : installed_samples(show.name, "samples");
        show.folder = options.dir.empty() ? samples : absolute_path(absolute_path(start, options.dir), show.name);
        if (show.folder.empty()) show.folder = absolute_path(start, show.name);
    }
    start_program_window(&options, name, capture_dir, &backend);
    // The host's clock and signals, for the chooser before any show's
    // start.
    host_start();
    return run_chooser(shows, first, samples_of);
}
