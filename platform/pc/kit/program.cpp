// program.cpp -- the window programs' main.
#include "platform/pc/kit/program.h"

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "platform/pc/kit/chooser.h"
#include "platform/pc/kit/command_line.h"
#include "platform/pc/kit/diagnosis.h"
#include "platform/pc/kit/notice.h"
#include "platform/pc/kit/drop.h"
#include "platform/pc/kit/options.h"
#include "platform/pc/kit/settings.h"
#include "platform/pc/kit/test_settings.h"
#include "sets/sets.h"
#ifdef _WIN32
#include "platform/pc/kit/wide_files.h"
#include "platform/pc/kit/windows_paths.h"
#endif

#ifndef ANIM_VERSION
// Stands in when the build defines no version, so that --version still prints a line.
#define ANIM_VERSION "unknown"
#endif
// Where installing puts the sample sets, from the folder of the programs.
#ifndef ANIM_SAMPLES_FROM_BIN
#define ANIM_SAMPLES_FROM_BIN "../share/anim/samples"
#endif

const char* const program_version = ANIM_VERSION;
const char* const samples_from_bin = ANIM_SAMPLES_FROM_BIN;

namespace {

// Returned when the folder of pictures cannot be entered; --help and --version return 0.
constexpr int status_usage = 2;

// The set of the program of that name, if it is one of the four.
const AnimationSet* set_named(const char* name) {
    for (int n = 0; n < 4; ++n)
        if (strcmp(name, std::string("anim" + std::to_string(n + 1)).c_str()) == 0) return program_sets[n];
    return nullptr;
}

}  // namespace

// The folder the program started in, where relative folders of the command
// line begin.
std::string absolute_path(const std::string& start, const std::string& path) {
#ifdef _WIN32
    // A drive ("C:\shots", "C:shots"), the current drive's root or a
    // network folder, in Windows' own form.
    return windows_joined(start, path);
#else
    if (!path.empty() && path[0] == '/') return path;
    if (path.empty()) return start;
    return start == "/" ? "/" + path : start + "/" + path;
#endif
}

namespace {

// Makes dir the folder that the pictures' names are taken from: 0, or an
// errno.  Windows limits a current folder to 260 characters, so there the
// files' own folder stands in for it (wide_files.h).
int enter_folder(const std::string& dir) {
#ifdef _WIN32
    return wide_enter_folder(dir.c_str());
#else
    return chdir(dir.c_str()) == 0 ? 0 : errno;
#endif
}

std::string start_folder() {
#ifdef _WIN32
    return wide_folder();
#else
    char start[PATH_MAX];
    return getcwd(start, sizeof start) != nullptr ? start : ".";
#endif
}

// --- the settings kept from the last show: what the command line does not
// say is taken from them, and the window as it ends is kept for the next.
// An option is for its own start: what it set is kept only where the user
// changed it in the window afterwards.

struct Kept {
    const char* name;
    std::string path;  // "" for none kept
    KeptSettings loaded;
    unsigned given;            // the options' Given* bits
    WindowEnd started;         // the window as the options and the file began it
};
Kept g_kept;

void keep_settings(const WindowEnd& end) {
    KeptSettings now{true, end.window_width, end.window_height, true, end.scale, true, end.muted, true, end.fullscreen};
    const KeptSettings& old = g_kept.loaded;
    const WindowEnd& start = g_kept.started;
    if ((g_kept.given & GivenWindow) && end.window_width == start.window_width &&
        end.window_height == start.window_height) {
        now.has_window = old.has_window;
        now.window_width = old.window_width;
        now.window_height = old.window_height;
    }
    if ((g_kept.given & GivenScale) && end.scale == start.scale) {
        now.has_scale = old.has_scale;
        now.scale = old.scale;
    }
    if ((g_kept.given & GivenMute) && end.muted == start.muted) {
        now.has_sound = old.has_sound;
        now.muted = old.muted;
    }
    if ((g_kept.given & GivenFullscreen) && end.fullscreen == start.fullscreen) {
        now.has_fullscreen = old.has_fullscreen;
        now.fullscreen = old.fullscreen;
    }
    std::string why;
    if (!same_settings(now, g_kept.loaded) && !save_settings(g_kept.path, now, &why))
        fprintf(stderr, "%s: cannot keep the window's settings: %s\n", g_kept.name, why.c_str());
}

// --no-settings, or the tests' ANIM_TEST_NO_SETTINGS, starts from the
// defaults and leaves what is kept as it is.
void take_kept_settings(const char* name, const WindowOptions& options, WindowSettings* settings) {
    const char* none = getenv("ANIM_TEST_NO_SETTINGS");
    if (options.no_settings || (none != nullptr && none[0] != '\0')) return;
    g_kept.name = name;
    g_kept.path = settings_path();
    if (g_kept.path.empty()) return;
    std::string why;
    KeptSettings& kept = g_kept.loaded;
    if (!load_settings(g_kept.path, &kept, &why))
        fprintf(stderr, "%s: passing over the settings in %s: %s\n", name, g_kept.path.c_str(), why.c_str());
    if (kept.has_window && (options.given & GivenWindow) == 0) {
        settings->window_width = kept.window_width;
        settings->window_height = kept.window_height;
    }
    if (kept.has_scale && (options.given & GivenScale) == 0) settings->scale = kept.scale;
    if (kept.has_sound && (options.given & GivenMute) == 0) settings->muted = kept.muted;
    if (kept.has_fullscreen && (options.given & GivenFullscreen) == 0) settings->fullscreen = kept.fullscreen;
    g_kept.given = options.given;
    g_kept.started = WindowEnd{settings->window_width, settings->window_height, settings->fullscreen,
                               settings->muted, settings->scale};
    g_window_host.ended = keep_settings;
}

}  // namespace

