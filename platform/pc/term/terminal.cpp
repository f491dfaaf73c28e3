// terminal.cpp -- the terminal backend: the terminal taken at the first
// present (raw mode, the alternate screen, no cursor, no autowrap) and
// given back on every end, also from the signals that end a program and
// the ones a crash raises; the waits on the terminal's bytes and on a
// resize; the keys; the picture in the form the terminal shows best; the
// speaker.
#include "platform/pc/term/terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "platform/pc/kit/capture.h"
#include "platform/pc/kit/speaker.h"
#include "platform/pc/term/cells.h"
#include "platform/pc/term/term_keys.h"
#include "platform/pc/term/term_picture.h"

namespace {

// The ends of a show in a terminal, as a shell reports them.
constexpr uint8_t status_no_terminal = 1;
constexpr uint8_t status_interrupted = 255;  // SIGINT, as Ctrl-Break
constexpr uint8_t status_hung_up = 129;      // SIGHUP: the terminal went
constexpr uint8_t status_terminated = 143;   // SIGTERM

// How long a terminal is given to answer what it can show.
constexpr uint64_t answer_wait_us = 1000000;
// The cell a terminal that does not say its pixels is taken to have.
constexpr int usual_cell_w = 8;
constexpr int usual_cell_h = 16;

// The alternate screen, no cursor, no autowrap (so that the last cell
// never scrolls), cleared; and back.
constexpr char enter_sequence[] = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[0m\x1b[H\x1b[2J";
constexpr char leave_sequence[] = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";
// The terminal's title kept on its stack of titles, and taken back (the
// terminals without one keep the show's).
constexpr char title_push[] = "\x1b[22;0t";
constexpr char title_pop[] = "\x1b[23;0t";
// Removes every kitty image.
constexpr char kitty_delete[] = "\x1b_Ga=d\x1b\\";
// Asks a kitty terminal whether it takes images, then any terminal what it
// is (its answer ends the waiting: every terminal gives one).
constexpr char capability_query[] = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c";

struct Terminal {
    int fd = -1;
    termios saved;
    volatile sig_atomic_t taken;
    volatile sig_atomic_t kitty_shown;
    volatile sig_atomic_t resized;
    int wake[2] = {-1, -1};  // a resize wakes a wait through it
    TerminalForm asked;
    TermPicture form;
    TermColours colours;
    int columns, rows, cell_w, cell_h;
    TermPainter* painter;
    Rect painter_rect;
    // The image on the terminal: the screen's version it shows, and where.
    bool image_up;
    uint32_t image_version;
    Rect image_rect;
    bool cursor_shown;
    bool first_drawn;
    uint16_t divisor;  // the tone sounding on the bell's terms
    uint8_t input[512];
    size_t input_count;
};

Terminal g_term;
TermGrid g_want;
TermGrid g_shown;
TerminalStats g_stats;
std::string g_out;

void write_all(const char* bytes, size_t length) {
    while (length > 0) {
        ssize_t n = write(g_term.fd, bytes, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes += n;
        length -= static_cast<size_t>(n);
    }
}

// Gives the terminal back: its modes, its screen and cursor.  Safe in a
// signal handler, and once only.
void give_back() {
    if (!g_term.taken) return;
    g_term.taken = 0;
    if (g_term.kitty_shown) write_all(kitty_delete, sizeof kitty_delete - 1);
    write_all(leave_sequence, sizeof leave_sequence - 1);
    write_all(title_pop, sizeof title_pop - 1);
    tcsetattr(g_term.fd, TCSANOW, &g_term.saved);
}

void on_end_signal(int number) {
    give_back();
    capture_abandon();
    _exit(number == SIGINT ? status_interrupted : number == SIGHUP ? status_hung_up : status_terminated);
}

// A crash gives the terminal back and then crashes as it would have.
void on_crash(int number) {
    give_back();
    signal(number, SIG_DFL);
    raise(number);
}

void on_resize(int) {
    int saved = errno;
    g_term.resized = 1;
    if (g_term.wake[1] >= 0) {
        ssize_t ignored = write(g_term.wake[1], "r", 1);
        (void)ignored;
    }
    errno = saved;
}

void handle(int number, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(number, &action, nullptr);
}

uint64_t now_us() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1000000 + static_cast<uint64_t>(t.tv_nsec) / 1000;
}

void measure() {
    winsize size{};
    if (ioctl(g_term.fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
        size.ws_col = 80;
        size.ws_row = 25;
    }
    g_term.columns = size.ws_col < most_term_columns ? size.ws_col : most_term_columns;
    g_term.rows = size.ws_row < most_term_rows ? size.ws_row : most_term_rows;
    g_term.cell_w = size.ws_xpixel > 0 ? size.ws_xpixel / size.ws_col : usual_cell_w;
    g_term.cell_h = size.ws_ypixel > 0 ? size.ws_ypixel / size.ws_row : usual_cell_h;
    if (g_term.cell_w <= 0 || g_term.cell_h <= 0) {
        g_term.cell_w = usual_cell_w;
        g_term.cell_h = usual_cell_h;
    }
}

// Waits up to wait_us for the terminal's bytes or a resize; whether bytes
// came.
bool wait_for_bytes(uint64_t wait_us) {
    pollfd fds[2] = {{g_term.fd, POLLIN, 0}, {g_term.wake[0], POLLIN, 0}};
    timespec t{static_cast<time_t>(wait_us / 1000000), static_cast<long>(wait_us % 1000000) * 1000};
    int n = ppoll(fds, 2, wait_us == host_forever ? nullptr : &t, nullptr);
    if (n <= 0) return false;
    if (fds[1].revents & POLLIN) {
        char drained[16];
        while (read(g_term.wake[0], drained, sizeof drained) > 0) continue;
    }
    // A terminal that went away ends the show as its hang-up does.
    if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 && (fds[0].revents & POLLIN) == 0)
        on_end_signal(SIGHUP);
    return (fds[0].revents & POLLIN) != 0;
}

// Reads what the terminal has sent into the input; false when nothing.
bool read_bytes() {
    size_t room = sizeof g_term.input - g_term.input_count;
    if (room == 0) return false;
    ssize_t n = read(g_term.fd, g_term.input + g_term.input_count, room);
    if (n <= 0) return false;
    g_term.input_count += static_cast<size_t>(n);
    return true;
}

void drop_input(size_t count) {
    memmove(g_term.input, g_term.input + count, g_term.input_count - count);
    g_term.input_count -= count;
}

// What the terminal can show, from its answers to the capability query.
TermPicture detect_form() {
    write_all(capability_query, sizeof capability_query - 1);
    uint64_t until = now_us() + answer_wait_us;
    bool kitty = false;
    for (;;) {
        std::string seen(reinterpret_cast<const char*>(g_term.input), g_term.input_count);
        if (seen.find("\x1b_Gi=31;OK") != std::string::npos) kitty = true;
        size_t answer = seen.find("\x1b[?");
        size_t end = answer == std::string::npos ? std::string::npos : seen.find('c', answer);
        if (end != std::string::npos) {
            // ESC [ ? 62 ; 4 ; 22 c: 4 is sixel graphics.
            std::string parameters = ";" + seen.substr(answer + 3, end - answer - 3) + ";";
            g_term.input_count = 0;
            if (kitty) return TermPicture::Kitty;
            return parameters.find(";4;") != std::string::npos ? TermPicture::Sixel : TermPicture::Symbols;
        }
        uint64_t at = now_us();
        if (at >= until) break;
        if (wait_for_bytes(until - at)) read_bytes();
        if (g_term.input_count == sizeof g_term.input) g_term.input_count = 0;
    }
    g_term.input_count = 0;
    return kitty ? TermPicture::Kitty : TermPicture::Symbols;
}

TermColours detect_colours() {
    const char* colour_term = getenv("COLORTERM");
    if (colour_term != nullptr && (strcmp(colour_term, "truecolor") == 0 || strcmp(colour_term, "24bit") == 0))
        return TermColours::Direct;
    return TermColours::Indexed;
}

// --- the backend ----------------------------------------------------------------

bool sleep(const WaitStep& step) {
    uint64_t at = now_us();
    if (step.wake_us > at) wait_for_bytes(step.wake_us - at);
    return now_us() >= step.deadline_us;
}

void sleep_paused(uint64_t wake_us) {
    uint64_t at = now_us();
    wait_for_bytes(wake_us == host_forever ? host_forever : wake_us > at ? wake_us - at : 0);
}

void take_key(WindowHost* host, const BiosKey& key) {
    // A terminal has no full screen of its own to toggle.
    if (key.action == KeyAction::None || key.action == KeyAction::ToggleFullscreen) return;
    window_key(host, key, false);
}

void take_keys(WindowHost* host, bool more_may_come) {
    while (g_term.input_count > 0) {
        BiosKey key;
        size_t used = read_terminal_key(g_term.input, g_term.input_count, more_may_come, &key);
        if (used == 0) return;
        drop_input(used);
        take_key(host, key);
    }
}

void pump(WindowHost* host, uint64_t) {
    if (g_term.resized) {
        g_term.resized = 0;
        measure();
        window_resized(host);
    }
    while (read_bytes()) continue;
    take_keys(host, true);
    if (g_term.input_count == 0) return;
    // The start of a sequence: the rest comes at once, or it was Esc.
    uint64_t until = now_us() + escape_wait_us;
    while (g_term.input_count > 0) {
        uint64_t at = now_us();
        if (at >= until || !wait_for_bytes(until - at)) break;
        while (read_bytes()) continue;
        take_keys(host, true);
    }
    take_keys(host, false);
}

void prepare() {
    g_term.fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (g_term.fd < 0 || tcgetattr(g_term.fd, &g_term.saved) != 0) {
        fprintf(stderr, "%s: cannot play in the terminal: %s\n", program_invocation_short_name,
                g_term.fd < 0 ? strerror(errno) : "not a terminal");
        fflush(stderr);
        _exit(status_no_terminal);
    }
    if (pipe2(g_term.wake, O_CLOEXEC | O_NONBLOCK) != 0) g_term.wake[0] = g_term.wake[1] = -1;
    handle(SIGINT, on_end_signal, 0);
    handle(SIGTERM, on_end_signal, 0);
    handle(SIGHUP, on_end_signal, 0);
    handle(SIGQUIT, on_end_signal, 0);
    for (int number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) handle(number, on_crash, SA_RESETHAND);
    handle(SIGWINCH, on_resize, SA_RESTART);
    // Stopped with Ctrl+Z (which raw mode does not send) or by a job
    // control signal, the terminal would stay taken; it stays ours.
    signal(SIGTSTP, SIG_IGN);
    signal(SIGTTOU, SIG_IGN);
}

// The title, through the terminal's sequence for it, without any control
// character that would end the sequence early.
void set_title(const char* title) {
    std::string sequence = "\x1b]2;";
    for (const char* c = title; *c != '\0'; ++c)
        if (static_cast<unsigned char>(*c) >= 0x20 && *c != 0x7f) sequence += *c;
    sequence += '\a';
    write_all(sequence.data(), sequence.size());
}

void open_terminal(WindowHost* host, const char* title, int, int, bool, bool) {
    g_term.asked = host->settings.terminal;
    termios raw = g_term.saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON | IXOFF);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_cflag |= CS8;
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    g_term.taken = 1;
    tcsetattr(g_term.fd, TCSANOW, &raw);
    write_all(enter_sequence, sizeof enter_sequence - 1);
    write_all(title_push, sizeof title_push - 1);
    set_title(title);
    measure();
    g_term.colours = detect_colours();
    switch (g_term.asked) {
        case TerminalForm::Sixel: g_term.form = TermPicture::Sixel; break;
        case TerminalForm::Kitty: g_term.form = TermPicture::Kitty; break;
        case TerminalForm::Symbols: g_term.form = TermPicture::Symbols; break;
        default: g_term.form = detect_form(); break;
    }
}

// The picture's cells: an image leaves the last row free, for the notice
// and so that its last band never scrolls the screen.
Rect picture_rect() {
    bool image = g_term.form != TermPicture::Symbols;
    int rows = image && g_term.rows > 2 ? g_term.rows - 1 : g_term.rows;
    return fit_picture(g_term.columns, rows, g_term.cell_w, g_term.cell_h);
}

bool draw(const WindowDraw& d) {
    const PcScreen& screen = *d.screen;
    bool all = d.redraw_all || d.resend_all || !g_term.first_drawn;
    g_term.first_drawn = true;
    g_out.clear();
    if (all) {
        g_out += "\x1b[0m\x1b[2J";
        g_term.image_up = false;
    }
    g_want.columns = g_term.columns;
    g_want.rows = g_term.rows;
    bool graphics = screen.mode == graphics_mode;
    bool send_image = false;
    bool keys_over = false;
    Rect rect = picture_rect();
    if (graphics) {
        clear_cells(&g_want);
        if (g_term.painter == nullptr || g_term.painter_rect.w != rect.w || g_term.painter_rect.h != rect.h) {
            free_painter(g_term.painter);
            g_term.painter = new_painter(g_term.form, rect.w, rect.h, g_term.cell_w, g_term.cell_h);
            g_term.painter_rect = rect;
        }
        if (g_term.form == TermPicture::Symbols) {
            paint_symbols(g_term.painter, screen, rect, &g_want);
            notice_cells(d.notice, rect, &g_want);
        } else {
            for (int y = rect.y; y < rect.y + rect.h; ++y)
                for (int x = rect.x; x < rect.x + rect.w; ++x) g_want.cells[y][x] = {0, 0, 0};
            // A notice of one line goes below the image; the keys (F1) go
            // over its cells, and the image is sent again once they are
            // gone.
            keys_over = strchr(d.notice, '\n') != nullptr;
            Rect below{rect.x, rect.y + rect.h, rect.w, 1};
            if (keys_over) notice_cells(d.notice, rect, &g_want);
            else if (below.y < g_term.rows) notice_cells(d.notice, below, &g_want);
            send_image = !keys_over && (!g_term.image_up || g_term.image_version != screen.version ||
                                        g_term.image_rect.x != rect.x || g_term.image_rect.y != rect.y ||
                                        g_term.image_rect.w != rect.w || g_term.image_rect.h != rect.h);
            if (keys_over) g_term.image_up = false;
        }
    } else {
        text_cells(screen, &g_want);
        Rect text{g_want.columns > text_columns ? (g_want.columns - text_columns) / 2 : 0,
                  g_want.rows > text_rows ? (g_want.rows - text_rows) / 2 : 0, text_columns, text_rows};
        notice_cells(d.notice, text, &g_want);
    }
    // A kitty image lies over the text: it goes before anything else shows.
    if (g_term.kitty_shown && (!graphics || send_image || keys_over)) {
        g_out += kitty_delete;
        g_term.kitty_shown = 0;
    }
    if (!graphics) g_term.image_up = false;
    send_cells(g_want, &g_shown, g_term.colours, graphics ? picture_tolerance : 0, all, &g_out);
    if (send_image) {
        char move[40];
        snprintf(move, sizeof move, "\x1b[0m\x1b[%d;%dH", rect.y + 1, rect.x + 1);
        g_out += move;
        paint_image(g_term.painter, screen, &g_out);
        g_term.image_up = true;
        g_term.image_version = screen.version;
        g_term.image_rect = rect;
        if (g_term.form == TermPicture::Kitty) g_term.kitty_shown = 1;
        // The cells under the image are the image's now.
        for (int y = rect.y; y < rect.y + rect.h; ++y)
            for (int x = rect.x; x < rect.x + rect.w; ++x) g_shown.cells[y][x] = {0, 0, 0};
    }
    int column = 0, row = 0;
    bool cursor = !graphics && text_cursor_cell(screen, g_want, &column, &row);
    if (cursor) {
        char move[32];
        snprintf(move, sizeof move, "\x1b[%d;%dH", row + 1, column + 1);
        g_out += move;
    }
    if (cursor != g_term.cursor_shown || all) g_out += cursor ? "\x1b[?25h" : "\x1b[?25l";
    g_term.cursor_shown = cursor;
    write_all(g_out.data(), g_out.size());
    ++g_stats.draws;
    g_stats.bytes += g_out.size();
    g_stats.last_bytes = g_out.size();
    return true;
}

void first_drawn() {
    speaker_open();
}

// A terminal's full screen is its own (its own key, its window manager's):
// Alt+Enter, which the PC never sees, leaves it alone.
bool toggle_full_screen() {
    return false;
}

// The sound device where there is one; otherwise the terminal's bell
// rings when a tone begins.
void tone(uint16_t divisor) {
    speaker_tone(divisor);
    if (!speaker_has_device() && divisor != 0 && g_term.divisor == 0 && g_term.taken) write_all("\a", 1);
    g_term.divisor = divisor;
}

void leave() {
    give_back();
}

}  // namespace

const WindowBackend terminal_backend = {
    .now_us = now_us, .sleep = sleep, .sleep_paused = sleep_paused, .pump = pump, .prepare = prepare,
    .open = open_terminal, .draw = draw, .first_drawn = first_drawn, .set_title = set_title,
    .toggle_full_screen = toggle_full_screen,
    .tone = tone, .capture = capture_into_folder, .leave = leave,
};

const TerminalStats& terminal_stats() {
    return g_stats;
}
