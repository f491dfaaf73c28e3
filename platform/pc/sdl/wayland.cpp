// wayland.cpp -- the SDL host's own dealings with Wayland, all in this
// file: SDL keeps the connection, the window and its surface, and these
// requests go over the same connection, on an event queue of their own so
// that SDL's dispatch and ours never take each other's events.
//
// SDL 2.26 gives every window on Wayland a rendering context unless the
// window is one for Vulkan; the context needs EGL, which costs some forty
// milliseconds to load before the window opens, and without a working EGL
// the window does not open at all.  The program draws in software, so its
// window is made "for Vulkan" against a stand-in for the Vulkan loader
// that this file exports: it answers the one question SDL asks of it (the
// surface extensions are there) and nothing ever calls it again.
//
// The window's pixels are shared-memory buffers of the compositor's wl_shm,
// attached to a surface of our own that lies over SDL's as its
// subsurface, in the subsurface mode where its commits take effect at once.
// SDL's own surface is left to SDL, with a black buffer under ours: SDL
// 2.26 marks the whole of its surface damaged after every frame the
// compositor shows of it, which with our buffers attached there would have
// the compositor take the whole window again at every present.  SDL's
// window surface is never made, so SDL attaches nothing.  Our surface takes
// no input: the pointer and the keys go to SDL's.
//
// A present draws into a buffer that the compositor has let go, attaches
// it with damage for the changed rectangles and goes on.  A buffer is two
// or more presents behind the one shown, so each buffer keeps the
// rectangles changed since it was last brought up to date, and they are
// copied into it from the buffer shown last once the present has drawn,
// where it has not drawn (before, when the present will send every pixel
// without drawing them all: after the display lost them).  The
// buffers are in the output's device pixels: the window's size times SDL's
// whole factor as the buffer scale, or, where the compositor offers
// fractional scales and viewports, times the scale it prefers, shown at the
// window's size through a viewport.
#include "platform/pc/sdl/wayland.h"

// clang-format off
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <SDL2/SDL_vulkan.h>
#include <wayland-client.h>
// clang-format on
#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include "platform/pc/sdl/sdl_host.h"
#include "platform/pc/sdl/wayland_keys.h"
#include "platform/pc/sdl/window.h"

// --- SDL's window without a rendering context --------------------------------------

namespace {

struct ExtensionProperties {
    char name[256];
    uint32_t version;
};

// vkEnumerateInstanceExtensionProperties as SDL calls it: the two
// extensions that a Wayland window for Vulkan needs.
int32_t list_extensions(const char*, uint32_t* count, ExtensionProperties* properties) {
    static const char* const names[] = {"VK_KHR_surface", "VK_KHR_wayland_surface"};
    constexpr uint32_t total = 2;
    if (properties == nullptr) {
        *count = total;
        return 0;
    }
    uint32_t given = *count < total ? *count : total;
    for (uint32_t i = 0; i < given; ++i) {
        properties[i] = {};
        strcpy(properties[i].name, names[i]);
        properties[i].version = 1;
    }
    *count = given;
    constexpr int32_t incomplete = 5;
    return given < total ? incomplete : 0;
}

}  // namespace

using VoidFunction = void (*)();

// The stand-in loader: SDL finds it in the program itself (a library named
// "" is the program), and the link exports it for that.
extern "C" __attribute__((visibility("default"))) VoidFunction vkGetInstanceProcAddr(void*, const char* name) {
    if (strcmp(name, "vkEnumerateInstanceExtensionProperties") == 0)
        return reinterpret_cast<VoidFunction>(&list_extensions);
    return nullptr;
}

uint32_t wayland_keep_context_out() {
    return SDL_Vulkan_LoadLibrary("") == 0 ? SDL_WINDOW_VULKAN : 0;
}

void wayland_keep_context_out_failed() {
    SDL_Vulkan_UnloadLibrary();
}

// --- the protocols beside the core one ----------------------------------------------

