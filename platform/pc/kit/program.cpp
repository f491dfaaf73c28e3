// program.cpp -- the window programs' main.
#include "platform/pc/kit/program.h"

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "platform/pc/kit/command_line.h"
#include "platform/pc/kit/diagnosis.h"
#include "platform/pc/kit/notice.h"
#include "platform/pc/kit/options.h"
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
    options.window.capture_dir = capture_dir.c_str();
    window_start_host(options.window, options.window.terminal != TerminalForm::None ? terminal : &backend);
    static std::string folder;
    folder = options.dir.empty() ? "." : options.dir;
    static std::string samples;
    samples = installed_samples(name, ANIM_SAMPLES_FROM_BIN);
    watch_for_fatal_stop(name, folder.c_str(), samples.c_str());
    return entry();
}
