// window_bench.cpp -- the window backend's figures, measured side by side
// in one run on the real backend and window: the precision of the frame
// period, the CPU taken while playing and while waiting for a key, the cost
// of a present, blit_rect against memcpy, and the time from exec to the
// first frame.  Needs a display (bench/run starts Xvfb when there is none).
//
// usage: window_bench [FIRST_FRAME_PROBE]
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "platform/pc/host.h"
#include "platform/pc/sdl/picture.h"
#include "platform/pc/sdl/scaler.h"
#include "platform/pc/pc.h"
#include "platform/platform.h"
#include "player/palette.h"
#include "player/screen.h"
#include "tests/support/expected_sets.h"
#include "tests/support/fixture_dir.h"
#include "tests/support/picture_files.h"

namespace {

struct Spread {
    double p50, p99, max;
};

Spread spread(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return {v[n / 2], v[std::min(n - 1, n * 99 / 100)], v[n - 1]};
}

uint64_t cpu_us() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<uint64_t>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000 +
           static_cast<uint64_t>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// Keeps the compiler from dropping stores it cannot see used.
void clobber(const void* p = nullptr) {
    asm volatile("" : : "r"(p) : "memory");
}

uint8_t pictures[2][frame_buffer_bytes];

void load_palette() {
    Palette palette;
    clear_palette(&palette);
    build_palette(&palette, start_scheme);
    load_dac_block(0, palette_entries, palette.rgb);
}

// The show's loop with full-screen frames: draw, pause, look for a key.
// Returns the periods minus the pause in ms; cpu_share gets the CPU used
// per wall-clock time.
std::vector<double> play(uint16_t pause, int frames, double* cpu_share) {
    std::vector<double> errors;
    uint64_t cpu0 = cpu_us(), wall0 = host_now_us();
    uint64_t last = wall0;
    for (int f = 0; f < frames; ++f) {
        blit_rect(0, 0, 319, 199, pictures[f & 1]);
        pause_ms(pause);
        key_waiting();
        uint64_t now = host_now_us();
        if (f > 0) errors.push_back((static_cast<double>(now - last) - pause * 1000.0) / 1000.0);
        last = now;
    }
    *cpu_share = static_cast<double>(cpu_us() - cpu0) / static_cast<double>(host_now_us() - wall0);
    return errors;
}

template <typename Step>
Spread time_us(int repeats, Step step) {
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        uint64_t t0 = host_now_us();
        step(i);
        times.push_back(static_cast<double>(host_now_us() - t0));
    }
    return spread(times);
}

// Nanosecond timings of a fast step, by batches.
template <typename Step>
double median_ns(int batch, Step step) {
    std::vector<double> per;
    for (int round = 0; round < 50; ++round) {
        timespec a, b;
        clock_gettime(CLOCK_MONOTONIC, &a);
        for (int i = 0; i < batch; ++i) step(i);
        clock_gettime(CLOCK_MONOTONIC, &b);
        per.push_back(((b.tv_sec - a.tv_sec) * 1e9 + (b.tv_nsec - a.tv_nsec)) / batch);
    }
    return spread(per).p50;
}

