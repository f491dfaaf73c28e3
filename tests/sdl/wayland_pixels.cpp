// wayland_pixels.cpp -- helper of the Wayland window tests: on a Wayland
// display the window host's pixels go through its own shared-memory
// buffers, in the output's device pixels, with neither EGL nor a Vulkan
// loader in the process, and each present reaches the screen whole,
// present after present, although each changes only a band of the screen
// and the buffers take turns: also when every pixel is sent again, as after
// the window was hidden, where the compositor takes the whole buffer.
//
//   wayland_pixels WxH SCALE [--sizes-only]   full screen on an output
//                              whose mode is W x H device pixels, at the
//                              scale SCALE (whole, or fractional as 1.25 on
//                              a compositor that offers fractional scales),
//                              the screen read back with grim, or with
//                              --sizes-only (a compositor grim cannot read)
//                              only the buffers' size and scale looked at;
//                              exit status 0 when so, 1 with the reason on
//                              standard error
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <string>
#include <vector>

#include "platform/pc/kit/picture.h"
#include "platform/pc/kit/program.h"
#include "platform/pc/pc.h"
#include "platform/pc/sdl/sdl_host.h"
#include "platform/pc/sdl/wayland.h"
#include "platform/pc/kit/window_host.h"
#include "platform/pc/sdl/window.h"
#include "platform/platform.h"

namespace {

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "wayland_pixels: %s\n", why.c_str());
    std::fflush(stdout);
    _exit(1);
}

struct Screen {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
};

// The whole output as grim sees it, in device pixels.
bool read_screen(Screen* screen) {
    FILE* grim = popen("grim -t ppm - 2>/dev/null", "r");
    if (grim == nullptr) return false;
    int max = 0;
    bool ok = std::fscanf(grim, "P6 %d %d %d", &screen->w, &screen->h, &max) == 3 && max == 255 &&
              std::fgetc(grim) != EOF;
    if (ok) {
        screen->rgb.resize(static_cast<size_t>(screen->w) * screen->h * 3);
        ok = std::fread(screen->rgb.data(), 1, screen->rgb.size(), grim) == screen->rgb.size();
    }
    pclose(grim);
    return ok;
}

// The PC's screen is 20 bands of 10 rows; bands up to last are green, the
// rest red.  Whether every device pixel of the middle row of each band
// shows its colour.
bool shows_bands(const Screen& screen, int last, std::string* why) {
    for (int band = 0; band < 20; ++band) {
        int y = (band * 10 + 5) * screen.h / graphics_height;
        uint32_t want = band <= last ? 0x00FF00 : 0xFF0000;
        for (int x = 0; x < screen.w; ++x) {
            const uint8_t* p = &screen.rgb[(static_cast<size_t>(y) * screen.w + x) * 3];
            uint32_t got = static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
            if (got != want) {
                char text[160];
                std::snprintf(text, sizeof text, "band %d (device row %d, column %d) shows %06X, not %06X", band, y,
                              x, got, want);
                *why = text;
                return false;
            }
        }
    }
    return true;
}

bool loaded(const char* library) {
    FILE* maps = std::fopen("/proc/self/maps", "r");
    if (maps == nullptr) return false;
    char line[512];
    bool found = false;
    while (!found && std::fgets(line, sizeof line, maps) != nullptr) found = std::strstr(line, library) != nullptr;
    std::fclose(maps);
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    int output_w = 0, output_h = 0;
    bool sizes_only = argc == 4 && std::strcmp(argv[3], "--sizes-only") == 0;
    // The scale in 120ths, as the fractional-scale protocol has it.
    int scale_120 = argc >= 3 ? static_cast<int>(std::atof(argv[2]) * 120 + 0.5) : 0;
    if ((argc != 3 && !sizes_only) || std::sscanf(argv[1], "%dx%d", &output_w, &output_h) != 2 || scale_120 < 120)
        return std::fprintf(stderr, "usage: wayland_pixels WxH SCALE [--sizes-only]\n"), 2;
    WindowSettings settings;
    settings.title = "wayland_pixels";
    settings.fullscreen = true;
    window_start_host(settings, &sdl_window_backend);
    start_platform();
    set_video_mode(graphics_mode);
    // Register 1 red, 2 green.
    uint8_t dac[dac_bytes] = {};
    dac[1 * 3] = 63;
    dac[2 * 3 + 1] = 63;
    load_dac_block(0, 256, dac);
    static uint8_t pixels[frame_buffer_bytes];
    memset(pixels, 1, sizeof pixels);
    write_frame_buffer(0, pixels, frame_buffer_bytes);
    // The window opens at the first pause, and goes full screen soon after.
    for (int i = 0; i < 200; ++i) {
        pause_ms(10);
        int w = 0, h = 0;
        SDL_GetWindowSize(host_sdl_window(), &w, &h);
        if ((w * scale_120 + 60) / 120 == output_w && (h * scale_120 + 60) / 120 == output_h) break;
    }
    pause_ms(100);
    if (!wayland_started()) fail("the window's pixels are not the host's own buffers");
    int shown_w = 0, shown_h = 0, shown_scale = 0;
    wayland_shown_size(&shown_w, &shown_h, &shown_scale);
    if (shown_w != output_w || shown_h != output_h || shown_scale != scale_120)
        fail("the buffers are " + std::to_string(shown_w) + " x " + std::to_string(shown_h) + " at scale " +
                    std::to_string(shown_scale) + "/120, not the output's device pixels");
    for (const char* library : {"libEGL", "libGL", "libvulkan"})
        if (loaded(library)) fail(std::string(library) + " is loaded");
    if (sizes_only) end_program(0);

    for (int band = 0; band < 20; ++band) {
        memset(pixels + band * 10 * graphics_width, 2, 10 * graphics_width);
        write_frame_buffer(0, pixels, frame_buffer_bytes);
        // The compositor takes only what is marked as changed, save when
        // every pixel is sent again (after the display lost them, which
        // comes as an event): then the whole buffer must be right, the
        // band that changed with it.
        if (band % 2 == 1) {
            SDL_Event exposed{};
            exposed.type = SDL_WINDOWEVENT;
            exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
            exposed.window.windowID = SDL_GetWindowID(host_sdl_window());
            SDL_PushEvent(&exposed);
        }
        pause_ms(20);
        // The compositor shows it in its own time; it has it soon after.
        Screen screen;
        std::string why;
        bool shown = false;
        for (int look = 0; look < 100 && !shown; ++look) {
            shown = read_screen(&screen) && screen.w == output_w && screen.h == output_h &&
                    shows_bands(screen, band, &why);
            if (!shown) pause_ms(20);
        }
        if (!shown) fail("a present never reached the screen whole: " + why);
    }
    end_program(0);
}
