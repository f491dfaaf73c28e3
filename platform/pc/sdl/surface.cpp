// surface.cpp -- the window's pixels: memory shared with the X server
// where there is one that shares it (x11.cpp), buffers shared with the
// compositor on Wayland (wayland.cpp), else SDL's window surface, drawn
// into directly when it holds 32-bit pixels, else in a picture of our own
// that is converted rectangle by rectangle; each a path of its own, chosen
// once when the window opens.
#include "platform/pc/sdl/surface.h"

#include <SDL2/SDL.h>

#include <vector>

#include "platform/pc/sdl/wayland.h"
#include "platform/pc/sdl/x11.h"

namespace {

// One way of getting the pixels to the display, chosen when the window
// opens.
struct PresentPath {
    bool (*begin)(SDL_Window* window, Canvas* canvas);
    void (*show)(SDL_Window* window, const Rect* rects, int count);
    // The pixels are shared with the display server, whose connection the
    // host then watches itself.
    bool shared;
    bool (*input_waiting)();
    void (*wait)(uint64_t deadline_us);
};

struct Surface {
    SDL_Surface* surface;  // the last one drawn into
    void* pixels;
    int w, h;
    bool direct;
    std::vector<uint32_t> staging;  // for any other pixel format
};
Surface g_surface;

bool sdl_begin(SDL_Window* window, Canvas* canvas) {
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

void sdl_show(SDL_Window* window, const Rect* rects, int count) {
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

bool nothing_waiting() {
    return false;
}

void no_wait(uint64_t) {}

// SDL's window surface, anywhere else.
constexpr PresentPath sdl_path = {sdl_begin, sdl_show, false, nothing_waiting, no_wait};

const PresentPath* g_path = &sdl_path;

// X's shared image, until the server will not share the pixels after all:
// SDL's surface from then on.
bool x_begin(SDL_Window* window, Canvas* canvas) {
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window, &w, &h);
    if (w <= 0 || h <= 0) return false;
    if (x_shared_begin(w, h, canvas)) return true;
    g_path = &sdl_path;
    return sdl_begin(window, canvas);
}

void x_show(SDL_Window*, const Rect* rects, int count) {
    x_shared_show(rects, count);
}

constexpr PresentPath x_path = {x_begin, x_show, true, x_shared_input_waiting, x_shared_wait};

// Wayland's buffers of our own; SDL's window surface is never made once the
// surface is ours: SDL would attach buffers of its own to it.
void wayland_show_rects(SDL_Window*, const Rect* rects, int count) {
    wayland_show(rects, count);
}

constexpr PresentPath wayland_path = {wayland_begin, wayland_show_rects, true, wayland_input_waiting, wayland_wait};

}  // namespace

void canvas_start(SDL_Window* window) {
    if (x_shared_start(window))
        g_path = &x_path;
    else if (wayland_start(window))
        g_path = &wayland_path;
    else
        g_path = &sdl_path;
}

bool canvas_begin(SDL_Window* window, Canvas* canvas) {
    return g_path->begin(window, canvas);
}

void canvas_show(SDL_Window* window, const Rect* rects, int count) {
    g_path->show(window, rects, count);
}

bool canvas_shared() {
    return g_path->shared;
}

bool canvas_input_waiting() {
    return g_path->input_waiting();
}

void canvas_wait(uint64_t deadline_us) {
    g_path->wait(deadline_us);
}