// Viewports and fractional scales, written out as the compositor knows them:
// the few requests and the one event used here.
namespace {

const wl_interface* no_types[] = {nullptr, nullptr, nullptr, nullptr};

extern const wl_interface viewport_interface;
extern const wl_interface fractional_scale_interface;

const wl_interface* get_viewport_types[] = {&viewport_interface, &wl_surface_interface};
const wl_message viewporter_requests[] = {
    {"destroy", "", no_types},
    {"get_viewport", "no", get_viewport_types},
};
const wl_interface viewporter_interface = {"wp_viewporter", 1, 2, viewporter_requests, 0, nullptr};

const wl_message viewport_requests[] = {
    {"destroy", "", no_types},
    {"set_source", "ffff", no_types},
    {"set_destination", "ii", no_types},
};
const wl_interface viewport_interface = {"wp_viewport", 1, 3, viewport_requests, 0, nullptr};

const wl_interface* get_fractional_scale_types[] = {&fractional_scale_interface, &wl_surface_interface};
const wl_message fractional_scale_manager_requests[] = {
    {"destroy", "", no_types},
    {"get_fractional_scale", "no", get_fractional_scale_types},
};
const wl_interface fractional_scale_manager_interface = {"wp_fractional_scale_manager_v1", 1, 2,
                                                         fractional_scale_manager_requests, 0, nullptr};

const wl_message fractional_scale_requests[] = {{"destroy", "", no_types}};
const wl_message fractional_scale_events[] = {{"preferred_scale", "u", no_types}};
const wl_interface fractional_scale_interface = {"wp_fractional_scale_v1", 1, 1, fractional_scale_requests, 1,
                                                 fractional_scale_events};

constexpr uint32_t get_viewport_request = 1;
constexpr uint32_t set_destination_request = 2;
constexpr uint32_t get_fractional_scale_request = 1;

wl_proxy* new_object(void* factory, uint32_t request, const wl_interface* interface, wl_surface* surface) {
    wl_proxy* proxy = static_cast<wl_proxy*>(factory);
    return wl_proxy_marshal_flags(proxy, request, interface, wl_proxy_get_version(proxy), 0, nullptr, surface);
}

struct FractionalScaleListener {
    void (*preferred_scale)(void* data, wl_proxy* fractional_scale, uint32_t scale);
};

// --- the window's pixels --------------------------------------------------------------

constexpr int most_buffers = 4;
// The scales of the fractional-scale protocol are in 120ths.
constexpr int whole = 120;

struct Buffer {
    wl_buffer* buffer;  // nullptr: no buffer in this place
    uint32_t* pixels;
    size_t bytes;
    bool busy;   // attached, and not yet let go by the compositor
    bool holds;  // holds a picture of the buffers' size
    // What changed since the buffer was last brought up to date.
    bool behind_all;
    int behind_count;
    Rect behind[most_changes];
};

// The buffers' size: the window's in the compositor's units (logical), in
// device pixels, and the scale between them.
struct Size {
    int logical_w, logical_h;
    int w, h;
    int scale;       // in 120ths
    bool viewport;   // a scale of no whole factor, shown through a viewport
    int sdl_factor;  // the whole factor that SDL sets as its surface's scale
    int sdl_w, sdl_h;  // SDL's own size in pixels
};

// What lies under our surface: SDL's, with a black buffer of its own.
struct Under {
    wl_buffer* buffer;
    void* pixels;
    size_t bytes;
    int w, h;  // the buffer's size
};

struct Wayland {
    bool started;
    SDL_Window* window;
    wl_display* display;
    wl_surface* sdl_surface;
    wl_event_queue* queue;
    wl_compositor* compositor;
    wl_subcompositor* subcompositor;
    wl_surface* surface;  // ours, over SDL's
    wl_subsurface* subsurface;
    Under under;
    wl_shm* shm;
    wl_proxy* viewporter;
    wl_proxy* fractional_manager;
    wl_proxy* fractional;
    wl_proxy* viewport;
    uint32_t preferred;  // the compositor's preferred scale in 120ths, 0 until it says
    Size size;
    Buffer buffers[most_buffers];
    int drawing;  // the buffer between begin and show, or -1
    int latest;   // the buffer shown last, holding the newest picture, or -1
    uint64_t last_looked_us;
    uint64_t under_committed_us;  // when SDL's surface was last committed
    // What the buffer being drawn lacks of the picture shown last, copied
    // in at its present where that present does not draw over it: from the
    // buffer catch_up_from.
    int catch_up_from;
    int catch_up_count;
    Rect catch_up[most_changes];
    // The display lost the window's contents: the next present sends every
    // pixel again, drawing only what changed, so the buffer is brought up
    // to date whole before it is drawn into.
    bool resend_coming;
};
Wayland g_wayland = {};

// The PC asks several times a frame, all at once, whether input waits: the
// connection is looked at once a millisecond at most.
constexpr uint64_t looking_interval_us = 1000;

// Where the compositor leaves the decorations to the window, libdecor hangs
// them (title bar, borders, shadow) under SDL's surface, on subsurfaces
// whose changes show only with a commit of SDL's surface, which SDL makes
// only as the window is configured: so that they show, and follow the
// focus, the pointer and the title, SDL's surface is committed a few times
// a second too.  (Each such commit has the compositor take the whole
// window again, as SDL marks its surface damaged after every frame shown.)
constexpr uint64_t under_commit_interval_us = 250000;

// A broken connection ends the program, as on X, with one line.
void check_connection() {
    wl_display* display = g_wayland.display;
    int error = wl_display_get_error(display);
    if (error == 0) return;
    const wl_interface* interface = nullptr;
    uint32_t id = 0;
    uint32_t code = error == EPROTO ? wl_display_get_protocol_error(display, &interface, &id) : 0;
    if (error == EPROTO)
        fprintf(stderr, "%s: the display refused a request: %s error %u\n", program_name(),
                interface != nullptr ? interface->name : "protocol", code);
    else
        fprintf(stderr, "%s: the connection to the display is lost\n", program_name());
    fflush(stdout);
    _exit(host_status_no_display);
}

void flush() {
    wl_display* display = g_wayland.display;
    while (wl_display_flush(display) < 0 && errno == EAGAIN) {
        pollfd p{wl_display_get_fd(display), POLLOUT, 0};
        poll(&p, 1, -1);
    }
    check_connection();
}

// Reads what the compositor has sent, waiting up to timeout (none: as long
// as it takes), and handles what is for this file; SDL's part waits for
// SDL.  Whether anything came.
bool take_events(const timespec* timeout) {
    Wayland& s = g_wayland;
    while (wl_display_prepare_read_queue(s.display, s.queue) != 0)
        wl_display_dispatch_queue_pending(s.display, s.queue);
    flush();
    pollfd p{wl_display_get_fd(s.display), POLLIN, 0};
    bool came = ppoll(&p, 1, timeout, nullptr) > 0;
    if (came)
        wl_display_read_events(s.display);
    else
        wl_display_cancel_read(s.display);
    wl_display_dispatch_queue_pending(s.display, s.queue);
    check_connection();
    return came;
}

// Whether SDL's own queue holds events that SDL has not handled yet.
bool sdl_events_queued() {
    wl_display* display = g_wayland.display;
    if (wl_display_prepare_read(display) != 0) return true;
    wl_display_cancel_read(display);
    return false;
}

void on_release(void* data, wl_buffer*) {
    static_cast<Buffer*>(data)->busy = false;
}
const wl_buffer_listener release_listener = {on_release};

void on_preferred_scale(void*, wl_proxy*, uint32_t scale) {
    if (scale == g_wayland.preferred) return;
    g_wayland.preferred = scale;
    window_redraw_all();
}
const FractionalScaleListener fractional_listener = {on_preferred_scale};

void on_global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    Wayland& s = g_wayland;
    if (strcmp(interface, wl_shm_interface.name) == 0)
        s.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    else if (strcmp(interface, wl_compositor_interface.name) == 0)
        s.compositor = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, version < 4 ? version : 4));
    else if (strcmp(interface, wl_subcompositor_interface.name) == 0)
        s.subcompositor =
            static_cast<wl_subcompositor*>(wl_registry_bind(registry, name, &wl_subcompositor_interface, 1));
    else if (strcmp(interface, viewporter_interface.name) == 0)
        s.viewporter = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &viewporter_interface, 1));
    else if (strcmp(interface, fractional_scale_manager_interface.name) == 0)
        s.fractional_manager =
            static_cast<wl_proxy*>(wl_registry_bind(registry, name, &fractional_scale_manager_interface, 1));
}
void on_global_remove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener registry_listener = {on_global, on_global_remove};

