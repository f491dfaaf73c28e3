// window.cpp -- the host backend of the real programs: the emulated PC's
// monitor in an SDL window, its keyboard, its speaker as an SDL audio square
// wave, and waits against the monotonic clock.
//
// The window opens at the first present, so a program that stops while
// loading needs no display.  Presents are only marked here and drawn at the
// start of the following wait, so drawing never lengthens a frame.
#include "platform/pc/sdl/window.h"

#include <SDL2/SDL.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <vector>

#include "platform/pc/host.h"
#include "platform/pc/sdl/capture.h"
#include "platform/pc/sdl/display.h"
#include "platform/pc/sdl/full_screen.h"
#include "platform/pc/sdl/icon.h"
#include "platform/pc/sdl/picture.h"
#include "platform/pc/sdl/scaler.h"
#include "platform/pc/sdl/sdl_keys.h"
#include "platform/pc/sdl/tone.h"
#include "platform/pc/sdl/view.h"

void (*host_sdl_presented)(uint8_t mode, uint64_t at_us) = nullptr;

namespace {

// Without pauses frames come far faster than a monitor shows them.
constexpr uint64_t least_present_interval_us = 1000000 / 120;
// Waits sleep on host events to this much before their deadline, then
// sleep the rest on the clock alone, which wakes far more precisely.
constexpr uint64_t precise_tail_us = 1500;
// Long waits wake this often.
constexpr uint64_t longest_event_wait_us = 100000;
// The text cursor and blinking characters change phase this often.
constexpr uint64_t cursor_phase_us = 250000;
// Presses waiting for the PC to take them; far more than anyone types
// between two looks of the program at its keyboard.
constexpr uint8_t input_capacity = 64;

struct Sdl {
    bool video_up;
    SDL_Window* window;

    // The scaling tables for the last window and picture sizes.
    int mapped_w, mapped_h, mapped_picture_w, mapped_picture_h;
    ViewLayout view;

    const PcScreen* screen;
    bool pending;  // a changed screen waits to be drawn
    uint32_t shown_version;
    bool shown_cursor;
    uint64_t last_present_us;

    uint8_t closes;
    bool destroyed;  // by another client, and taken as a close

    // Paused by the user: the PC's clock stands still, and paused_us is all
    // the time it has stood still so far.
    bool paused;
    uint64_t paused_us;
    bool muted;

    HostInput input[input_capacity];
    uint8_t input_head;
    uint8_t input_count;

    bool audio_tried;
    SDL_AudioDeviceID audio;
};

Sdl g_sdl;
HostSdlSettings g_settings;
AxisMap g_columns, g_rows;
uint32_t g_picture[text_width * text_height];
uint32_t g_row_cache[2 * max_view_side];

// Audio state shared with SDL's audio thread: the tone that sounds, and
// the one the PC asked for, which a pause or mute holds back.
std::atomic<uint16_t> g_tone_divisor{0};
uint16_t g_pc_divisor = 0;
std::atomic<bool> g_tone_silent{true};
ToneWave g_tone_wave;  // audio thread only

const char* program_name() {
    return g_settings.title != nullptr ? g_settings.title : program_invocation_short_name;
}

uint64_t now_us() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1000000 + static_cast<uint64_t>(t.tv_nsec) / 1000;
}

void sleep_until(uint64_t deadline_us) {
    timespec t;
    t.tv_sec = static_cast<time_t>(deadline_us / 1000000);
    t.tv_nsec = static_cast<long>(deadline_us % 1000000) * 1000;
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) continue;
}

// Ctrl+C in the terminal and SIGTERM end the program at once, wherever it
// is: a call that blocks (opening a file, a display that does not answer,
// the sound device) ends with it, in whichever thread the signal lands.
// Standard output is flushed after every write, so nothing is lost.
void on_signal(int number) {
    _exit(number == SIGINT ? host_status_interrupted : host_status_terminated);
}

// --- speaker ----------------------------------------------------------------

void fill_audio(void*, Uint8* stream, int bytes) {
    bool silent = fill_tone(&g_tone_wave, g_tone_divisor.load(std::memory_order_relaxed),
                            reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float)));
    g_tone_silent.store(silent, std::memory_order_relaxed);
}

// Runs open with standard error sent to /dev/null and returns its result.
template <typename Open>
int with_stderr_quiet(Open open) {
    fflush(stderr);
    int saved = dup(2);
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null >= 0) dup2(null, 2);
    int result = open();
    if (saved >= 0 && null >= 0) dup2(saved, 2);
    if (null >= 0) close(null);
    if (saved >= 0) close(saved);
    return result;
}

int open_audio_quietly();

// Sound libraries write their own complaints on standard error when there
// is no sound card; a program without a speaker just runs silently.
void open_audio() {
    g_sdl.audio_tried = true;
    with_stderr_quiet(open_audio_quietly);
}

