// shared_pixels.cpp -- helper of the window tests: on an X server that
// shares memory with the program, the window host's pixels go through the
// shared image, and each present reaches the window whole, present after
// present, although none waits for the server.
//
//   shared_pixels    on the X display of DISPLAY; exit status 0 when so,
//                    1 with the reason on standard error
// The window's rules come before X's headers, whose None is a macro.
#include "platform/pc/kit/window_host.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>

#include "platform/pc/kit/picture.h"
#include "platform/pc/kit/program.h"
#include "platform/pc/pc.h"
#include "platform/pc/sdl/window.h"
#include "platform/pc/sdl/x11.h"
#include "platform/platform.h"

namespace {

int fail(const char* why) {
    std::fprintf(stderr, "shared_pixels: %s\n", why);
    return 1;
}

// Whether every sampled pixel of the window shows rgb (0xRRGGBB).
bool window_shows(Display* display, Window window, int w, int h, uint32_t rgb) {
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes,
                              ZPixmap);
    if (image == nullptr) return false;
    bool all = true;
    for (int y = 0; y < h && all; y += 7)
        for (int x = 0; x < w && all; x += 5) all = (XGetPixel(image, x, y) & 0xFFFFFF) == rgb;
    XDestroyImage(image);
    return all;
}

}  // namespace

int main() {
    WindowSettings settings;
    settings.title = "shared_pixels";
    window_start_host(settings, &sdl_window_backend);
    start_platform();
    set_video_mode(graphics_mode);
    // Register 1 red, 2 green; the whole screen in one of them, by turns.
    uint8_t dac[dac_bytes] = {};
    dac[1 * 3] = 63;
    dac[2 * 3 + 1] = 63;
    load_dac_block(0, 256, dac);
    static uint8_t pixels[frame_buffer_bytes];

    Display* own = XOpenDisplay(nullptr);
    if (own == nullptr) return fail("no display of its own to look with");
    Window window = 0;
    for (int turn = 0; turn < 20; ++turn) {
        uint8_t index = static_cast<uint8_t>(1 + turn % 2);
        memset(pixels, index, sizeof pixels);
        write_frame_buffer(0, pixels, frame_buffer_bytes);
        // The pause shows the frame: the window opens at the first.
        pause_ms(20);
        if (turn == 0) {
            if (!x_shared_started()) return fail("the window's pixels are not shared with the X server");
            SDL_SysWMinfo info;
            SDL_VERSION(&info.version);
            if (!SDL_GetWindowWMInfo(host_sdl_window(), &info)) return fail("no X window");
            window = info.info.x11.window;
        }
        int w = 0, h = 0;
        SDL_GetWindowSizeInPixels(host_sdl_window(), &w, &h);
        uint32_t rgb = dac_to_8bit(dac[index * 3]) << 16 | dac_to_8bit(dac[index * 3 + 1]) << 8;
        // The server copies in its own time; it has the picture soon after.
        bool shown = false;
        for (int look = 0; look < 200 && !shown; ++look) {
            shown = window_shows(own, window, w, h, rgb);
            if (!shown) pause_ms(10);
        }
        if (!shown) return fail("a present never reached the window whole");
    }
    if (!x_shared_started()) return fail("the window's pixels stopped being shared");
    XCloseDisplay(own);
    end_program(0);
}