// Exec to first frame, in ms, over several runs of the probe.
std::vector<double> first_frames(const std::string& probe, int runs) {
    std::vector<double> times;
    // anim1's pictures in a fresh folder, removed at the end.
    FixtureDir dir(false);
    write_set(expected_set(1), dir.path);
    for (int run = 0; run < runs; ++run) {
        int out[2];
        if (pipe(out) != 0) break;
        uint64_t start = host_now_us();
        pid_t child = fork();
        if (child == 0) {
            dup2(out[1], 1);
            close(out[0]);
            if (chdir(dir.path.c_str()) != 0) _exit(127);
            execl(probe.c_str(), probe.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        char text[32] = {};
        ssize_t got = read(out[0], text, sizeof text - 1);
        close(out[0]);
        int status = 0;
        waitpid(child, &status, 0);
        if (got <= 0) {
            fprintf(stderr, "window_bench: the probe %s showed no frame\n", probe.c_str());
            break;
        }
        times.push_back(static_cast<double>(strtoull(text, nullptr, 10) - start) / 1000.0);
    }
    return times;
}

void row(const char* what, const char* figure, const char* goal) {
    printf("%-46s %-30s %s\n", what, figure, goal);
}

void spread_row(const char* what, Spread s, const char* unit, const char* goal) {
    char figure[96];
    snprintf(figure, sizeof figure, "%.3f / %.3f / %.3f %s", s.p50, s.p99, s.max, unit);
    row(what, figure, goal);
}

}  // namespace

int main(int argc, char** argv) {
    std::string probe = argc > 1 ? argv[1] : "";
    if (probe.empty()) {
        char self[4096] = {};
        ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        std::string path(self, n > 0 ? static_cast<size_t>(n) : 0);
        probe = path.substr(0, path.rfind('/') + 1) + "first_frame_probe";
    }

    start_platform();
    for (int i = 0; i < frame_buffer_bytes; ++i) {
        pictures[0][i] = static_cast<uint8_t>(i * 7 + i / 320);
        pictures[1][i] = static_cast<uint8_t>(i * 3 + i / 160);
    }
    enter_graphics();
    load_palette();

    printf("%-46s %-30s %s\n", "measure", "p50 / p99 / max", "goal");
    double cpu_0 = 0, cpu_20 = 0, cpu_40 = 0;
    Spread e0 = spread(play(0, 5000, &cpu_0));
    Spread e20 = spread(play(20, 250, &cpu_20));
    Spread e40 = spread(play(40, 125, &cpu_40));
    spread_row("frame period - pause, pause 0 ms", e0, "ms", "p50 <= 0.1, p99 <= 0.5");
    spread_row("frame period - pause, pause 20 ms", e20, "ms", "p50 <= 0.1, p99 <= 0.5");
    spread_row("frame period - pause, pause 40 ms", e40, "ms", "p50 <= 0.1, p99 <= 0.5");
    char figure[96];
    snprintf(figure, sizeof figure, "%.2f %% of a core", cpu_20 * 100);
    row("CPU while playing, pause 20 ms", figure, "<= 3 %");
    snprintf(figure, sizeof figure, "%.2f %% of a core", cpu_40 * 100);
    row("CPU while playing, pause 40 ms", figure, "");

    // One present: the DAC lookup alone, then the whole way to the window.
    static uint32_t out[graphics_width * graphics_height];
    const PcScreen& screen = pc_screen();
    spread_row("DAC lookup of 64,000 pixels", time_us(500, [&](int) {
                   render_graphics(screen, out, graphics_width);
                   clobber();
               }), "us", "");
    static AxisMap columns, rows;
    static uint32_t window[640 * 480], cache[2 * 640];
    ViewLayout view = fit_view(640, 480, graphics_width, graphics_height);
    map_axis(view.w, graphics_width, view.sharp_w, &columns);
    map_axis(view.h, graphics_height, view.sharp_h, &rows);
    spread_row("scaling to a 640 x 480 window", time_us(500, [&](int) {
                   scale_view(out, graphics_width, view, columns, rows, window, 640, 0, 480, 640, cache);
                   clobber();
               }), "us", "");
    spread_row("DAC lookup and scaling in one pass", time_us(500, [&](int) {
                   scale_graphics(screen, view, columns, rows, window, 640, 0, 480, 640, cache);
                   clobber();
               }), "us", "");
    spread_row("present (lookup, upload, scale, swap)", time_us(500, [&](int i) {
                   write_frame_buffer(0, pictures[i & 1], 1);
                   host_present(screen);
                   host_wait(host_now_us(), false);
               }), "us", "<= 300 us");

    static uint8_t target[frame_buffer_bytes];
    double blit = median_ns(200, [&](int i) {
        blit_rect(0, 0, 319, 199, pictures[i & 1]);
        clobber();
    });
    double copy = median_ns(200, [&](int i) {
        memcpy(target, pictures[i & 1], frame_buffer_bytes);
        clobber(target);
    });
    snprintf(figure, sizeof figure, "%.2f us vs %.2f us: x%.2f", blit / 1000, copy / 1000, blit / copy);
    row("blit_rect full screen vs memcpy 64,000 bytes", figure, "");

    std::vector<double> starts = first_frames(probe, 10);
    if (!starts.empty()) spread_row("exec to first frame (10 runs)", spread(starts), "ms", "<= 150 ms");

    // Waiting for a key on the text screen, as the closing message does;
    // a Ctrl-C from another thread after three seconds is the key.
    set_video_mode(text_mode);
    set_text_cursor(1, 24);
    write_line("Waiting for a key....");
    std::thread interrupter([] {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        kill(getpid(), SIGINT);
    });
    uint64_t cpu0 = cpu_us(), wall0 = host_now_us();
    while (!key_waiting()) {
    }
    double waiting = static_cast<double>(cpu_us() - cpu0) / static_cast<double>(host_now_us() - wall0);
    interrupter.join();
    snprintf(figure, sizeof figure, "%.3f %% of a core", waiting * 100);
    row("CPU while waiting for a key (text screen)", figure, "<= 0.5 %");
    fflush(stdout);
    // The Ctrl-C would end the program with 255: power the PC off cleanly.
    pc_power_on(conventional_heap_bytes);
    end_program(0);
}
