// pointer_shown.cpp -- helper of the window tests: whether the mouse
// pointer can be seen where it is now, from the cursor image that the X
// server shows there (its XFixes extension): "shown" when any pixel of the
// image is not transparent, else "hidden".
//
//   pointer_shown
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "pointer_shown: no display\n");
        return 2;
    }
    int event_base, error_base;
    if (!XFixesQueryExtension(display, &event_base, &error_base)) {
        std::fprintf(stderr, "pointer_shown: the server has no XFixes\n");
        return 2;
    }
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (image == nullptr) {
        std::fprintf(stderr, "pointer_shown: no cursor image\n");
        return 2;
    }
    bool shown = false;
    for (int i = 0; i < image->width * image->height && !shown; ++i) shown = (image->pixels[i] >> 24) != 0;
    std::printf("%s %dx%d\n", shown ? "shown" : "hidden", image->width, image->height);
    XFree(image);
    XCloseDisplay(display);
    return 0;
}