void drop_buffer(Buffer& b) {
    if (b.buffer == nullptr) return;
    wl_buffer_destroy(b.buffer);
    munmap(b.pixels, b.bytes);
    b = Buffer{};
}

// A shared-memory buffer of w x h pixels, black.
wl_buffer* shared_buffer(int w, int h, void** pixels, size_t* bytes) {
    size_t stride = static_cast<size_t>(w) * 4;
    *bytes = stride * static_cast<size_t>(h);
    int fd = memfd_create("window-pixels", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    *pixels = ftruncate(fd, static_cast<off_t>(*bytes)) == 0
                  ? mmap(nullptr, *bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                  : MAP_FAILED;
    if (*pixels == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    wl_shm_pool* pool = wl_shm_create_pool(g_wayland.shm, fd, static_cast<int32_t>(*bytes));
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, w, h, static_cast<int32_t>(stride), WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

bool make_buffer(Buffer& b, int w, int h) {
    void* pixels = nullptr;
    size_t bytes = 0;
    wl_buffer* buffer = shared_buffer(w, h, &pixels, &bytes);
    if (buffer == nullptr) return false;
    b = Buffer{};
    b.buffer = buffer;
    b.pixels = static_cast<uint32_t*>(pixels);
    b.bytes = bytes;
    wl_buffer_add_listener(buffer, &release_listener, &b);
    // Its pages at once, in one call, rather than one fault at a time as the
    // first picture is drawn.
#ifdef MADV_POPULATE_WRITE
    madvise(pixels, bytes, MADV_POPULATE_WRITE);
#endif
    return true;
}

// SDL's surface gets a black buffer the window's size under ours, once it
// is shown and whenever the window's size changes: as large as SDL's own
// drawing would be (SDL_GetWindowSizeInPixels), which is what SDL's buffer
// scale, or on a desktop of fractional scales SDL's own viewport, expects
// of the surface's buffers.  SDL puts a viewport on its surface of its own
// accord there (and a surface takes only one), so none is put on it here.
void cover_under(const Size& size) {
    Wayland& s = g_wayland;
    Under& u = s.under;
    if (u.buffer != nullptr && u.w == size.sdl_w && u.h == size.sdl_h) return;
    if (u.buffer != nullptr) {
        wl_buffer_destroy(u.buffer);
        munmap(u.pixels, u.bytes);
    }
    u = Under{};
    u.buffer = shared_buffer(size.sdl_w, size.sdl_h, &u.pixels, &u.bytes);
    if (u.buffer == nullptr) return;
    u.w = size.sdl_w;
    u.h = size.sdl_h;
    wl_surface_attach(s.sdl_surface, u.buffer, 0, 0);
    wl_surface_damage(s.sdl_surface, 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_commit(s.sdl_surface);
    s.under_committed_us = clock_now_us();
}

void commit_under_now_and_then(uint64_t now_us) {
    Wayland& s = g_wayland;
    if (s.under.buffer == nullptr || now_us - s.under_committed_us < under_commit_interval_us) return;
    // Not while SDL has changed its size (its scale or its viewport) and
    // the buffer under ours is not yet made for it: the next present makes
    // it.
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(s.window, &w, &h);
    if (w != s.under.w || h != s.under.h) return;
    wl_surface_commit(s.sdl_surface);
    s.under_committed_us = now_us;
}

// The size the window wants its pixels in now.
Size wanted_size(SDL_Window* window) {
    Size size{};
    int pixels_w = 0, pixels_h = 0;
    SDL_GetWindowSize(window, &size.logical_w, &size.logical_h);
    SDL_GetWindowSizeInPixels(window, &pixels_w, &pixels_h);
    if (size.logical_w <= 0 || size.logical_h <= 0 || pixels_w <= 0 || pixels_h <= 0) return size;
    size.sdl_w = pixels_w;
    size.sdl_h = pixels_h;
    // SDL's own whole factor, which it also sets as the buffer scale, until
    // the compositor tells a scale of its own.
    int factor = pixels_w / size.logical_w > 1 ? pixels_w / size.logical_w : 1;
    size.sdl_factor = factor;
    size.scale = g_wayland.preferred != 0 ? static_cast<int>(g_wayland.preferred) : factor * whole;
    size.viewport = size.scale % whole != 0;
    // The protocol rounds half a pixel away from zero.
    size.w = (size.logical_w * size.scale + whole / 2) / whole;
    size.h = (size.logical_h * size.scale + whole / 2) / whole;
    return size;
}

// A buffer the compositor has let go, the one that takes the least copying
// to bring up to date; or a new one while there is room; -1 when there is
// neither.
int free_buffer() {
    Wayland& s = g_wayland;
    int best = -1, best_cost = 0, room = -1;
    for (int i = 0; i < most_buffers; ++i) {
        const Buffer& b = s.buffers[i];
        if (b.buffer == nullptr) {
            if (room < 0) room = i;
            continue;
        }
        if (b.busy) continue;
        int cost = i == s.latest ? 0 : !b.holds || b.behind_all ? most_changes + 1 : b.behind_count;
        if (best < 0 || cost < best_cost) best = i, best_cost = cost;
    }
    if (best >= 0) return best;
    if (room >= 0 && make_buffer(s.buffers[room], s.size.w, s.size.h)) return room;
    return -1;
}

void copy_rect(const Buffer& from, Buffer& to, const Rect& r) {
    int pitch = g_wayland.size.w;
    for (int y = r.y; y < r.y + r.h; ++y) {
        size_t at = static_cast<size_t>(y) * pitch + r.x;
        memcpy(to.pixels + at, from.pixels + at, static_cast<size_t>(r.w) * 4);
    }
}

bool inside(const Rect& a, const Rect& b) {
    return a.x >= b.x && a.y >= b.y && a.x + a.w <= b.x + b.w && a.y + a.h <= b.y + b.h;
}

// A buffer falls behind by r.  An animation changes the same places
// present after present, so a buffer two or three presents behind would
// list each of them as often: a rectangle inside one listed already is
// not listed again, and listed ones inside it go.
void add_behind(Buffer& b, const Rect& r) {
    if (r.w <= 0 || r.h <= 0) return;
    int kept = 0;
    for (int i = 0; i < b.behind_count; ++i) {
        if (inside(r, b.behind[i])) return;
        if (!inside(b.behind[i], r)) b.behind[kept++] = b.behind[i];
    }
    b.behind_count = kept;
    if (b.behind_count == most_changes) {
        b.behind_all = true;
        return;
    }
    b.behind[b.behind_count++] = r;
}

bool overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Copies the parts of r that lie outside every rectangle of cut.
void copy_outside(const Buffer& from, Buffer& to, const Rect& r, const Rect* cut, int count) {
    if (r.w <= 0 || r.h <= 0) return;
    int i = 0;
    while (i < count && !overlap(r, cut[i])) ++i;
    if (i == count) {
        copy_rect(from, to, r);
        return;
    }
    const Rect& c = cut[i];
    int top = c.y > r.y ? c.y : r.y;
    int bottom = c.y + c.h < r.y + r.h ? c.y + c.h : r.y + r.h;
    int left = c.x > r.x ? c.x : r.x;
    int right = c.x + c.w < r.x + r.w ? c.x + c.w : r.x + r.w;
    const Rect* rest = cut + i + 1;
    int rest_count = count - i - 1;
    copy_outside(from, to, {r.x, r.y, r.w, top - r.y}, rest, rest_count);
    copy_outside(from, to, {r.x, bottom, r.w, r.y + r.h - bottom}, rest, rest_count);
    copy_outside(from, to, {r.x, top, left - r.x, bottom - top}, rest, rest_count);
    copy_outside(from, to, {right, top, r.x + r.w - right, bottom - top}, rest, rest_count);
}

// A present takes what its buffer lacked of the picture shown last, but
// for what it drew there itself.
void catch_up(Buffer& b, const Rect* drawn, int count) {
    Wayland& s = g_wayland;
    for (int i = 0; i < s.catch_up_count; ++i)
        copy_outside(s.buffers[s.catch_up_from], b, s.catch_up[i], drawn, count);
    s.catch_up_count = 0;
}

void on_window_event(const SDL_Event& event) {
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED)
        g_wayland.resend_coming = true;
}

int watch_events(void*, SDL_Event* event) {
    on_window_event(*event);
    return 0;
}

// The buffers that are not shown now fall behind by the rectangles shown.
void fall_behind(int shown, const Rect* rects, int count) {
    for (int i = 0; i < most_buffers; ++i) {
        Buffer& b = g_wayland.buffers[i];
        if (i == shown || b.buffer == nullptr || !b.holds) continue;
        for (int k = 0; k < count && !b.behind_all; ++k) add_behind(b, rects[k]);
    }
}

// The buffer scale and the viewport for a present at size.
void set_scale(const Size& size) {
    Wayland& s = g_wayland;
    if (size.viewport) {
        if (s.viewport == nullptr)
            s.viewport = new_object(s.viewporter, get_viewport_request, &viewport_interface, s.surface);
        wl_surface_set_buffer_scale(s.surface, 1);
        wl_proxy_marshal_flags(s.viewport, set_destination_request, nullptr, 1, 0, size.logical_w, size.logical_h);
        return;
    }
    // A viewport with no destination shows the buffer at its scale.
    if (s.viewport != nullptr) wl_proxy_marshal_flags(s.viewport, set_destination_request, nullptr, 1, 0, -1, -1);
    wl_surface_set_buffer_scale(s.surface, size.scale / whole);
}

void on_seat_global(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
    if (strcmp(interface, wl_seat_interface.name) == 0) *static_cast<bool*>(data) = true;
}
const wl_registry_listener seat_listener = {on_seat_global, on_global_remove};

}  // namespace

bool wayland_display_lacks_seat() {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) return false;
    bool seat = false;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &seat_listener, &seat);
    bool answered = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return answered && !seat;
}

bool wayland_start(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return false;
    Wayland& s = g_wayland;
    s.window = window;
    s.display = info.info.wl.display;
    s.sdl_surface = info.info.wl.surface;
    s.queue = wl_display_create_queue(s.display);
    s.drawing = s.latest = -1;
    // The registry on our queue from its first event on.
    wl_display* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(s.display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), s.queue);
    wl_registry* registry = wl_display_get_registry(wrapped);
    wl_proxy_wrapper_destroy(wrapped);
    wl_registry_add_listener(registry, &registry_listener, nullptr);
    wl_display_roundtrip_queue(s.display, s.queue);
    wl_registry_destroy(registry);
    check_connection();
    if (s.shm == nullptr || s.compositor == nullptr || s.subcompositor == nullptr) {
        if (s.shm != nullptr) wl_shm_destroy(s.shm);
        if (s.compositor != nullptr) wl_compositor_destroy(s.compositor);
        if (s.subcompositor != nullptr) wl_subcompositor_destroy(s.subcompositor);
        if (s.viewporter != nullptr) wl_proxy_destroy(s.viewporter);
        if (s.fractional_manager != nullptr) wl_proxy_destroy(s.fractional_manager);
        wl_event_queue_destroy(s.queue);
        s = Wayland{};
        return false;
    }
    s.surface = wl_compositor_create_surface(s.compositor);
    s.subsurface = wl_subcompositor_get_subsurface(s.subcompositor, s.surface, s.sdl_surface);
    wl_subsurface_set_desync(s.subsurface);
    wl_region* nothing = wl_compositor_create_region(s.compositor);
    wl_surface_set_input_region(s.surface, nothing);
    wl_region_destroy(nothing);
    if (s.fractional_manager != nullptr && s.viewporter != nullptr) {
        s.fractional =
            new_object(s.fractional_manager, get_fractional_scale_request, &fractional_scale_interface, s.surface);
        auto* listener = const_cast<FractionalScaleListener*>(&fractional_listener);
        wl_proxy_add_listener(s.fractional, reinterpret_cast<void (**)()>(listener), nullptr);
    }
    // A loss of the window's contents comes as an event, which the rest of
    // the host answers by sending every pixel again.
    SDL_AddEventWatch(watch_events, nullptr);
    s.started = true;
    return true;
}

