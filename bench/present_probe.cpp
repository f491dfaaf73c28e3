// present_probe.cpp -- the benchmark's view from inside a program: one of
// the real programs in its window, with a recorder on every present, or the
// window backend's pieces on their own.  window_bench runs it and reads the
// one line it prints; every figure is in microseconds unless named a share.
//
//   present_probe play N W H PAUSE SECONDS SERVER_PID
//       program N from the current folder, its window opened at W x H and
//       its pause brought to PAUSE ms with the arrow keys; once settled,
//       SECONDS of presents are recorded: the program's CPU and the display
//       server's (SERVER_PID, 0 for none) per wall-clock time, the present
//       from the start of drawing to the window having it and the drawing
//       alone, the pixels sent, and the period between two presents less
//       the pause; then memcpy of as many bytes as each present sent, in
//       the same loop
//   present_probe first N
//       program N from the current folder until its second frame: the clock
//       when the first and when the second reached the window
//   present_probe bare
//       as "first", for a window of the same host with no pictures to load:
//       each frame one row of the screen and a 20 ms pause; what opening
//       the window costs a program, the floor of "first"
//   present_probe scale W H
//       the scaling of a whole mode 13h screen into a W x H window, and
//       memcpy of the window's bytes, each in a hot loop
//   present_probe wait SECONDS
//       the CPU share while the text screen waits for a key
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/pc/pc.h"
#include "platform/pc/kit/picture.h"
#include "platform/pc/kit/program.h"
#include "platform/pc/kit/scaler.h"
#include "platform/pc/kit/window_host.h"
#include "platform/pc/sdl/window.h"
#include "platform/platform.h"
#include "sets/sets.h"
#include "tests/support/entries.h"

namespace {

uint64_t cpu_us() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<uint64_t>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000 +
           static_cast<uint64_t>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// CPU time of every thread of a process in microseconds, from the
// scheduler's own nanosecond count (the tick counts of /proc/PID/stat are
// far too coarse for a server that works a few per cent).
uint64_t process_cpu_us(pid_t pid) {
    if (pid <= 0) return 0;
    std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* directory = opendir(tasks.c_str());
    if (directory == nullptr) return 0;
    uint64_t total = 0;
    while (const dirent* entry = readdir(directory)) {
        if (entry->d_name[0] == '.') continue;
        FILE* f = fopen((tasks + "/" + entry->d_name + "/schedstat").c_str(), "r");
        if (f == nullptr) continue;
        unsigned long long ns = 0;
        if (fscanf(f, "%llu", &ns) == 1) total += ns / 1000;
        fclose(f);
    }
    closedir(directory);
    return total;
}

struct Spread {
    double p50, p99, max;
};

Spread spread(std::vector<double> v) {
    if (v.empty()) return {0, 0, 0};
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return {v[n / 2], v[std::min(n - 1, n * 99 / 100)], v[n - 1]};
}

SDL_Event key_down(SDL_Keycode sym) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = sym;
    return event;
}

// --- play ---------------------------------------------------------------------

struct Play {
    int program, width, height, pause;
    double seconds;
    pid_t server;

    enum { Starting, Resizing, Settling, Measuring, Copying } phase;
    uint64_t settled_at, started_at;
    uint64_t cpu0, server0;
    std::vector<double> presents, draws, pixels, periods, copies;
    uint64_t last_begin;
    std::vector<uint8_t> copy_from, copy_to;
    std::string figures;
};
Play play;

