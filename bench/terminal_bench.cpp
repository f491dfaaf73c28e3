// terminal_bench.cpp -- the terminal backend's figures: for each form of
// the picture (symbols in 24-bit and in 256 colours, sixel, kitty) at
// several terminal sizes, the bytes a show's frame sends and the CPU it
// takes to make them, against redrawing the whole picture each frame; and,
// run in a tmux pane (bench/terminal), the CPU that tmux takes to read
// them.  The frames are those of a show of the sample pictures: anim1's
// backdrop and each frame drawn over it, as the show draws them.
//
// usage: terminal_bench SAMPLES COLUMNSxROWS... [--frames N] [--out FILE]
//   SAMPLES  the folder of anim1's sample pictures
// Writes the pictures to the terminal on /dev/tty (which is cleared
// between runs) and a table to FILE, or standard output.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/pc/term/cells.h"
#include "platform/pc/term/term_picture.h"
#include "player/palette.h"
#include "tests/support/expected_screen.h"
#include "tests/support/expected_sets.h"

namespace {

double cpu_seconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The tmux server's CPU so far, when run in a tmux pane (its pid is in
// TMUX); negative elsewhere.
double terminal_seconds() {
    const char* tmux = getenv("TMUX");
    if (tmux == nullptr) return -1;
    const char* comma = strchr(tmux, ',');
    if (comma == nullptr) return -1;
    std::string path = "/proc/" + std::string(comma + 1, strcspn(comma + 1, ",")) + "/stat";
    FILE* f = fopen(path.c_str(), "r");
    if (f == nullptr) return -1;
    char text[1024];
    size_t n = fread(text, 1, sizeof text - 1, f);
    fclose(f);
    text[n] = '\0';
    const char* after = strrchr(text, ')');
    if (after == nullptr) return -1;
    unsigned long utime = 0, stime = 0;
    // Fields 14 and 15, counted from the state after the name.
    if (sscanf(after + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2) return -1;
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Form {
    const char* name;
    TermPicture picture;
    TermColours colours;
};
constexpr Form forms[] = {
    {"symbols 24-bit", TermPicture::Symbols, TermColours::Direct},
    {"symbols 256", TermPicture::Symbols, TermColours::Indexed},
    {"sixel", TermPicture::Sixel, TermColours::Direct},
    {"kitty", TermPicture::Kitty, TermColours::Direct},
};

int tty = -1;

void send(const std::string& bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = write(tty, p, left);
        if (n <= 0) return;
        p += n;
        left -= static_cast<size_t>(n);
    }
    // Each frame is read by the terminal before the next comes, as in a show
    // with pauses between its frames.
    tcdrain(tty);
}

struct Figures {
    double changed_cells;  // of the picture's, per frame
    double bytes_per_frame;
    double cpu_ms_per_frame;
    double terminal_ms_per_frame;  // negative: not measured
};

// One run: frames of the show through the form at the size, only what
// changed (whole is false) or everything each frame.
Figures run(const Form& form, int columns, int rows, const std::vector<std::unique_ptr<PcScreen>>& screens, int frames,
            bool whole) {
    auto want = std::make_unique<TermGrid>();
    auto shown = std::make_unique<TermGrid>();
    auto previous = std::make_unique<TermGrid>();
    want->columns = columns;
    want->rows = rows;
    bool image = form.picture != TermPicture::Symbols;
    Rect rect = fit_picture(columns, image ? rows - 1 : rows, 8, 16);
    TermPainter* painter = new_painter(form.picture, rect.w, rect.h, 8, 16);
    send("\x1b[0m\x1b[2J");
    uint64_t bytes = 0, changed = 0;
    double cpu = 0, terminal = 0;
    bool terminal_known = terminal_seconds() >= 0;
    for (int i = -1; i < frames; ++i) {
        const PcScreen& screen = *screens[static_cast<size_t>(i < 0 ? 0 : i) % screens.size()];
        double t0 = cpu_seconds(), s0 = terminal_known ? terminal_seconds() : 0;
        std::string out;
        if (image) {
            out = "\x1b[" + std::to_string(rect.y + 1) + ";" + std::to_string(rect.x + 1) + "H";
            if (form.picture == TermPicture::Kitty) out = "\x1b_Ga=d\x1b\\" + out;
            paint_image(painter, screen, &out);
        } else {
            clear_cells(want.get());
            paint_symbols(painter, screen, rect, want.get());
            for (int y = rect.y; y < rect.y + rect.h; ++y)
                for (int x = rect.x; x < rect.x + rect.w; ++x) {
                    changed += !(want->cells[y][x] == previous->cells[y][x]);
                    previous->cells[y][x] = want->cells[y][x];
                }
            send_cells(*want, shown.get(), form.colours, picture_tolerance, whole || i < 0, &out);
        }
        double t1 = cpu_seconds();
        send(out);
        // The first frame draws everything in every form: not counted.
        if (i < 0) {
            changed = 0;
            continue;
        }
        bytes += out.size();
        cpu += t1 - t0;
        if (terminal_known) {
            // The terminal reads a frame's bytes at its own pace after the
            // write; a short sleep lets it finish before it is asked.
            usleep(2000);
            terminal += terminal_seconds() - s0;
        }
    }
    free_painter(painter);
    return {image ? 1.0 : static_cast<double>(changed) / frames / (rect.w * rect.h), static_cast<double>(bytes) / frames, cpu * 1000 / frames, terminal_known ? terminal * 1000 / frames : -1};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: terminal_bench SAMPLES COLUMNSxROWS... [--frames N] [--out FILE]\n");
        return 2;
    }
    int frames = 120;
    const char* out_path = nullptr;
    std::vector<std::pair<int, int>> sizes;
    for (int i = 2; i < argc; ++i) {
        if (strcmp(argv[i], "--frames") == 0 && i + 1 < argc) frames = atoi(argv[++i]);
        else if (strcmp(argv[i], "--out") == 0 && i + 1 < argc) out_path = argv[++i];
        else {
            int c = 0, r = 0;
            if (sscanf(argv[i], "%dx%d", &c, &r) != 2 || c < 10 || r < 5 || c > most_term_columns || r > most_term_rows) {
                fprintf(stderr, "terminal_bench: not a size: %s\n", argv[i]);
                return 2;
            }
            sizes.push_back({c, r});
        }
    }
    tty = open("/dev/tty", O_WRONLY | O_CLOEXEC);
    if (tty < 0) {
        fprintf(stderr, "terminal_bench: no terminal\n");
        return 1;
    }
    // The show's screens: the backdrop and each frame over it, in scheme 4.
    const AnimationSet& set = expected_set(1);
    Palette palette;
    build_palette(&palette, 4);
    std::vector<std::unique_ptr<PcScreen>> screens;
    for (uint16_t f = 0; f < set.frame_count; ++f) {
        auto screen = std::make_unique<PcScreen>();
        screen->mode = graphics_mode;
        std::vector<uint8_t> indices = screen_from_folder(set, argv[1], f);
        memcpy(screen->frame_buffer, indices.data(), sizeof screen->frame_buffer);
        memcpy(screen->dac, &palette, sizeof screen->dac);
        screen->version = f + 1;
        screens.push_back(std::move(screen));
    }

    std::string table =
        "| cells | form | picture cells that change | bytes per frame, changed cells | full redraw | ratio | CPU ms per frame (program) | full "
        "redraw | terminal (tmux) ms per frame | full redraw |\n|---|---|---|---|---|---|---|---|---|---|\n";
    for (auto [c, r] : sizes) {
        for (const Form& form : forms) {
            bool image = form.picture != TermPicture::Symbols;
            Figures changed = run(form, c, r, screens, frames, false);
            Figures full = image ? changed : run(form, c, r, screens, frames, true);
            char line[400];
            auto terminal = [](double v) { return v < 0 ? std::string("-") : std::to_string(v).substr(0, 5); };
            snprintf(line, sizeof line, "| %dx%d | %s | %.1f%% | %.0f | %.0f | %.3f | %.2f | %.2f | %s | %s |\n", c, r, form.name,
                     changed.changed_cells * 100, changed.bytes_per_frame, full.bytes_per_frame, changed.bytes_per_frame / full.bytes_per_frame,
                     changed.cpu_ms_per_frame, full.cpu_ms_per_frame, terminal(changed.terminal_ms_per_frame).c_str(),
                     terminal(full.terminal_ms_per_frame).c_str());
            table += line;
        }
    }
    send("\x1b[0m\x1b[2J\x1b[H");
    FILE* out = out_path != nullptr ? fopen(out_path, "w") : stdout;
    if (out == nullptr) return 1;
    fputs(table.c_str(), out);
    if (out != stdout) fclose(out);
    return 0;
}