bool wayland_started() {
    return g_wayland.started;
}

bool wayland_begin(SDL_Window* window, Canvas* canvas) {
    Wayland& s = g_wayland;
    // The buffers let go since the last look.
    timespec now{0, 0};
    take_events(&now);
    Size size = wanted_size(window);
    if (size.w <= 0 || size.h <= 0) return false;
    if (size.w != s.size.w || size.h != s.size.h) {
        for (Buffer& b : s.buffers) drop_buffer(b);
        s.latest = -1;
    }
    s.size = size;
    int chosen = free_buffer();
    // The compositor lets a buffer go soon after the next one is shown; one
    // that keeps them all for a second gets no picture this time.
    for (int waits = 0; chosen < 0 && waits < 20; ++waits) {
        timespec a_while{0, 50 * 1000 * 1000};
        take_events(&a_while);
        chosen = free_buffer();
    }
    if (chosen < 0) return false;
    Buffer& b = s.buffers[chosen];
    bool fresh = s.latest < 0;
    s.catch_up_count = 0;
    if (!fresh && chosen != s.latest) {
        const Buffer& from = s.buffers[s.latest];
        if (!b.holds || b.behind_all) {
            copy_rect(from, b, {0, 0, size.w, size.h});
        } else if (s.resend_coming) {
            for (int i = 0; i < b.behind_count; ++i) copy_rect(from, b, b.behind[i]);
        } else {
            // An animation draws over much of what the buffer lacks: it is
            // copied in once the present has drawn, where it has not.
            s.catch_up_from = s.latest;
            s.catch_up_count = b.behind_count;
            memcpy(s.catch_up, b.behind, sizeof b.behind[0] * static_cast<size_t>(b.behind_count));
        }
    }
    s.resend_coming = false;
    b.holds = true;
    b.behind_all = false;
    b.behind_count = 0;
    s.drawing = chosen;
    *canvas = {b.pixels, size.w, size.h, size.w, fresh, size.scale};
    return true;
}