int open_audio_quietly() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return -1;
    SDL_AudioSpec want{};
    want.freq = tone_sample_rate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = fill_audio;
    SDL_AudioSpec have{};
    g_sdl.audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    // Without a speaker the programs run silently.
    if (g_sdl.audio == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return g_sdl.audio != 0 ? 0 : -1;
}

// Stops the audio thread once a tone has faded out, so that silence costs
// nothing.
void rest_audio_if_silent() {
    if (g_sdl.audio == 0 || g_tone_divisor.load() != 0 || !g_tone_silent.load()) return;
    if (SDL_GetAudioDeviceStatus(g_sdl.audio) == SDL_AUDIO_PLAYING) SDL_PauseAudioDevice(g_sdl.audio, 1);
}

// --- the window -------------------------------------------------------------

void let_go() {
    if (g_sdl.audio != 0) {
        g_tone_divisor.store(0);
        // Let a sounding tone fade instead of cutting it with a click.
        uint64_t until = now_us() + 50000;
        while (!g_tone_silent.load() && now_us() < until) SDL_Delay(2);
        SDL_CloseAudioDevice(g_sdl.audio);
        g_sdl.audio = 0;
    }
    // The window goes with the connection to the display when the process
    // ends, and a desktop full screen changes no display mode, so nothing
    // is left to restore.  Taking SDL's video down by hand instead races
    // with its own event handling and can end the program through the X
    // library's error handler.
    if (!g_sdl.video_up) SDL_Quit();
    fflush(stdout);
}

[[noreturn]] void end_now(uint8_t status) {
    let_go();
    exit(status);
}

