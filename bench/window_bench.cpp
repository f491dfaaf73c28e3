// window_bench.cpp -- the window backend's figures, measured side by side in
// one run for one or more builds, each on X or on Wayland: the real
// programs in their window at several window sizes (program and display
// server CPU while playing, the present inside the real loop with its
// pauses, the bytes it sends against memcpy of as many bytes hot and cold,
// the frame period at a short pause beside a bare sleep of that pause, the
// better of two rounds), exec to the first frame and how long that frame
// stays beside a bare window's, all of it once more with a busy loop on
// every core; then the scaling alone and the CPU while waiting for a key.
// Each figure comes from present_probe (one per build), run in turns so
// that the builds share the machine's moods; where a goal is about time it
// is judged against what was measured beside it, as the machine is shared.
//
// usage: window_bench [--seconds S] [--sizes WxH,WxH...] [--no-load]
//                     [--first-runs N] [--server-pid PID] [--compositor-pid PID]
//                     SAMPLES LABEL=PROBE [LABEL=PROBE...]
//   SAMPLES  the folder with the sample pictures, animN/ inside
//   PROBE    a build's present_probe, shown under LABEL; a LABEL that ends
//            in "@x" runs it on the X display of DISPLAY alone, one that
//            ends in "@wayland" on the Wayland display of WAYLAND_DISPLAY
//            alone, any other with the environment as it is
// Needs a display (bench/run starts Xvfb when there is none, and sway with
// --wayland); the X server's CPU is counted when its process can be found,
// the compositor's when --compositor-pid names it.  Where a build runs on
// both, rows of Wayland's figures against X's follow.
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

enum class Display { Inherited, X, Wayland };

struct Build {
    std::string label, probe;
    Display display;
    std::string base;  // the label without its display
};

struct Size {
    int w, h;
};

using Figures = std::map<std::string, double>;

struct Options {
    double seconds = 3;
    std::vector<Size> sizes = {{640, 480}, {1920, 1080}, {3840, 2160}};
    bool load = true;
    int first_runs = 15;
    pid_t server = 0;
    pid_t compositor = 0;
    std::string samples;
    std::vector<Build> builds;
};
Options options;

uint64_t now_us() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1000000 + static_cast<uint64_t>(t.tv_nsec) / 1000;
}

struct Spread {
    double p50, p99, max;
};

Spread spread_of(std::vector<double> v) {
    if (v.empty()) return {0, 0, 0};
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return {v[n / 2], v[std::min(n - 1, n * 99 / 100)], v[n - 1]};
}

// --- the X server -------------------------------------------------------------

// The process listening on the display's socket, from the kernel's table of
// Unix sockets and the open files of every process it lets us see.
pid_t find_server() {
    const char* display = getenv("DISPLAY");
    if (display == nullptr || display[0] != ':') return 0;
    std::string socket = "/tmp/.X11-unix/X" + std::string(display + 1, strcspn(display + 1, "."));
    std::vector<std::string> inodes;
    FILE* unix_table = fopen("/proc/net/unix", "r");
    if (unix_table == nullptr) return 0;
    char line[512];
    while (fgets(line, sizeof line, unix_table) != nullptr) {
        char path[256] = {};
        unsigned long inode = 0;
        if (sscanf(line, "%*s %*s %*s %*s %*s %*s %lu %255s", &inode, path) != 2) continue;
        const char* name = path[0] == '@' ? path + 1 : path;
        if (socket == name) inodes.push_back("socket:[" + std::to_string(inode) + "]");
    }
    fclose(unix_table);
    DIR* processes = opendir("/proc");
    if (processes == nullptr) return 0;
    pid_t found = 0;
    while (const dirent* process = readdir(processes)) {
        if (found != 0) break;
        if (process->d_name[0] < '1' || process->d_name[0] > '9') continue;
        std::string fds = std::string("/proc/") + process->d_name + "/fd";
        DIR* files = opendir(fds.c_str());
        if (files == nullptr) continue;
        while (const dirent* file = readdir(files)) {
            char target[64] = {};
            if (readlink((fds + "/" + file->d_name).c_str(), target, sizeof target - 1) <= 0) continue;
            if (std::find(inodes.begin(), inodes.end(), target) != inodes.end()) {
                found = static_cast<pid_t>(atoi(process->d_name));
                break;
            }
        }
        closedir(files);
    }
    closedir(processes);
    return found;
}