void play_presented(const HostSdlPresent& p) {
    if (p.mode != graphics_mode) return;
    switch (play.phase) {
        case Play::Starting: {
            SDL_Window* window = host_sdl_window();
            SDL_SetWindowPosition(window, 0, 0);
            SDL_SetWindowSize(window, play.width, play.height);
            // The arrow keys bring the pause from the set's first one to the
            // one measured, one key per frame.
            int first = program_sets[play.program - 1]->first_pause_ms;
            for (int ms = first; ms > play.pause; ms -= 5) host_sdl_handle_event(key_down(SDLK_DOWN));
            for (int ms = first; ms < play.pause; ms += 5) host_sdl_handle_event(key_down(SDLK_UP));
            play.phase = Play::Resizing;
            return;
        }
        case Play::Resizing:
            if (p.window_w != play.width || p.window_h != play.height) return;
            play.phase = Play::Settling;
            play.settled_at = p.end_us + 600000;
            return;
        case Play::Settling:
            if (p.end_us < play.settled_at) return;
            play.phase = Play::Measuring;
            play.cpu0 = cpu_us();
            play.server0 = process_cpu_us(play.server);
            play.started_at = host_now_us();
            play.last_begin = p.begin_us;
            return;
        case Play::Measuring:
        case Play::Copying: break;
    }
    if (play.phase == Play::Copying) {
        // memcpy of as many bytes as the present sent, in the same loop with
        // the same pauses, so that it finds the caches as the present does.
        size_t bytes = static_cast<size_t>(p.pixels) * 4;
        if (play.copy_from.size() < bytes) {
            play.copy_from.assign(bytes, 1);
            play.copy_to.assign(bytes, 2);
        }
        timespec a, b;
        clock_gettime(CLOCK_MONOTONIC, &a);
        memcpy(play.copy_to.data(), play.copy_from.data(), bytes);
        asm volatile("" : : "r"(play.copy_to.data()) : "memory");
        clock_gettime(CLOCK_MONOTONIC, &b);
        play.copies.push_back((b.tv_sec - a.tv_sec) * 1e6 + (b.tv_nsec - a.tv_nsec) / 1e3);
        if (play.copies.size() < 50) return;
        printf("%s memcpy_loop_p50=%.1f\n", play.figures.c_str(), spread(play.copies).p50);
        fflush(stdout);
        _exit(0);
    }
    play.presents.push_back(static_cast<double>(p.end_us - p.begin_us));
    play.draws.push_back(static_cast<double>(p.drawn_us - p.begin_us));
    play.pixels.push_back(static_cast<double>(p.pixels));
    play.periods.push_back(static_cast<double>(p.begin_us - play.last_begin) - play.pause * 1000.0);
    play.last_begin = p.begin_us;
    uint64_t now = host_now_us();
    if (static_cast<double>(now - play.started_at) < play.seconds * 1e6) return;

    double wall = static_cast<double>(now - play.started_at);
    double program = static_cast<double>(cpu_us() - play.cpu0) / wall;
    double server = play.server > 0 ? static_cast<double>(process_cpu_us(play.server) - play.server0) / wall : -1;
    Spread present = spread(play.presents), draw = spread(play.draws), pixels = spread(play.pixels),
           period = spread(play.periods);
    char text[512];
    snprintf(text, sizeof text,
             "cpu_program=%.5f cpu_server=%.5f present_p50=%.1f present_p99=%.1f present_max=%.1f "
             "draw_p50=%.1f draw_p99=%.1f pixels_p50=%.0f pixels_max=%.0f period_p50=%.1f period_p99=%.1f "
             "period_max=%.1f frames=%zu",
             program, server, present.p50, present.p99, present.max, draw.p50, draw.p99, pixels.p50, pixels.max,
             period.p50, period.p99, period.max, play.presents.size());
    play.figures = text;
    play.phase = Play::Copying;
}

// --- first ----------------------------------------------------------------------

uint64_t first_end;
uint32_t first_version;

// The second frame is the first picture after the first one that differs
// from it: a repaint of the first frame (the window shown, exposed) is none.
void first_presented(const HostSdlPresent& p) {
    if (p.mode != graphics_mode) return;
    if (first_end == 0) {
        first_end = p.end_us;
        first_version = p.version;
        return;
    }
    if (p.version == first_version) return;
    printf("first_end=%llu second_end=%llu\n", static_cast<unsigned long long>(first_end),
           static_cast<unsigned long long>(p.end_us));
    fflush(stdout);
    _exit(0);
}

int bare_window() {
    window_start_host(WindowSettings{}, &sdl_window_backend);
    host_sdl_presented = first_presented;
    start_platform();
    set_video_mode(graphics_mode);
    uint8_t row[graphics_width];
    for (uint8_t value = 1;; ++value) {
        memset(row, value, sizeof row);
        write_frame_buffer(0, row, sizeof row);
        pause_ms(20);
    }
}

// --- scale ----------------------------------------------------------------------