void open_window() {
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Display libraries that cannot use a display say why on standard error
    // in their own words; the program says it once, in one line.
    char reason[400];
    if (!start_display(reason, sizeof reason)) {
        fprintf(stderr, "%s: cannot open a window: %s\n", program_name(), reason);
        end_now(host_status_no_display);
    }
    // The picture is scaled here and only copied to the window, which X's
    // shared-memory images do with the least work; a rendering context
    // behind the surface would cost far more, above all without a graphics
    // card.  Other displays keep
    // SDL's own way of showing a window surface.
    if (strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    g_sdl.window = SDL_CreateWindow(program_name(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                    g_settings.window_width, g_settings.window_height,
                                    SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (g_sdl.window == nullptr) {
        fprintf(stderr, "%s: cannot open a window: %s\n", program_name(), SDL_GetError());
        end_now(host_status_no_display);
    }
    watch_window(g_sdl.window, program_name());
    SDL_SetWindowMinimumSize(g_sdl.window, graphics_width, graphics_height * 6 / 5);
    set_window_icon(g_sdl.window);
    if (g_settings.fullscreen) set_window_full_screen(g_sdl.window, true);
    // Keys are read as keys; no input method stands in between.
    SDL_StopTextInput();
    g_sdl.video_up = true;
}

bool cursor_phase(uint64_t at_us) {
    return (at_us / cursor_phase_us) % 2 == 0;
}

// Whether any character blinks, which changes the whole text screen with
// the blink phase, not only the cursor.
bool any_blinking(const PcScreen& screen) {
    for (const auto& row : screen.text)
        for (const TextCell& cell : row)
            if ((cell.attribute & 0x80) != 0) return true;
    return false;
}

// Draws the screen into the window now; with cursor_only, when only the
// cursor's blink has changed, just the rows around the cursor.
void draw(bool cursor_only = false) {
    const PcScreen& screen = *g_sdl.screen;
    bool graphics = screen.mode == graphics_mode;
    int w = graphics ? graphics_width : text_width;
    int h = graphics ? graphics_height : text_height;
    bool phase = cursor_phase(now_us());
    // Mode 13h goes through the DAC as it is scaled; text is drawn first.
    if (!graphics) render_text(screen, phase, phase, g_picture, w);

    SDL_Surface* surface = g_sdl.destroyed ? nullptr : SDL_GetWindowSurface(g_sdl.window);
    if (surface != nullptr && surface->w > 0 && surface->h > 0) {
        bool remap = surface->w != g_sdl.mapped_w || surface->h != g_sdl.mapped_h || w != g_sdl.mapped_picture_w ||
                     h != g_sdl.mapped_picture_h;
        if (remap) {
            lay_out_view(g_settings.scale, surface->w, surface->h, w, h, &g_sdl.view, &g_columns, &g_rows);
            g_sdl.mapped_w = surface->w;
            g_sdl.mapped_h = surface->h;
            g_sdl.mapped_picture_w = w;
            g_sdl.mapped_picture_h = h;
        }
        int first_y = 0, end_y = surface->h;
        if (cursor_only && !remap && !graphics && !any_blinking(screen)) {
            int top = screen.cursor_row * cell_height;
            rows_showing(g_sdl.view, g_rows, top, top + cell_height, &first_y, &end_y);
        }
        uint32_t format = surface->format->format;
        bool direct = format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
        if (end_y > first_y && SDL_LockSurface(surface) == 0) {
            auto scale = [&](uint32_t* pixels, int pitch) {
                if (graphics)
                    scale_graphics(screen, g_sdl.view, g_columns, g_rows, pixels, surface->w, first_y, end_y, pitch,
                                   g_row_cache);
                else
                    scale_view(g_picture, w, g_sdl.view, g_columns, g_rows, pixels, surface->w, first_y, end_y,
                               pitch, g_row_cache);
            };
            if (direct) {
                scale(static_cast<uint32_t*>(surface->pixels), surface->pitch / 4);
            } else {
                static std::vector<uint32_t> scaled;
                scaled.resize(static_cast<size_t>(surface->w) * surface->h);
                scale(scaled.data(), surface->w);
                SDL_ConvertPixels(surface->w, end_y - first_y, SDL_PIXELFORMAT_ARGB8888,
                                  scaled.data() + static_cast<size_t>(first_y) * surface->w, surface->w * 4, format,
                                  static_cast<uint8_t*>(surface->pixels) + first_y * surface->pitch,
                                  surface->pitch);
            }
            SDL_UnlockSurface(surface);
            SDL_Rect band{0, first_y, surface->w, end_y - first_y};
            SDL_UpdateWindowSurfaceRects(g_sdl.window, &band, 1);
        }
    }

    g_sdl.pending = false;
    g_sdl.shown_version = screen.version;
    g_sdl.shown_cursor = phase;
    g_sdl.last_present_us = now_us();
    if (host_sdl_presented != nullptr) host_sdl_presented(screen.mode, g_sdl.last_present_us);
    if (!g_sdl.audio_tried) open_audio();
}

// The text screen changes by itself when the cursor blinks.
bool blink_due(uint64_t at_us) {
    return g_sdl.video_up && g_sdl.screen != nullptr && g_sdl.screen->mode != graphics_mode &&
           cursor_phase(at_us) != g_sdl.shown_cursor;
}

uint64_t next_blink_us(uint64_t at_us) {
    return (at_us / cursor_phase_us + 1) * cursor_phase_us;
}

void toggle_fullscreen() {
    set_window_full_screen(g_sdl.window, !window_full_screen(g_sdl.window));
}

// The speaker sounds what the PC asks for unless muted or paused.
void sound_tone() {
    uint16_t divisor = g_sdl.muted || g_sdl.paused ? 0 : g_pc_divisor;
    g_tone_divisor.store(divisor);
    if (divisor != 0 && g_sdl.audio != 0) SDL_PauseAudioDevice(g_sdl.audio, 0);
}

void toggle_mute() {
    g_sdl.muted = !g_sdl.muted;
    sound_tone();
}

void capture() {
    if (g_sdl.screen == nullptr) return;
    std::string path, error;
    if (!capture_screen(*g_sdl.screen, cursor_phase(now_us()), g_settings.capture_dir, program_name(), &path,
                        &error))
        fprintf(stderr, "%s: no screenshot: %s\n", program_name(), error.c_str());
}

void set_paused(bool paused) {
    if (paused == g_sdl.paused || g_sdl.window == nullptr) return;
    g_sdl.paused = paused;
    std::string title = program_name();
    SDL_SetWindowTitle(g_sdl.window, paused ? (title + " (paused)").c_str() : title.c_str());
    sound_tone();
}

void queue_input(HostInput input) {
    // Ctrl+Break and the close button are answered at once, paused or not.
    set_paused(false);
    if (g_sdl.input_count == input_capacity) return;
    g_sdl.input[(g_sdl.input_head + g_sdl.input_count) % input_capacity] = input;
    ++g_sdl.input_count;
}

void window_closed() {
    if (++g_sdl.closes > 1) end_now(host_status_second_close);
    // One Esc ends the show, the other ends the closing wait.
    queue_input({false, 27, 0x01});
    queue_input({false, 27, 0x01});
}

// While paused the PC waits here, at whatever host call it made, and its
// clock stands still; the window keeps answering and redrawing.
void hold_while_paused() {
    if (!g_sdl.paused) return;
    uint64_t since = now_us();
    while (g_sdl.paused) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, static_cast<int>(longest_event_wait_us / 1000)) != 0) {
            host_sdl_handle_event(event);
            while (SDL_PollEvent(&event) != 0) host_sdl_handle_event(event);
        }
        if (g_sdl.pending || blink_due(now_us())) draw(!g_sdl.pending);
        rest_audio_if_silent();
    }
    g_sdl.paused_us += now_us() - since;
}