void wayland_show(const Rect* rects, int count) {
    Wayland& s = g_wayland;
    if (s.drawing < 0) return;
    int shown = s.drawing;
    s.drawing = -1;
    Buffer& b = s.buffers[shown];
    catch_up(b, rects, count);
    if (count == 0) return;
    fall_behind(shown, rects, count);
    set_scale(s.size);
    wl_surface_attach(s.surface, b.buffer, 0, 0);
    if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(s.surface)) >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION) {
        for (int i = 0; i < count; ++i)
            wl_surface_damage_buffer(s.surface, rects[i].x, rects[i].y, rects[i].w, rects[i].h);
    } else {
        // Older surfaces take damage in their own units: all of it.
        wl_surface_damage(s.surface, 0, 0, INT32_MAX, INT32_MAX);
    }
    wl_surface_commit(s.surface);
    b.busy = true;
    s.latest = shown;
    cover_under(s.size);
    commit_under_now_and_then(clock_now_us());
    flush();
}

bool wayland_input_waiting() {
    Wayland& s = g_wayland;
    if (sdl_events_queued()) return true;
    uint64_t now = clock_now_us();
    if (now - s.last_looked_us < looking_interval_us) return false;
    s.last_looked_us = now;
    uint64_t next_repeat_us = UINT64_MAX;
    if (wayland_keys_repeat(now, &next_repeat_us)) return true;
    timespec none{0, 0};
    take_events(&none);
    return sdl_events_queued();
}

void wayland_wait(uint64_t deadline_us) {
    uint64_t now = clock_now_us();
    commit_under_now_and_then(now);
    // A key held down repeats on time.
    if (wayland_keys_repeat(now, &deadline_us) || now >= deadline_us || sdl_events_queued()) return;
    uint64_t left = deadline_us - now;
    timespec timeout{static_cast<time_t>(left / 1000000), static_cast<long>(left % 1000000) * 1000};
    // What woke the wait is looked at straight after.
    if (take_events(&timeout)) g_wayland.last_looked_us = 0;
}

void wayland_shown_size(int* w, int* h, int* scale_120) {
    *w = g_wayland.size.w;
    *h = g_wayland.size.h;
    *scale_120 = g_wayland.size.scale;
}
