// xdnd_drop.cpp -- helper of the window tests: drops files on an X window
// as a file manager does, by the XDND protocol: it owns the XdndSelection
// with a window of its own, sends XdndEnter and XdndPosition (the window's
// middle), and once the target accepts, XdndDrop; it hands the target the
// paths as a text/uri-list when the target asks for the selection, and
// ends when the target says it is finished.
//
//   xdnd_drop WINDOW_ID PATH...
// Exit status 0 when the drop was taken, 1 when the target turned it away
// (or has no XdndAware property), 2 on bad use.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr long xdnd_version = 5;

// A path as a file URI: every byte but the unreserved ones and '/' as %XX.
std::string file_uri(const char* path) {
    std::string uri = "file://";
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(path); *p != '\0'; ++p) {
        if (std::isalnum(*p) || std::strchr("-._~/", *p) != nullptr) {
            uri += static_cast<char>(*p);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", *p);
            uri += escaped;
        }
    }
    return uri;
}

void send(Display* display, Window target, Atom type, long l0, long l1, long l2, long l3, long l4) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = target;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    long data[5] = {l0, l1, l2, l3, l4};
    for (int i = 0; i < 5; ++i) event.xclient.data.l[i] = data[i];
    XSendEvent(display, target, False, NoEventMask, &event);
    XFlush(display);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: xdnd_drop WINDOW_ID PATH...\n");
        return 2;
    }
    Window target = std::strtoul(argv[1], nullptr, 0);
    std::string list;
    for (int i = 2; i < argc; ++i) list += file_uri(argv[i]) + "\r\n";
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "xdnd_drop: no X display\n");
        return 2;
    }
    Atom aware = XInternAtom(display, "XdndAware", False);
    Atom enter = XInternAtom(display, "XdndEnter", False);
    Atom position = XInternAtom(display, "XdndPosition", False);
    Atom status = XInternAtom(display, "XdndStatus", False);
    Atom drop = XInternAtom(display, "XdndDrop", False);
    Atom finished = XInternAtom(display, "XdndFinished", False);
    Atom leave = XInternAtom(display, "XdndLeave", False);
    Atom selection = XInternAtom(display, "XdndSelection", False);
    Atom copy = XInternAtom(display, "XdndActionCopy", False);
    Atom uri_list = XInternAtom(display, "text/uri-list", False);

    // The target takes drops of the version it names.
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* value = nullptr;
    if (XGetWindowProperty(display, target, aware, 0, 1, False, AnyPropertyType, &type, &format, &count, &after,
                           &value) != Success ||
        value == nullptr || count == 0) {
        std::fprintf(stderr, "xdnd_drop: window 0x%lx takes no drops (no XdndAware)\n", target);
        return 1;
    }
    long version = *reinterpret_cast<long*>(value);
    XFree(value);
    if (version > xdnd_version) version = xdnd_version;

    Window source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display, selection, source, CurrentTime);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, target, &attributes);
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(display, target, DefaultRootWindow(display), attributes.width / 2, attributes.height / 2,
                          &x, &y, &child);

    send(display, target, enter, static_cast<long>(source), version << 24, static_cast<long>(uri_list), 0, 0);
    send(display, target, position, static_cast<long>(source), 0, static_cast<long>(x) << 16 | y, CurrentTime,
         static_cast<long>(copy));
    bool dropped = false;
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == ClientMessage && event.xclient.message_type == status && !dropped) {
            if ((event.xclient.data.l[1] & 1) == 0) {
                send(display, target, leave, static_cast<long>(source), 0, 0, 0, 0);
                std::fprintf(stderr, "xdnd_drop: window 0x%lx turned the drop away\n", target);
                return 1;
            }
            send(display, target, drop, static_cast<long>(source), 0, CurrentTime, 0, 0);
            dropped = true;
        } else if (event.type == SelectionRequest) {
            const XSelectionRequestEvent& request = event.xselectionrequest;
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = request.requestor;
            reply.xselection.selection = request.selection;
            reply.xselection.target = request.target;
            reply.xselection.time = request.time;
            reply.xselection.property = None;
            if (request.target == uri_list) {
                Atom property = request.property != None ? request.property : request.target;
                XChangeProperty(display, request.requestor, property, uri_list, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(list.data()), static_cast<int>(list.size()));
                reply.xselection.property = property;
            }
            XSendEvent(display, request.requestor, False, NoEventMask, &reply);
            XFlush(display);
        } else if (event.type == ClientMessage && event.xclient.message_type == finished) {
            bool taken = version < 5 || (event.xclient.data.l[1] & 1) != 0;
            XCloseDisplay(display);
            if (!taken) std::fprintf(stderr, "xdnd_drop: window 0x%lx did not take the drop\n", target);
            return taken ? 0 : 1;
        }
    }
}