void take_input() {
    if (!g_sdl.video_up) return;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) host_sdl_handle_event(event);
    // A window that another client destroys is closed as its close button
    // closes it; nothing is drawn into it any more.
    if (window_destroyed() && !g_sdl.destroyed) {
        g_sdl.destroyed = true;
        window_closed();
    }
    rest_audio_if_silent();
    hold_while_paused();
}

// The PC's clock: the monotonic clock less the time spent paused.
uint64_t pc_now_us() {
    return now_us() - g_sdl.paused_us;
}

}  // namespace

void host_sdl_handle_event(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN: {
            BiosKey key = translate_sdl_key(event.key.keysym.sym, event.key.keysym.mod);
            switch (key.action) {
                // The PC's keyboard rests while it is paused.
                case KeyAction::Type:
                    if (!g_sdl.paused) queue_input({false, key.character, key.scan});
                    break;
                case KeyAction::Break: queue_input({true, 0, 0}); break;
                case KeyAction::ToggleFullscreen:
                    if (g_sdl.window != nullptr) toggle_fullscreen();
                    break;
                case KeyAction::Capture: capture(); break;
                case KeyAction::TogglePause:
                    if (event.key.repeat == 0) set_paused(!g_sdl.paused);
                    break;
                case KeyAction::ToggleMute:
                    if (event.key.repeat == 0) toggle_mute();
                    break;
                case KeyAction::None: break;
            }
            break;
        }
        case SDL_QUIT: window_closed(); break;
        case SDL_SYSWMEVENT: note_window_event(event); break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                window_closed();
            else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                     event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                g_sdl.pending = g_sdl.screen != nullptr;
            break;
        default: break;
    }
}

void host_start() {
    // Precise wake-ups for the end of each pause.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A report written into a pipe that nobody reads fails as a write; the
    // program still ends with the report's code.
    signal(SIGPIPE, SIG_IGN);
}

void host_present(const PcScreen& screen) {
    g_sdl.screen = &screen;
    if (!g_sdl.video_up) {
        open_window();
        draw();
        return;
    }
    if (screen.version != g_sdl.shown_version) g_sdl.pending = true;
}

bool host_take_input(HostInput* input) {
    if (g_sdl.input_count == 0) {
        take_input();
        // Frames without a pause reach the window at a monitor's pace.
        if (g_sdl.video_up && g_sdl.pending && now_us() - g_sdl.last_present_us >= least_present_interval_us)
            draw();
    }
    if (g_sdl.input_count == 0) return false;
    *input = g_sdl.input[g_sdl.input_head];
    g_sdl.input_head = static_cast<uint8_t>((g_sdl.input_head + 1) % input_capacity);
    --g_sdl.input_count;
    return true;
}

uint64_t host_now_us() {
    return pc_now_us();
}

void host_wait(uint64_t pc_deadline_us, bool until_input) {
    for (;;) {
        take_input();
        if (until_input && g_sdl.input_count > 0) return;
        // The deadline is on the PC's clock, which a pause holds back.
        uint64_t deadline_us = pc_deadline_us == host_forever ? host_forever : pc_deadline_us + g_sdl.paused_us;
        uint64_t at = now_us();
        if (g_sdl.video_up && (g_sdl.pending || blink_due(at))) {
            draw(!g_sdl.pending);
            at = now_us();
        }
        if (at >= deadline_us) return;
        uint64_t remaining = deadline_us - at;
        if (remaining <= precise_tail_us) {
            sleep_until(deadline_us);
            take_input();
            return;
        }
        uint64_t wake = deadline_us - precise_tail_us;
        if (wake - at > longest_event_wait_us) wake = at + longest_event_wait_us;
        if (g_sdl.video_up && g_sdl.screen != nullptr && g_sdl.screen->mode != graphics_mode) {
            uint64_t blink = next_blink_us(at);
            if (blink < wake) wake = blink;
        }
        if (g_sdl.video_up) {
            int ms = static_cast<int>((wake - at) / 1000);
            if (ms > 0)
                SDL_WaitEventTimeout(nullptr, ms);
            else
                sleep_until(wake);
        } else {
            sleep_until(wake);
        }
    }
}

void host_tone(uint16_t divisor) {
    g_pc_divisor = divisor;
    sound_tone();
}

uint16_t host_sdl_sounding_divisor() {
    return g_tone_divisor.load();
}

void host_sdl_configure(const HostSdlSettings& settings) {
    g_settings = settings;
    g_sdl.muted = settings.muted;
}

void host_write_output(const char* text, size_t length) {
    fwrite(text, 1, length, stdout);
    fflush(stdout);
}

void host_exit(uint8_t status) {
    end_now(status);
}
