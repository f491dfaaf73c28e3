// display.cpp -- SDL's video on the display that the environment names,
// why a display cannot be used, in one line, and the X errors of a window
// that another client has destroyed.
#include "platform/pc/sdl/display.h"

#include <SDL2/SDL_syswm.h>
#include <errno.h>
#include <fcntl.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/pc/sdl/window.h"

namespace {

// A display that has fewer free descriptors than this after failing is
// taken to have failed for want of them; SDL needs a few to start.
constexpr int enough_descriptors = 8;

Window g_window = 0;
bool g_destroyed = false;
const char* g_program = "";

bool named(const char* variable) {
    const char* value = getenv(variable);
    return value != nullptr && value[0] != '\0';
}

// How many more descriptors the process can open, counted up to limit.
int free_descriptors(int limit) {
    int taken[enough_descriptors];
    int count = 0;
    while (count < limit && count < enough_descriptors) {
        int fd = fcntl(2, F_DUPFD_CLOEXEC, 0);
        if (fd < 0) fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0) break;
        taken[count++] = fd;
    }
    for (int i = 0; i < count; ++i) close(taken[i]);
    return count;
}

// Standard error caught in a memory file while the display libraries
// start: they say why they fail there, in their own words and lines.
struct CaughtErrors {
    int saved;
    int file;
};

bool catch_errors(CaughtErrors* caught) {
    fflush(stderr);
    caught->file = memfd_create("display-messages", MFD_CLOEXEC);
    caught->saved = caught->file >= 0 ? fcntl(2, F_DUPFD_CLOEXEC, 0) : -1;
    if (caught->saved < 0 || dup2(caught->file, 2) < 0) {
        if (caught->saved >= 0) close(caught->saved);
        if (caught->file >= 0) close(caught->file);
        return false;
    }
    return true;
}

// Puts standard error back; last holds the last line said, if any.
void release_errors(CaughtErrors* caught, char* last, size_t capacity) {
    fflush(stderr);
    dup2(caught->saved, 2);
    close(caught->saved);
    char text[4096];
    ssize_t length = pread(caught->file, text, sizeof text - 1, 0);
    close(caught->file);
    last[0] = '\0';
    if (length <= 0) return;
    text[length] = '\0';
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == ' '))
        text[--length] = '\0';
    const char* line = strrchr(text, '\n');
    line = line != nullptr ? line + 1 : text;
    size_t kept = strlen(line) < capacity ? strlen(line) : capacity - 1;
    memcpy(last, line, kept);
    last[kept] = '\0';
}

// SDL falls back on drivers that show nothing when there is no display;
// those only count when asked for by name.
bool video_shows_nothing() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) return true;
    if (strcmp(driver, "offscreen") != 0 && strcmp(driver, "dummy") != 0) return false;
    const char* wanted = getenv("SDL_VIDEODRIVER");
    return wanted == nullptr || strstr(wanted, driver) == nullptr;
}

// Why a local X display (":N" or "unix:N") turns a connection away when
// its libraries said nothing: the error of connecting to its socket.
bool local_x_refusal(const char* display, char* why, size_t capacity) {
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

void explain_failure(const char* said, bool x, bool wayland, char* reason, size_t capacity) {
    int free = free_descriptors(enough_descriptors);
    if (free < enough_descriptors) {
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        snprintf(reason, capacity, "too few free file descriptors (%d free, the limit is %llu)", free,
                 static_cast<unsigned long long>(limit.rlim_cur));
        return;
    }
    if (!x && !wayland) {
        snprintf(reason, capacity, "no display (DISPLAY and WAYLAND_DISPLAY are not set)");
        return;
    }
    char where[160];
    if (x)
        snprintf(where, sizeof where, "X display %s", getenv("DISPLAY"));
    else
        snprintf(where, sizeof where, "Wayland display %s", getenv("WAYLAND_DISPLAY"));
    char why[200];
    if (said[0] != '\0')
        snprintf(reason, capacity, "%s: %s", where, said);
    else if (x && local_x_refusal(getenv("DISPLAY"), why, sizeof why))
        snprintf(reason, capacity, "%s: %s", where, why);
    else
        snprintf(reason, capacity, "%s: %s", where, SDL_GetError());
}

int on_x_error(Display* display, XErrorEvent* error) {
    bool about_window = (error->error_code == BadWindow || error->error_code == BadDrawable) &&
                        error->resourceid == g_window;
    if (about_window) g_destroyed = true;
    // Whatever else fails once the window is gone follows from its loss.
    if (g_destroyed) return 0;
    char text[160];
    XGetErrorText(display, error->error_code, text, sizeof text);
    fprintf(stderr, "%s: the display refused a request: %s\n", g_program, text);
    fflush(stdout);
    _exit(host_status_no_display);
}

int on_x_connection_lost(Display*) {
    fprintf(stderr, "%s: the connection to the display is lost\n", g_program);
    fflush(stdout);
    _exit(host_status_no_display);
}

}  // namespace

bool start_display(char* reason, size_t capacity) {
    bool x = named("DISPLAY"), wayland = named("WAYLAND_DISPLAY");
    // Only the displays that are named are tried, so that a failure is
    // theirs, not that of a fallback tried after them.
    if (!named("SDL_VIDEODRIVER") && (x || wayland))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, x && wayland ? "x11,wayland" : x ? "x11" : "wayland");
    // Without a descriptor to catch the libraries' words there is none for
    // the display either.
    CaughtErrors caught;
    bool catching = catch_errors(&caught);
    if (!catching && free_descriptors(enough_descriptors) < enough_descriptors) {
        explain_failure("", x, wayland, reason, capacity);
        return false;
    }
    int video = SDL_InitSubSystem(SDL_INIT_VIDEO);
    char said[256] = "";
    if (catching) release_errors(&caught, said, sizeof said);
    if (video == 0 && !video_shows_nothing()) return true;
    if (video == 0) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    explain_failure(said, x, wayland, reason, capacity);
    return false;
}

void watch_window(SDL_Window* window, const char* program) {
    g_program = program;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    g_window = info.info.x11.window;
    XSetErrorHandler(on_x_error);
    XSetIOErrorHandler(on_x_connection_lost);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void note_window_event(const SDL_Event& event) {
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (x.type == DestroyNotify && x.xdestroywindow.window == g_window) g_destroyed = true;
}

bool window_destroyed() {
    return g_destroyed;
}