void start_program_window(WindowOptions* options, const char* name, const std::string& capture_dir,
                          const WindowBackend* backend) {
    options->window.title = name;
    options->window.notice_us = test_setting_us("ANIM_TEST_NOTICE_MS", notice_shown_us);
    options->window.pointer_rest_us = test_setting_us("ANIM_TEST_POINTER_REST_MS", pointer_rest_us);
    options->window.key_hint_us = test_setting_us("ANIM_TEST_KEY_HINT_MS", key_hint_us);
    options->window.capture_dir = capture_dir.c_str();
    options->window.keys = keys_notice;
    // A show in the terminal has no window to keep.
    if (options->window.terminal == TerminalForm::None) take_kept_settings(name, *options, &options->window);
    window_start_host(options->window, backend);
}

int run_window_program(const char* name, int (*entry)(), int argc, char** argv, const WindowBackend& backend,
                       const WindowBackend* terminal) {
    WindowOptions options;
    std::string error;
    if (!parse_window_options(argc, argv, &options, &error)) return refuse_command_line(name, error);
    if (options.help) {
        fputs(window_usage(name).c_str(), stdout);
        return 0;
    }
    if (options.version) {
        printf("%s %s\n", name, program_version);
        return 0;
    }

    if (options.window.terminal != TerminalForm::None && terminal == nullptr)
        return refuse_command_line(name, "this build plays in a window only: no '--terminal'");

    static std::string capture_dir;
    capture_dir = absolute_path(start_folder(), options.capture_dir);
    if (int error = options.dir.empty() ? 0 : enter_folder(options.dir); error != 0) {
        fprintf(stderr, "%s: cannot play the pictures of %s: %s\n", name, options.dir.c_str(), strerror(error));
        return status_usage;
    }

    static std::string samples;
    samples = installed_samples(name, samples_from_bin);
    static std::string folder;
    folder = options.dir.empty() ? "." : options.dir;
    // An installed program started in a folder without a single picture of
    // its own plays its installed samples; one with some of them plays
    // those, and says what is missing.
    const AnimationSet* set = set_named(name);
    int needed = 0;
    if (options.dir.empty() && !samples.empty() && set != nullptr && pictures_held(".", *set, &needed) == 0 &&
        chdir(samples.c_str()) == 0) {
        fprintf(stderr, "%s: no pictures of %s here: playing the installed samples (--dir DIR plays others)\n", name,
                name);
        folder = samples;
    }

    start_program_window(&options, name, capture_dir,
                         options.window.terminal != TerminalForm::None ? terminal : &backend);
    host_exit(static_cast<uint8_t>(run_program_shows(entry, folder.c_str(), samples.c_str())));
}
