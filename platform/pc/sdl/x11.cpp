// x11.cpp -- the SDL host's own dealings with X, all in this file: SDL
// keeps the connection and the window, and these few requests go over the
// same connection.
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
// clang-format on
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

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

}  // namespace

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
