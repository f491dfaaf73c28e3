// program.cpp -- the window programs' main.
#include "platform/pc/kit/program.h"

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "platform/pc/kit/command_line.h"
#include "platform/pc/kit/diagnosis.h"
#include "platform/pc/kit/notice.h"
#include "platform/pc/kit/options.h"
#include "platform/pc/kit/settings.h"
#include "platform/pc/kit/test_settings.h"
#ifdef _WIN32
#include "platform/pc/kit/wide_files.h"
#include "platform/pc/kit/windows_paths.h"
#endif

#ifndef ANIM_VERSION
#define ANIM_VERSION "unknown"
#endif
// Where installing puts the sample sets, from the folder of the programs.
#ifndef ANIM_SAMPLES_FROM_BIN
#define ANIM_SAMPLES_FROM_BIN "../share/anim/samples"
#endif

namespace {

constexpr int status_usage = 2;

// The folder the program started in, where relative folders of the command
// line begin.
std::string absolute(const std::string& start, const std::string& path) {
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

struct Kept {
    const char* name;
    std::string path;  // "" for none kept
    KeptSettings loaded;
};
Kept g_kept;

void keep_settings(const WindowEnd& end) {
    KeptSettings now{true, end.window_width, end.window_height, true, end.scale, true, end.muted, true, end.fullscreen};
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
    g_window_host.ended = keep_settings;
}

}  // namespace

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
        printf("%s %s\n", name, ANIM_VERSION);
        return 0;
    }

    if (options.window.terminal != TerminalForm::None && terminal == nullptr)
        return refuse_command_line(name, "this build plays in a window only: no '--terminal'");

    static std::string capture_dir;
    capture_dir = absolute(start_folder(), options.capture_dir);
    if (int error = options.dir.empty() ? 0 : enter_folder(options.dir); error != 0) {
        fprintf(stderr, "%s: cannot play the pictures of %s: %s\n", name, options.dir.c_str(), strerror(error));
        return status_usage;
    }

    options.window.title = name;
    options.window.notice_us = test_setting_us("ANIM_TEST_NOTICE_MS", notice_shown_us);
    options.window.pointer_rest_us = test_setting_us("ANIM_TEST_POINTER_REST_MS", pointer_rest_us);
    options.window.key_hint_us = test_setting_us("ANIM_TEST_KEY_HINT_MS", key_hint_us);
    options.window.capture_dir = capture_dir.c_str();
    options.window.keys = keys_notice;
    // A show in the terminal has no window to keep.
    if (options.window.terminal == TerminalForm::None) take_kept_settings(name, options, &options.window);
    window_start_host(options.window, options.window.terminal != TerminalForm::None ? terminal : &backend);
    static std::string folder;
    folder = options.dir.empty() ? "." : options.dir;
    static std::string samples;
    samples = installed_samples(name, ANIM_SAMPLES_FROM_BIN);
    watch_for_fatal_stop(name, folder.c_str(), samples.c_str());
    return entry();
}
