// frame_clock.cpp -- the Windows benchmark's eye on a window from outside
// the program: reads the window's pixels from the X server as fast as it
// can and prints, one a line, the monotonic time in microseconds at which
// they were seen to change.  A picture sent in several rectangles may be
// seen half-way; changes closer together than a few hundred microseconds
// are one picture, and the script that reads the times merges them.
//
//   frame_clock WINDOW SECONDS
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

#include <vector>

namespace {

uint64_t now_us() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1000000 + static_cast<uint64_t>(t.tv_nsec) / 1000;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: frame_clock WINDOW SECONDS\n");
        return 2;
    }
    Window window = strtoul(argv[1], nullptr, 0);
    uint64_t seconds = strtoull(argv[2], nullptr, 10);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr || !XShmQueryExtension(display)) {
        fprintf(stderr, "frame_clock: no X display with shared memory\n");
        return 1;
    }
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return 1;
    XShmSegmentInfo segment{};
    XImage* image = XShmCreateImage(display, attributes.visual, attributes.depth, ZPixmap, nullptr, &segment,
                                    attributes.width, attributes.height);
    size_t bytes = static_cast<size_t>(image->bytes_per_line) * image->height;
    segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    segment.readOnly = False;
    XShmAttach(display, &segment);
    XSync(display, False);
    shmctl(segment.shmid, IPC_RMID, nullptr);

    std::vector<char> last(bytes);
    bool first = true;
    uint64_t end = now_us() + seconds * 1000000;
    while (now_us() < end) {
        if (!XShmGetImage(display, window, image, 0, 0, AllPlanes)) return 1;
        uint64_t at = now_us();
        if (first || memcmp(last.data(), image->data, bytes) != 0) {
            if (!first) printf("%llu\n", static_cast<unsigned long long>(at));
            memcpy(last.data(), image->data, bytes);
            first = false;
        }
    }
    XShmDetach(display, &segment);
    shmdt(segment.shmaddr);
    XCloseDisplay(display);
    return 0;
}