// --- the probe ------------------------------------------------------------------

// Runs a probe in folder (empty: here) and parses its "name=value" words;
// nothing when it fails or takes longer than timeout_s.
Figures run_probe(const Build& build, const std::vector<std::string>& args, const std::string& folder,
                  double timeout_s, uint64_t* started_us = nullptr) {
    int out[2];
    if (pipe(out) != 0) return {};
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(build.probe.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    uint64_t start = now_us();
    if (started_us != nullptr) *started_us = start;
    pid_t child = fork();
    if (child == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(127);
        if (build.display == Display::X) unsetenv("WAYLAND_DISPLAY");
        if (build.display == Display::Wayland) unsetenv("DISPLAY");
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[512];
    for (;;) {
        int left = static_cast<int>(timeout_s * 1000 - static_cast<double>(now_us() - start) / 1000);
        pollfd p{out[0], POLLIN, 0};
        if (left <= 0 || poll(&p, 1, left) <= 0) {
            kill(child, SIGKILL);
            break;
        }
        ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    Figures figures;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find_first_of(" \n", at);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        size_t equals = word.find('=');
        if (equals != std::string::npos) figures[word.substr(0, equals)] = atof(word.c_str() + equals + 1);
        at = end + 1;
    }
    if (figures.empty())
        fprintf(stderr, "window_bench: %s %s gave nothing\n", build.label.c_str(), args.empty() ? "" : args[0].c_str());
    return figures;
}

std::string folder_of(int program) {
    return options.samples + "/anim" + std::to_string(program);
}

pid_t server_of(const Build& build) {
    return build.display == Display::Wayland ? options.compositor : options.server;
}

Figures play(const Build& build, int program, Size size, int pause, double seconds) {
    return run_probe(build,
                     {"play", std::to_string(program), std::to_string(size.w), std::to_string(size.h),
                      std::to_string(pause), std::to_string(seconds), std::to_string(server_of(build))},
                     folder_of(program), seconds + 30);
}

// --- memcpy -----------------------------------------------------------------------

void clobber(const void* p) {
    asm volatile("" : : "r"(p) : "memory");
}

// memcpy of bytes, median in microseconds: in a hot loop, or cold, from
// and to memory flushed out of every cache first, as a present finds the
// picture and the window after a pause.
double memcpy_us(size_t bytes, bool cold) {
    if (bytes == 0) return 0;
    static std::map<std::pair<size_t, bool>, double> known;
    auto it = known.find({bytes, cold});
    if (it != known.end()) return it->second;
    std::vector<uint8_t> from(bytes, 1), to(bytes, 2);
    std::vector<double> times;
    for (int i = 0; i < 41; ++i) {
        if (cold) {
            for (size_t at = 0; at < bytes; at += 64) {
                __builtin_ia32_clflush(&from[at]);
                __builtin_ia32_clflush(&to[at]);
            }
            __builtin_ia32_mfence();
        }
        timespec a, b;
        clock_gettime(CLOCK_MONOTONIC, &a);
        memcpy(to.data(), from.data(), bytes);
        clobber(to.data());
        clock_gettime(CLOCK_MONOTONIC, &b);
        times.push_back((b.tv_sec - a.tv_sec) * 1e6 + (b.tv_nsec - a.tv_nsec) / 1e3);
    }
    std::sort(times.begin(), times.end());
    return known[{bytes, cold}] = times[times.size() / 2];
}

// --- the machine's own lateness -------------------------------------------------------

// Runs run() with a thread beside it that sleeps to a deadline pause_ms
// ahead, again and again, and adds how late each wake was in microseconds:
// what any program's pauses get from this machine at that moment, at the
// program's side (with its load and the other users' load alike).
template <typename Run>
auto beside_bare_sleeps(int pause_ms, std::vector<double>* late, Run run) {
    // Room for every wake, so that the thread never allocates while the
    // other forks a probe.
    late->reserve(late->size() + (1u << 16));
    std::atomic<bool> done{false};
    std::thread sleeper([&] {
        while (!done && late->size() < late->capacity()) {
            uint64_t deadline = now_us() + static_cast<uint64_t>(pause_ms) * 1000;
            timespec t{static_cast<time_t>(deadline / 1000000), static_cast<long>(deadline % 1000000) * 1000};
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) continue;
            late->push_back(static_cast<double>(now_us() - deadline));
        }
    });
    auto result = run();
    done = true;
    sleeper.join();
    return result;
}

// --- a busy loop on every core -------------------------------------------------------

std::vector<pid_t> spinners;

void start_load() {
    long cores = sysconf(_SC_NPROCESSORS_ONLN);
    for (long i = 0; i < cores; ++i) {
        pid_t child = fork();
        if (child == 0) {
            for (;;) asm volatile("");
        }
        spinners.push_back(child);
    }
}

void stop_load() {
    for (pid_t child : spinners) kill(child, SIGKILL);
    for (pid_t child : spinners) waitpid(child, nullptr, 0);
    spinners.clear();
}

// --- the table -------------------------------------------------------------------------

constexpr int label_width = 50, column_width = 30;

void print_row(const std::string& what, const std::vector<std::string>& cells, const std::string& goal) {
    printf("%-*s", label_width, what.c_str());
    for (const std::string& cell : cells) printf(" %-*s", column_width, cell.c_str());
    printf(" %s\n", goal.c_str());
    fflush(stdout);
}

void print_header(const std::string& what) {
    std::vector<std::string> labels;
    for (const Build& b : options.builds) labels.push_back(b.label);
    printf("\n");
    print_row(what, labels, "goal");
}

std::string format(const char* pattern, double a, double b = 0, double c = 0, double d = 0) {
    char text[128];
    snprintf(text, sizeof text, pattern, a, b, c, d);
    return text;
}

bool has(const Figures& f, const char* name) {
    return f.count(name) != 0;
}

// The builds' runs of one measurement, taken in turns, the order turning
// with each measurement.
template <typename Run>
std::vector<Figures> in_turns(Run run) {
    static size_t turn = 0;
    size_t n = options.builds.size();
    std::vector<Figures> results(n);
    for (size_t i = 0; i < n; ++i) {
        size_t b = (turn + i) % n;
        results[b] = run(options.builds[b]);
    }
    ++turn;
    return results;
}

std::string size_name(Size s) {
    return std::to_string(s.w) + " x " + std::to_string(s.h);
}

// The program's and its display server's CPU on X; on Wayland (a headless
// sway drawing in software) it is judged against X in the same run, by the
// row of Wayland against X.
std::string cpu_goal(Size s) {
    bool wayland = std::any_of(options.builds.begin(), options.builds.end(),
                               [](const Build& b) { return b.display == Display::Wayland; });
    std::string goal = s.w <= 640 ? "<= 1.5 %" : s.w <= 1920 ? "<= 4 %" : "<= 10 %";
    return wayland ? goal + " on X" : goal;
}

// The CPU of each build's run on Wayland against its run on X, program
// alone and program with its server; false when no build runs on both.
bool wayland_against_x(const std::vector<Figures>& r, std::vector<std::string>* cells) {
    bool any = false;
    cells->clear();
    for (size_t i = 0; i < options.builds.size(); ++i) {
        const Build& b = options.builds[i];
        std::string cell = "-";
        for (size_t j = 0; j < options.builds.size() && b.display == Display::Wayland; ++j) {
            const Build& x = options.builds[j];
            if (x.display != Display::X || x.base != b.base) continue;
            if (!has(r[i], "cpu_program") || !has(r[j], "cpu_program")) break;
            double wayland = r[i].at("cpu_program"), on_x = r[j].at("cpu_program");
            double wayland_both = wayland + std::max(0.0, r[i].at("cpu_server"));
            double x_both = on_x + std::max(0.0, r[j].at("cpu_server"));
            cell = format("x%.2f, x%.2f", on_x > 0 ? wayland / on_x : 0, x_both > 0 ? wayland_both / x_both : 0);
            any = true;
        }
        cells->push_back(cell);
    }
    return any;
}

// The present against memcpy of as many bytes: the smaller the window, the
// more of the present is its fixed part (waking from the pause with cold
// caches, the request to the display server and its answer) against a
// memcpy of a fraction of a megabyte.
const char* present_goal(Size s) {
    if (s.w <= 640) return "x <= 20";
    if (s.w <= 1920) return "x <= 10";
    return "x <= 5";
}

void window_sizes(bool loaded) {
    for (Size size : options.sizes) {
        print_header(size_name(size) + (loaded ? ", busy cores" : ""));
        size_t window_bytes = 4 * static_cast<size_t>(size.w) * static_cast<size_t>(size.h);
        print_row("memcpy of the window's bytes, hot / cold",
                  {format("%.0f / %.0f us (%.2f MB)", memcpy_us(window_bytes, false), memcpy_us(window_bytes, true),
                          static_cast<double>(window_bytes) / 1e6)},
                  "");
        for (int program = 1; program <= 4; ++program) {
            std::vector<Figures> r =
                in_turns([&](const Build& b) { return play(b, program, size, 20, options.seconds); });
            std::vector<std::string> cpu, present, draw, bytes;
            for (const Figures& f : r) {
                if (!has(f, "cpu_program")) {
                    for (auto* cells : {&cpu, &present, &draw, &bytes}) cells->push_back("-");
                    continue;
                }
                double program_share = f.at("cpu_program") * 100, server_share = f.at("cpu_server") * 100;
                cpu.push_back(server_share < 0 ? format("%.2f %% (server unknown)", program_share)
                                               : format("%.2f + %.2f = %.2f %%", program_share, server_share,
                                                        program_share + server_share));
                size_t sent = static_cast<size_t>(f.at("pixels_p50") * 4);
                double hot = memcpy_us(sent, false), cold = memcpy_us(sent, true);
                // Against memcpy in the same loop where the probe measures it,
                // else against memcpy from memory no cache holds.
                double same = has(f, "memcpy_loop_p50") ? f.at("memcpy_loop_p50") : cold;
                present.push_back(format("%.0f / %.0f us, x%.1f", f.at("present_p50"), f.at("present_p99"),
                                         same > 0 ? f.at("present_p50") / same : 0));
                draw.push_back(has(f, "draw_p50") ? format("%.0f / %.0f us", f.at("draw_p50"), f.at("draw_p99"))
                                                  : "-");
                std::string in_loop = has(f, "memcpy_loop_p50") ? format(" / %.0f", f.at("memcpy_loop_p50")) : " / -";
                bytes.push_back(format("%.2f MB: %.0f / %.0f", static_cast<double>(sent) / 1e6, hot, cold) +
                                in_loop + " us");
            }
            std::string name = "anim" + std::to_string(program) + ", pause 20 ms: ";
            print_row(name + "CPU program + display server", cpu, loaded ? "" : cpu_goal(size));
            std::vector<std::string> against;
            if (wayland_against_x(r, &against))
                print_row(name + "Wayland / X: program, both", against, loaded ? "" : "<= 3, <= 7");
            print_row(name + "present p50/p99, x memcpy", present, loaded ? "" : present_goal(size));
            print_row(name + "of which drawing p50 / p99", draw, "");
            print_row(name + "sent p50; memcpy hot/cold/loop", bytes, "");
        }
        // The period's goal is the lateness of a bare sleep beside it plus
        // the program's own share: its drawing and present, and its clock.
        // Two rounds, and the better of the two of each figure, so that a
        // burst of another user's work in one is not taken for the program's.
        std::vector<Figures> r(options.builds.size());
        Spread bare{};
        for (int round = 0; round < 2; ++round) {
            std::vector<double> late;
            std::vector<Figures> once = beside_bare_sleeps(5, &late, [&] {
                return in_turns([&](const Build& b) { return play(b, 1, size, 5, options.seconds); });
            });
            Spread sleeps = spread_of(late);
            bare = round == 0 ? sleeps
                              : Spread{std::min(bare.p50, sleeps.p50), std::min(bare.p99, sleeps.p99),
                                       std::min(bare.max, sleeps.max)};
            for (size_t i = 0; i < r.size(); ++i) {
                if (!has(once[i], "period_p50")) continue;
                if (!has(r[i], "period_p50")) {
                    r[i] = once[i];
                    continue;
                }
                for (const char* name : {"period_p50", "period_p99", "period_max"})
                    r[i][name] = std::min(r[i][name], once[i][name]);
            }
        }
        std::vector<std::string> period;
        for (const Figures& f : r)
            period.push_back(has(f, "period_p50") ? format("%.3f / %.3f / %.3f ms", f.at("period_p50") / 1000,
                                                           f.at("period_p99") / 1000, f.at("period_max") / 1000)
                                                  : "-");
        std::string goal = loaded ? (size.w <= 640 ? format("p99 <= %.3f (bare + 2)", bare.p99 / 1000 + 2) : "")
                                  : format("p50 <= %.3f, p99 <= %.3f (bare + 0.1, + 0.5)", bare.p50 / 1000 + 0.1,
                                           bare.p99 / 1000 + 0.5);
        print_row("anim1, pause 5 ms: period - pause p50/p99/max", period, goal);
        print_row("  a bare 5 ms sleep beside: late; best of 2 runs",
                  {format("%.3f / %.3f / %.3f ms", bare.p50 / 1000, bare.p99 / 1000, bare.max / 1000)}, "");
    }
}

std::string spread_text(const std::vector<double>& v, const char* unit) {
    if (v.empty()) return "-";
    Spread s = spread_of(v);
    return format("%.1f / %.1f / %.1f ", s.p50, s.p99, s.max) + unit;
}

// exec to the first frame and how long it stays, of anim1 and, in turns
// with it, of a bare window of the same build (present_probe bare): the
// program's start is judged against what opening its window costs on this
// machine at that moment.
void first_frames(bool loaded) {
    print_header(std::string("first frame, anim1, ") + std::to_string(options.first_runs) + " runs" +
                 (loaded ? ", busy cores" : ""));
    size_t n = options.builds.size();
    std::vector<std::vector<double>> exec(n), held(n), bare_exec(n), bare_held(n);
    for (int run = 0; run < options.first_runs; ++run) {
        for (const char* mode : {"first", "bare"}) {
            bool bare = strcmp(mode, "bare") == 0;
            std::vector<uint64_t> started(n);
            std::vector<Figures> r = in_turns([&](const Build& build) {
                size_t index = static_cast<size_t>(&build - options.builds.data());
                std::vector<std::string> args = {mode};
                if (!bare) args.push_back("1");
                return run_probe(build, args, folder_of(1), 30, &started[index]);
            });
            for (size_t i = 0; i < n; ++i) {
                if (!has(r[i], "first_end")) continue;
                (bare ? bare_exec : exec)[i].push_back((r[i].at("first_end") - static_cast<double>(started[i])) /
                                                       1000);
                (bare ? bare_held : held)[i].push_back((r[i].at("second_end") - r[i].at("first_end")) / 1000 - 20);
            }
        }
    }
    std::vector<std::string> e, h, be, bh;
    for (size_t i = 0; i < n; ++i) {
        double floor = spread_of(bare_exec[i]).p50;
        e.push_back(spread_text(exec[i], "ms") +
                    (exec[i].empty() || floor <= 0 ? "" : format(", x%.2f", spread_of(exec[i]).p50 / floor)));
        h.push_back(spread_text(held[i], "ms"));
        be.push_back(spread_text(bare_exec[i], "ms"));
        bh.push_back(spread_text(bare_held[i], "ms"));
    }
    print_row("exec to first frame p50/p99/max, x bare", e, "p50 x <= 1.25");
    print_row("  a bare window: exec to first frame", be, "");
    // The first frame stays for its pause and the drawing of the next, as
    // the bare window's does.
    print_row("first frame on screen - its pause p50/p99/max", h,
              loaded ? "p50 <= the bare window's + 2 ms" : "p50 <= the bare window's + 0.5 ms");
    print_row("  a bare window: first frame - its pause", bh, "");
}

void pieces() {
    print_header("the scaling alone, hot");
    for (Size size : options.sizes) {
        std::vector<Figures> r = in_turns([&](const Build& b) {
            return run_probe(b, {"scale", std::to_string(size.w), std::to_string(size.h)}, "", 120);
        });
        std::vector<std::string> cells;
        for (const Figures& f : r)
            cells.push_back(has(f, "scale_p50")
                                ? format("%.0f us, memcpy %.0f us", f.at("scale_p50"), f.at("memcpy_p50"))
                                : "-");
        print_row("whole screen into " + size_name(size), cells, "");
    }
    std::vector<Figures> r = in_turns([&](const Build& b) { return run_probe(b, {"wait", "3"}, "", 60); });
    std::vector<std::string> cells;
    for (const Figures& f : r)
        cells.push_back(has(f, "cpu_program") ? format("%.3f %%", f.at("cpu_program") * 100) : "-");
    print_row("CPU while waiting for a key (text screen)", cells, "<= 0.5 %");
}

int usage() {
    fprintf(stderr,
            "usage: window_bench [--seconds S] [--sizes WxH,...] [--no-load] [--first-runs N] [--server-pid PID]\n"
            "                    [--compositor-pid PID] SAMPLES LABEL[@x|@wayland]=PROBE...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int i = 1;
    for (; i < argc && strncmp(argv[i], "--", 2) == 0; ++i) {
        std::string option = argv[i];
        if (option == "--no-load") {
            options.load = false;
        } else if (i + 1 < argc && option == "--seconds") {
            options.seconds = atof(argv[++i]);
        } else if (i + 1 < argc && option == "--first-runs") {
            options.first_runs = atoi(argv[++i]);
        } else if (i + 1 < argc && option == "--server-pid") {
            options.server = static_cast<pid_t>(atoi(argv[++i]));
        } else if (i + 1 < argc && option == "--compositor-pid") {
            options.compositor = static_cast<pid_t>(atoi(argv[++i]));
        } else if (i + 1 < argc && option == "--sizes") {
            options.sizes.clear();
            for (char* s = strtok(argv[++i], ","); s != nullptr; s = strtok(nullptr, ",")) {
                Size size{};
                if (sscanf(s, "%dx%d", &size.w, &size.h) != 2) return usage();
                options.sizes.push_back(size);
            }
        } else {
            return usage();
        }
    }
    if (argc - i < 2) return usage();
    // The probes run in the sample folders: every path absolute.
    auto absolute = [](const char* path) {
        char* full = realpath(path, nullptr);
        std::string result = full != nullptr ? full : path;
        free(full);
        return result;
    };
    options.samples = absolute(argv[i++]);
    for (; i < argc; ++i) {
        const char* equals = strchr(argv[i], '=');
        if (equals == nullptr) return usage();
        std::string label(argv[i], static_cast<size_t>(equals - argv[i]));
        Display display = Display::Inherited;
        std::string base = label;
        size_t at = label.rfind('@');
        if (at != std::string::npos && label.substr(at) == "@x") display = Display::X;
        if (at != std::string::npos && label.substr(at) == "@wayland") display = Display::Wayland;
        if (display != Display::Inherited) base = label.substr(0, at);
        options.builds.push_back({label, absolute(equals + 1), display, base});
    }
    if (options.server == 0) options.server = find_server();
    double load[3] = {};
    getloadavg(load, 3);
    printf("X server: %s; %ld cores, load average %.2f %.2f %.2f; %.1f s per figure\n",
           options.server > 0 ? ("pid " + std::to_string(options.server)).c_str() : "not found, its CPU not counted",
           sysconf(_SC_NPROCESSORS_ONLN), load[0], load[1], load[2], options.seconds);
    if (options.compositor > 0) printf("Wayland compositor: pid %d\n", static_cast<int>(options.compositor));

    window_sizes(false);
    first_frames(false);
    if (options.load) {
        start_load();
        window_sizes(true);
        first_frames(true);
        stop_load();
    }
    pieces();
}
