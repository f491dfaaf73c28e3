// display.cpp -- SDL's video on the display that the environment names,
// and why a display cannot be used, in one line.
#include "platform/pc/sdl/display.h"

#include <SDL2/SDL.h>
#include <errno.h>
#include <fcntl.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/pc/sdl/wayland.h"
#include "platform/pc/sdl/x11.h"

namespace {

// A display that has fewer free descriptors than this after failing is
// taken to have failed for want of them; SDL needs a few to start.
constexpr int enough_descriptors = 8;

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
    else if (x && x11_local_refusal(getenv("DISPLAY"), why, sizeof why))
        snprintf(reason, capacity, "%s: %s", where, why);
    else
        snprintf(reason, capacity, "%s: %s", where, SDL_GetError());
}

}  // namespace

bool start_display(char* reason, size_t capacity) {
    bool x = named("DISPLAY"), wayland = named("WAYLAND_DISPLAY");
    // Only the displays that are named are tried, so that a failure is
    // theirs, not that of a fallback tried after them.
    const char* drivers = getenv("SDL_VIDEODRIVER");
    if (!named("SDL_VIDEODRIVER") && (x || wayland)) {
        drivers = x && wayland ? "x11,wayland" : x ? "x11" : "wayland";
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers);
    }
    // X's settings for the keys are read as its display opens; they are
    // made only when X may be tried, and taken back when another display
    // opened instead (the Wayland driver's keyboard library reads one of
    // them too, and says so when it finds the compose table empty).
    // SDL's Wayland driver cannot start on a compositor without a seat (a
    // display of its own, a kiosk): it is not tried there, and then X is,
    // where the list names it after Wayland.
    if (drivers != nullptr && strncmp(drivers, "wayland", 7) == 0 && wayland && wayland_display_lacks_seat()) {
        if (strstr(drivers, "x11") == nullptr) {
            snprintf(reason, capacity, "Wayland display %s: the compositor offers no seat (no keyboard, no pointer)",
                     getenv("WAYLAND_DISPLAY"));
            return false;
        }
        drivers = "x11";
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers, SDL_HINT_OVERRIDE);
    }
    bool x_tried = drivers == nullptr || drivers[0] == '\0' ? x : strstr(drivers, "x11") != nullptr;
    if (x_tried) x11_read_keys_as_keys();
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
    const char* driver = SDL_GetCurrentVideoDriver();
    if (x_tried && (video != 0 || driver == nullptr || strcmp(driver, "x11") != 0)) x11_undo_keys_as_keys();
    if (video == 0 && !video_shows_nothing()) return true;
    if (video == 0) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    explain_failure(said, x, wayland, reason, capacity);
    return false;
}

SDL_Window* open_display_window(const char* title, int place, int w, int h, uint32_t flags) {
    uint32_t kept_out = strcmp(SDL_GetCurrentVideoDriver(), "wayland") == 0 ? wayland_keep_context_out() : 0;
    SDL_Window* window = SDL_CreateWindow(title, place, place, w, h, flags | kept_out);
    if (window != nullptr || kept_out == 0) return window;
    // Then with SDL's rendering context after all.
    wayland_keep_context_out_failed();
    return SDL_CreateWindow(title, place, place, w, h, flags);
}
