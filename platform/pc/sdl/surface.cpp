// surface.cpp -- the window's pixels: memory shared with the X server
// where there is one that shares it (x11.cpp), buffers shared with the
// compositor on Wayland (wayland.cpp), else SDL's window surface, drawn
// into directly when it holds 32-bit pixels, else in a picture of our own
// that is converted rectangle by rectangle.
#include "platform/pc/sdl/surface.h"

#include <SDL2/SDL.h>

#include <vector>

#include "platform/pc/sdl/wayland.h"
#include "platform/pc/sdl/x11.h"

namespace {

struct Surface {
    SDL_Surface* surface;  // the last one drawn into
    void* pixels;
    int w, h;
    bool direct;
    std::vector<uint32_t> staging;  // for any other pixel format
};
Surface g_surface;

}  // namespace

void canvas_start(SDL_Window* window) {
    if (!x_shared_start(window)) wayland_start(window);
}

bool canvas_begin(SDL_Window* window, Canvas* canvas) {
    // SDL's window surface is never made on Wayland once the surface is
    // ours: SDL would attach buffers of its own to it.
    if (wayland_started()) return wayland_begin(window, canvas);
    if (x_shared_started()) {
        int w = 0, h = 0;
        SDL_GetWindowSizeInPixels(window, &w, &h);
        if (w <= 0 || h <= 0) return false;
        if (x_shared_begin(w, h, canvas)) return true;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr || surface->w <= 0 || surface->h <= 0) return false;
    if (SDL_LockSurface(surface) != 0) return false;
    Surface& s = g_surface;
    // SDL makes a new surface whenever the window's size changes.
    bool fresh = surface != s.surface || surface->pixels != s.pixels || surface->w != s.w || surface->h != s.h;
    s.surface = surface;
    s.pixels = surface->pixels;
    s.w = surface->w;
    s.h = surface->h;
    uint32_t format = surface->format->format;
    s.direct = format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
    if (s.direct) {
        *canvas = {static_cast<uint32_t*>(surface->pixels), surface->w, surface->h, surface->pitch / 4, fresh};
    } else {
        s.staging.resize(static_cast<size_t>(surface->w) * surface->h);
        *canvas = {s.staging.data(), surface->w, surface->h, surface->w, fresh};
    }
    return true;
}

void canvas_show(SDL_Window* window, const Rect* rects, int count) {
    if (wayland_started()) {
        wayland_show(rects, count);
        return;
    }
    if (x_shared_started()) {
        x_shared_show(rects, count);
        return;
    }
    Surface& s = g_surface;
    SDL_Surface* surface = s.surface;
    static std::vector<SDL_Rect> sdl_rects;
    sdl_rects.clear();
    for (int i = 0; i < count; ++i) {
        Rect r = rects[i];
        if (r.w <= 0 || r.h <= 0) continue;
        if (!s.direct) {
            const uint32_t* from = s.staging.data() + static_cast<size_t>(r.y) * s.w + r.x;
            uint8_t* to = static_cast<uint8_t*>(surface->pixels) + r.y * surface->pitch +
                          r.x * surface->format->BytesPerPixel;
            SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_ARGB8888, from, s.w * 4, surface->format->format, to,
                              surface->pitch);
        }
        sdl_rects.push_back({r.x, r.y, r.w, r.h});
    }
    SDL_UnlockSurface(surface);
    if (!sdl_rects.empty()) SDL_UpdateWindowSurfaceRects(window, sdl_rects.data(), static_cast<int>(sdl_rects.size()));
}

bool canvas_shared() {
    return x_shared_started() || wayland_started();
}

bool canvas_input_waiting() {
    return wayland_started() ? wayland_input_waiting() : x_shared_input_waiting();
}

void canvas_wait(uint64_t deadline_us) {
    if (wayland_started())
        wayland_wait(deadline_us);
    else
        x_shared_wait(deadline_us);
}