// Keeps the compiler from dropping stores it cannot see used.
void clobber(const void* p) {
    asm volatile("" : : "r"(p) : "memory");
}

template <typename Step>
double median_us(int repeats, Step step) {
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        timespec a, b;
        clock_gettime(CLOCK_MONOTONIC, &a);
        step();
        clock_gettime(CLOCK_MONOTONIC, &b);
        times.push_back((b.tv_sec - a.tv_sec) * 1e6 + (b.tv_nsec - a.tv_nsec) / 1e3);
    }
    return spread(times).p50;
}

int scale(int width, int height) {
    static PcScreen screen;
    screen.mode = graphics_mode;
    for (int i = 0; i < frame_buffer_bytes; ++i) screen.frame_buffer[i] = static_cast<uint8_t>(i * 7 + i / 320);
    for (int i = 0; i < dac_bytes; ++i) screen.dac[i] = static_cast<uint8_t>(i * 13 % 64);
    static AxisMap columns, rows;
    ViewLayout view = fit_view(width, height, graphics_width, graphics_height);
    map_axis(view.w, graphics_width, view.sharp_w, &columns);
    map_axis(view.h, graphics_height, view.sharp_h, &rows);
    std::vector<uint32_t> window(static_cast<size_t>(width) * height), copy(window.size());
    std::vector<uint32_t> cache(row_cache_pixels(view.w));
    int repeats = std::max(20, 40000000 / (width * height));
    uint32_t table[256];
    double scaled = median_us(repeats, [&] {
        build_colour_table(screen.dac, table);
        scale_window(graphics_picture(screen, table), view, columns, rows, window.data(), width, height, width,
                     cache.data());
        clobber(window.data());
    });
    double copied = median_us(repeats, [&] {
        memcpy(copy.data(), window.data(), window.size() * sizeof(uint32_t));
        clobber(copy.data());
    });
    printf("scale_p50=%.1f memcpy_p50=%.1f\n", scaled, copied);
    return 0;
}

// --- wait -----------------------------------------------------------------------

int wait(double seconds) {
    window_start_host(WindowSettings{}, &sdl_window_backend);
    start_platform();
    set_video_mode(text_mode);
    set_text_cursor(1, 24);
    write_line("Waiting for a key....");
    // Another thread measures once the window is up and settled, and ends
    // the program with the figure; no key comes.
    std::thread measurer([seconds] {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        uint64_t cpu0 = cpu_us(), wall0 = host_now_us();
        std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int64_t>(seconds * 1e6)));
        double share = static_cast<double>(cpu_us() - cpu0) / static_cast<double>(host_now_us() - wall0);
        printf("cpu_program=%.5f\n", share);
        fflush(stdout);
        _exit(0);
    });
    measurer.detach();
    while (!key_waiting()) {
    }
    return 0;
}

int usage() {
    fprintf(stderr,
            "usage: present_probe play N W H PAUSE SECONDS SERVER_PID | first N | bare | scale W H | wait SECONDS\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "play" && argc == 8) {
        play.program = atoi(argv[2]);
        play.width = atoi(argv[3]);
        play.height = atoi(argv[4]);
        play.pause = atoi(argv[5]);
        play.seconds = atof(argv[6]);
        play.server = static_cast<pid_t>(atoi(argv[7]));
        if (play.program < 1 || play.program > 4) return usage();
        // The window opens at the size measured: a Wayland compositor keeps
        // a window at the size it gave it, whatever the program asks later.
        WindowSettings settings;
        settings.window_width = play.width;
        settings.window_height = play.height;
        window_start_host(settings, &sdl_window_backend);
        host_sdl_presented = play_presented;
        return program_entry(play.program)();
    }
    if (mode == "first" && argc == 3) {
        int program = atoi(argv[2]);
        if (program < 1 || program > 4) return usage();
        window_start_host(WindowSettings{}, &sdl_window_backend);
        host_sdl_presented = first_presented;
        return program_entry(program)();
    }
    if (mode == "bare" && argc == 2) return bare_window();
    if (mode == "scale" && argc == 4) return scale(atoi(argv[2]), atoi(argv[3]));
    if (mode == "wait" && argc == 3) return wait(atof(argv[2]));
    return usage();
}
