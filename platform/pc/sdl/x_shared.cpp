// x_shared.cpp -- the window's pixels in a shared memory image of the X
// server's MIT-SHM extension, on SDL's own connection to the display.
//
// A present draws into the image and asks the server to copy rectangles of
// it into the window, and goes on: the server copies while the program
// sleeps through its pause.  The server answers each copy with a completion
// event; the image is drawn into again only once the server has got that
// far, which by the next present it almost always has (else the present
// waits for it).  SDL's event loop reads the completions along with the
// rest and passes over them.
#include "platform/pc/sdl/x_shared.h"

// clang-format off
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
// clang-format on
#include <errno.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <time.h>

#include "platform/pc/sdl/sdl_host.h"

namespace {

struct Shared {
    bool started;
    Display* display;
    Window window;
    Visual* visual;
    int depth;
    GC gc;
    XImage* image;
    XShmSegmentInfo segment;
    int w, h;
    int completion;            // the event type of the server's answer to a copy
    bool sent;                 // something was sent that the server may still be copying
    unsigned long last_sent;   // the request number of the last copy
    uint64_t last_looked_us;   // when the connection was last looked at for input
};
Shared g_shared;

bool g_attach_failed;

constexpr uint64_t looking_interval_us = 1000;

int note_attach_error(Display*, XErrorEvent*) {
    g_attach_failed = true;
    return 0;
}

// Whether the server has dealt with every request up to the last copy.
bool copies_done() {
    if (!g_shared.sent) return true;
    long ahead = static_cast<long>(LastKnownRequestProcessed(g_shared.display) - g_shared.last_sent);
    return ahead >= 0;
}

// Waits until the server has taken everything sent: from the events
// already come in, else from a round trip.
void wait_for_copies() {
    if (copies_done()) {
        g_shared.sent = false;
        return;
    }
    XEventsQueued(g_shared.display, QueuedAfterReading);
    if (!copies_done()) XSync(g_shared.display, False);
    g_shared.sent = false;
}

void drop_image() {
    if (g_shared.image == nullptr) return;
    wait_for_copies();
    XShmDetach(g_shared.display, &g_shared.segment);
    XSync(g_shared.display, False);
    shmdt(g_shared.segment.shmaddr);
    g_shared.image->data = nullptr;
    XDestroyImage(g_shared.image);
    g_shared.image = nullptr;
}

bool make_image(int w, int h) {
    Shared& s = g_shared;
    XImage* image = XShmCreateImage(s.display, s.visual, static_cast<unsigned>(s.depth), ZPixmap, nullptr, &s.segment,
                                    static_cast<unsigned>(w), static_cast<unsigned>(h));
    if (image == nullptr) return false;
    if (image->bits_per_pixel != 32 || image->byte_order != LSBFirst) {
        XDestroyImage(image);
        return false;
    }
    size_t bytes = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(h);
    s.segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (s.segment.shmid < 0) {
        XDestroyImage(image);
        return false;
    }
    s.segment.shmaddr = image->data = static_cast<char*>(shmat(s.segment.shmid, nullptr, 0));
    s.segment.readOnly = False;
    if (s.segment.shmaddr == reinterpret_cast<char*>(-1)) {
        shmctl(s.segment.shmid, IPC_RMID, nullptr);
        image->data = nullptr;
        XDestroyImage(image);
        return false;
    }
    // A server on another machine, or one that may not map the segment,
    // refuses it, in an error that comes back with the round trip.
    g_attach_failed = false;
    XErrorHandler previous = XSetErrorHandler(note_attach_error);
    XShmAttach(s.display, &s.segment);
    XSync(s.display, False);
    XSetErrorHandler(previous);
    // The segment goes once both sides have let it go.
    shmctl(s.segment.shmid, IPC_RMID, nullptr);
    if (g_attach_failed) {
        shmdt(s.segment.shmaddr);
        image->data = nullptr;
        XDestroyImage(image);
        return false;
    }
    // Its pages at once, in one call, rather than one fault at a time as the
    // first picture is drawn.
#ifdef MADV_POPULATE_WRITE
    madvise(s.segment.shmaddr, bytes, MADV_POPULATE_WRITE);
#endif
    s.image = image;
    s.w = w;
    s.h = h;
    return true;
}

}  // namespace

