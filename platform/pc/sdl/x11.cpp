// x11.cpp -- the SDL host's own dealings with X, all in this file: SDL
// keeps the connection and the window, and these requests go over the same
// connection.
//
// The window's pixels are a shared memory image of the X server's MIT-SHM
// extension.  A present draws into the image and asks the server to copy
// rectangles of it into the window, and goes on: the server copies while
// the program sleeps through its pause.  The server answers each copy with
// a completion event; the image is drawn into again only once the server
// has got that far, which by the next present it almost always has (else
// the present waits for it).  The completions are read and set aside here,
// when the host looks for input; the window's other events are SDL's.
//
// The X library has one error handler for the whole process, and it is set
// once, here (x11_watch_window): an error about the program's window once
// another client has destroyed it marks the window destroyed, an error
// that a probe of this file is waiting for is noted for it, and any other
// ends the program with one line.
#include "platform/pc/sdl/x11.h"

// clang-format off
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
// clang-format on
#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include "platform/pc/sdl/sdl_host.h"
#include "platform/pc/sdl/window.h"

namespace {

struct X11 {
    Window window;
    bool destroyed;
    const char* program;
    // Errors that came while a probe was waiting for them.
    bool probing;
    int probe_errors;
};
X11 g_x11 = {0, false, "", false, 0};

int on_x_error(Display* display, XErrorEvent* error) {
    bool about_window = (error->error_code == BadWindow || error->error_code == BadDrawable) &&
                        error->resourceid == g_x11.window;
    if (about_window) g_x11.destroyed = true;
    if (g_x11.probing) {
        ++g_x11.probe_errors;
        return 0;
    }
    // Whatever else fails once the window is gone follows from its loss.
    if (g_x11.destroyed) return 0;
    char text[160];
    XGetErrorText(display, error->error_code, text, sizeof text);
    fprintf(stderr, "%s: the display refused a request: %s\n", g_x11.program, text);
    fflush(stdout);
    _exit(host_status_no_display);
}

int on_x_connection_lost(Display*) {
    fprintf(stderr, "%s: the connection to the display is lost\n", g_x11.program);
    fflush(stdout);
    _exit(host_status_no_display);
}

// A probe: requests whose errors answer a question.  Everything sent before
// it is dealt with first, so that only the probe's own errors count.
void probe_begin(Display* display) {
    XSync(display, False);
    g_x11.probing = true;
    g_x11.probe_errors = 0;
}

// Ends the probe once the server has answered it; whether it all went
// through.
bool probe_end(Display* display) {
    XSync(display, False);
    g_x11.probing = false;
    return g_x11.probe_errors == 0;
}

// The X display and window of an SDL window, false when it is not on X.
bool x_window_of(SDL_Window* window, Display** display, Window* x_window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    *display = info.info.x11.display;
    *x_window = info.info.x11.window;
    return true;
}

// The window that a property of window names, or None.
Window window_property(Display* display, Window window, Atom property) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    Window named = None;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1)
        named = *reinterpret_cast<Window*>(data);
    if (data != nullptr) XFree(data);
    return named;
}

// --- the window's pixels in memory shared with the server -----------------------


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

// The PC asks several times a frame, all at once, whether input waits: the
// connection is looked at once a millisecond at most.
constexpr uint64_t looking_interval_us = 1000;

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
    probe_begin(s.display);
    XShmAttach(s.display, &s.segment);
    bool attached = probe_end(s.display);
    // The segment goes once both sides have let it go.
    shmctl(s.segment.shmid, IPC_RMID, nullptr);
    if (!attached) {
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

namespace {

// The settings for the keys as they were before x11_read_keys_as_keys.
struct KeysSettings {
    const char* name;
    const char* value;
    char* before;  // nullptr: not set
};
KeysSettings g_keys_settings[] = {{"XMODIFIERS", "@im=none", nullptr}, {"XCOMPOSEFILE", "/dev/null", nullptr}};
bool g_keys_as_keys = false;

}  // namespace

// Xlib would otherwise read the locale's whole compose table when the
// display opens: half the time to the first frame in a UTF-8 locale.
void x11_read_keys_as_keys() {
    if (g_keys_as_keys) return;
    g_keys_as_keys = true;
    for (KeysSettings& setting : g_keys_settings) {
        const char* before = getenv(setting.name);
        setting.before = before != nullptr ? strdup(before) : nullptr;
        setenv(setting.name, setting.value, 1);
    }
}

void x11_undo_keys_as_keys() {
    if (!g_keys_as_keys) return;
    g_keys_as_keys = false;
    for (KeysSettings& setting : g_keys_settings) {
        if (setting.before != nullptr)
            setenv(setting.name, setting.before, 1);
        else
            unsetenv(setting.name);
        free(setting.before);
        setting.before = nullptr;
    }
}

void x11_watch_window(SDL_Window* window, const char* program) {
    g_x11.program = program;
    Display* display;
    if (!x_window_of(window, &display, &g_x11.window)) return;
    XSetErrorHandler(on_x_error);
    XSetIOErrorHandler(on_x_connection_lost);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void x11_note_event(const SDL_Event& event) {
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (x.type == DestroyNotify && x.xdestroywindow.window == g_x11.window) g_x11.destroyed = true;
}

bool x11_window_destroyed() {
    return g_x11.destroyed;
}

// A window manager runs when the root names a window that names itself, as
// the desktop conventions have it.
bool x11_window_manager_present(SDL_Window* window) {
    Display* display;
    Window x_window;
    if (!x_window_of(window, &display, &x_window)) return true;
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, x_window, &attributes) == 0) return true;
    // The named window may be gone with a window manager that has ended.
    probe_begin(display);
    Window named = window_property(display, attributes.root, check);
    bool present = named != None && window_property(display, named, check) == named;
    probe_end(display);
    return present;
}

bool x11_pointer_place(SDL_Window* window, int* x, int* y) {
    Display* display;
    Window x_window, root, child;
    if (!x_window_of(window, &display, &x_window)) return false;
    int window_x, window_y;
    unsigned int buttons;
    return XQueryPointer(display, x_window, &root, &child, x, y, &window_x, &window_y, &buttons) != 0;
}

bool x11_local_refusal(const char* display, char* why, size_t capacity) {
    const char* colon = strrchr(display, ':');
    if (colon == nullptr) return false;
    size_t host = static_cast<size_t>(colon - display);
    if (host != 0 && !(host == 4 && strncmp(display, "unix", 4) == 0)) return false;
    int number = atoi(colon + 1);
    char name[64];
    int length = snprintf(name, sizeof name, "/tmp/.X11-unix/X%d", number);
    int error = 0;
    // The abstract name first, as the X library tries it, then the file.
    for (int abstract = 1; abstract >= 0; --abstract) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        memcpy(address.sun_path + abstract, name, static_cast<size_t>(length));
        socklen_t size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + abstract + length);
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            snprintf(why, capacity, "no socket for the connection (%s)", strerror(errno));
            return true;
        }
        int connected = connect(fd, reinterpret_cast<sockaddr*>(&address), size);
        error = errno;
        close(fd);
        if (connected == 0) return false;
    }
    snprintf(why, capacity, "no X server there (/tmp/.X11-unix/X%d: %s)", number, strerror(error));
    return true;
}

// --- the window's pixels ------------------------------------------------------------

bool x_shared_start(SDL_Window* window) {
    Shared& s = g_shared;
    if (!x_window_of(window, &s.display, &s.window)) return false;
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