bool x_shared_start(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    Shared& s = g_shared;
    s.display = info.info.x11.display;
    s.window = info.info.x11.window;
    if (!XShmQueryExtension(s.display)) return false;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(s.display, s.window, &attributes) == 0) return false;
    Visual* visual = attributes.visual;
    if (attributes.depth != 24 && attributes.depth != 32) return false;
    // Direct colour, as Xvfb offers it, comes with a linear colour map.
    bool rgb = visual->c_class == TrueColor || visual->c_class == DirectColor;
    if (!rgb || visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF) return false;
    s.visual = visual;
    s.depth = attributes.depth;
    s.completion = XShmGetEventBase(s.display) + ShmCompletion;
    s.gc = XCreateGC(s.display, s.window, 0, nullptr);
    s.started = s.gc != nullptr;
    return s.started;
}

bool x_shared_started() {
    return g_shared.started;
}

bool x_shared_begin(int w, int h, Canvas* canvas) {
    Shared& s = g_shared;
    bool fresh = s.image == nullptr || w != s.w || h != s.h;
    if (fresh) {
        drop_image();
        if (!make_image(w, h)) {
            s.started = false;
            return false;
        }
    } else {
        wait_for_copies();
    }
    *canvas = {reinterpret_cast<uint32_t*>(s.image->data), w, h, s.image->bytes_per_line / 4, fresh};
    return true;
}

void x_shared_show(const Rect* rects, int count) {
    Shared& s = g_shared;
    if (count == 0) return;
    // One completion for the present, after its last rectangle: the server
    // deals with requests in order.
    for (int i = 0; i < count; ++i) {
        const Rect& r = rects[i];
        s.last_sent = NextRequest(s.display);
        XShmPutImage(s.display, s.window, s.gc, s.image, r.x, r.y, r.x, r.y, static_cast<unsigned>(r.w),
                     static_cast<unsigned>(r.h), i == count - 1);
    }
    s.sent = true;
    XFlush(s.display);
}

bool x_shared_input_waiting() {
    Display* display = g_shared.display;
    if (XEventsQueued(display, QueuedAlready) == 0) {
        // The PC asks several times a frame, all at once; the connection is
        // looked at once a millisecond at most.
        uint64_t now = clock_now_us();
        if (now - g_shared.last_looked_us < looking_interval_us) return false;
        g_shared.last_looked_us = now;
        pollfd p{ConnectionNumber(display), POLLIN, 0};
        if (poll(&p, 1, 0) <= 0) return false;
        XEventsQueued(display, QueuedAfterReading);
    }
    // The answers to the copies are all the program needs of them once they
    // are read (copies_done); the rest of the window's events are SDL's.
    XEvent event;
    while (XCheckTypedEvent(display, g_shared.completion, &event)) {
    }
    return XEventsQueued(display, QueuedAlready) > 0;
}

void x_shared_wait(uint64_t deadline_us) {
    uint64_t now = clock_now_us();
    if (now >= deadline_us) return;
    Display* display = g_shared.display;
    // Whatever Xlib has read already would never wake the poll.
    if (XEventsQueued(display, QueuedAlready) > 0) return;
    XFlush(display);
    uint64_t left = deadline_us - now;
    timespec timeout{static_cast<time_t>(left / 1000000), static_cast<long>(left % 1000000) * 1000};
    pollfd p{ConnectionNumber(display), POLLIN, 0};
    // What woke the wait is looked at straight after.
    if (ppoll(&p, 1, &timeout, nullptr) > 0) g_shared.last_looked_us = 0;
}
