// capture.cpp -- screenshots as PNG files (png_write.h), written whole
// under a temporary name beside their own and given the next free number
// only when complete.
#include "platform/pc/kit/capture.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <vector>

#include "platform/pc/kit/png_write.h"
#ifdef _WIN32
#include "platform/pc/kit/wide_files.h"
#include "platform/pc/kit/windows_paths.h"
#endif

namespace {

constexpr int largest_number = 99999;

// The temporary file being written, for a signal that ends the program
// meanwhile (capture_abandon).
char g_temporary[4096];
std::atomic<bool> g_temporary_there{false};

// A new file only, as bytes.
constexpr int create_flags = O_WRONLY | O_CREAT | O_EXCL
#ifdef O_BINARY
                             | O_BINARY
#endif
#ifdef O_CLOEXEC
                             | O_CLOEXEC
#endif
    ;

// The path of a file in folder, in the system's own form: on Windows with
// backslashes only.
std::string in_folder(const std::string& folder, const std::string& name) {
#ifdef _WIN32
    return windows_joined(folder, name);
#else
    return folder + "/" + name;
#endif
}

std::string numbered(const std::string& folder, const std::string& prefix, int number) {
    char name[32];
    snprintf(name, sizeof name, "_%04d.png", number);
    return in_folder(folder, prefix + name);
}

// Writes all of data to fd, straight to the system: each write's failure
// is seen, the last one's too (a C library's buffer may lose the failure
// of its last flush at the close).
bool write_all(int fd, const uint8_t* data, size_t length) {
    while (length > 0) {
        ssize_t n = write(fd, data, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        data += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

// Whether a name is taken, by anything, a link to nothing too.
bool taken(const std::string& path) {
#ifdef _WIN32
    FileKind kind;
    int64_t size;
    return wide_look(path.c_str(), &kind, &size) == 0;
#else
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
#endif
}

// The first number from number on whose name is free, or largest_number + 1.
int free_number(const std::string& folder, const std::string& prefix, int number) {
    while (number <= largest_number && taken(numbered(folder, prefix, number))) ++number;
    return number;
}

// Creates the temporary file beside path, hidden, named after path and this
// process; -1 with errno when it cannot.
int create_temporary(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    std::string base = path.substr(0, slash + 1) + "." + path.substr(slash + 1) + "." + std::to_string(getpid());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = attempt == 0 ? base : base + "-" + std::to_string(attempt);
        if (name.size() >= sizeof g_temporary) {
            errno = ENAMETOOLONG;
            return -1;
        }
        memcpy(g_temporary, name.c_str(), name.size() + 1);
        g_temporary_there.store(true);
#ifdef _WIN32
        int fd = wide_create_new(g_temporary);
#else
        int fd = open(g_temporary, create_flags, 0644);
#endif
        if (fd >= 0) return fd;
        int error = errno;
        g_temporary_there.store(false);
        if (error != EEXIST) {
            errno = error;
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

#ifdef _WIN32
// Gives the temporary file the first free name from number on; false with
// errno, and path the name it failed at, when it cannot.  Windows' rename
// never replaces a file.
bool publish(const std::string& folder, const std::string& prefix, int number, std::string* path) {
    while (number <= largest_number) {
        *path = numbered(folder, prefix, number);
        if (wide_rename_new(g_temporary, path->c_str()) == 0) return true;
        if (!taken(*path)) return false;
        number = free_number(folder, prefix, number + 1);
    }
    errno = EEXIST;
    return false;
}
#else
// How the complete file takes its name without replacing one: renamed where
// the file system can refuse to replace, else linked, else under a name
// first claimed empty and then renamed over.
enum class Publish : uint8_t { Rename, Link, Claim };

bool cannot(int error) {
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP || error == EPERM;
}

// Gives the temporary file the first free name from number on; false with
// errno, and path the name it failed at, when it cannot.
bool publish(const std::string& folder, const std::string& prefix, int number, std::string* path) {
    Publish way = Publish::Rename;
    while (number <= largest_number) {
        *path = numbered(folder, prefix, number);
        const char* name = path->c_str();
        int result = -1;
        if (way == Publish::Rename) {
            result = renameat2(AT_FDCWD, g_temporary, AT_FDCWD, name, RENAME_NOREPLACE);
            if (result != 0 && cannot(errno)) {
                way = Publish::Link;
                continue;
            }
        } else if (way == Publish::Link) {
            result = link(g_temporary, name);
            if (result != 0 && cannot(errno)) {
                way = Publish::Claim;
                continue;
            }
            if (result == 0) unlink(g_temporary);
        } else {
            int claim = open(name, create_flags, 0644);
            if (claim >= 0) {
                close(claim);
                result = rename(g_temporary, name);
                if (result != 0) {
                    int error = errno;
                    unlink(name);
                    errno = error;
                }
            }
        }
        if (result == 0) return true;
        if (errno != EEXIST) return false;
        number = free_number(folder, prefix, number + 1);
    }
    errno = EEXIST;
    return false;
}
#endif

}  // namespace

void capture_abandon() {
#ifdef _WIN32
    if (g_temporary_there.load()) wide_remove(g_temporary);
#else
    if (g_temporary_there.load()) unlink(g_temporary);
#endif
}

bool capture_screen(const PcScreen& screen, bool cursor_on, const std::string& folder, const std::string& prefix,
                    std::string* path, std::string* error) {
    // Named after the number that is free now, which another program may
    // take meanwhile: the number is settled when the file is complete.
    int number = free_number(folder, prefix, 1);
    if (number > largest_number) {
        *error = "no free name for a screenshot in " + folder;
        return false;
    }
    *path = numbered(folder, prefix, number);
    int fd = create_temporary(*path);
    if (fd < 0) {
        *error = "cannot write " + *path + ": " + strerror(errno);
        return false;
    }
    // The same bytes as the page's screenshot of the same screen.
    std::vector<uint8_t> png(screen_png_room);
    size_t length = screen_png(screen, cursor_on, png.data());
    bool written = length > 0 && write_all(fd, png.data(), length);
    if (!written) *error = length == 0 ? "out of memory" : strerror(errno);
    errno = 0;
    bool closed = close(fd) == 0;
    if (written && !closed) *error = errno != 0 ? strerror(errno) : "the file could not be closed";
    if (written && closed) {
        if (publish(folder, prefix, number, path)) {
            g_temporary_there.store(false);
            return true;
        }
        *error = errno == EEXIST ? "no free name for a screenshot in " + folder
                                 : "cannot write " + *path + ": " + strerror(errno);
    } else {
        *error = "cannot write " + *path + ": " + *error;
    }
    capture_abandon();
    g_temporary_there.store(false);
    return false;
}

void capture_into_folder(const PcScreen& screen, bool cursor_on, const WindowSettings& settings,
                         char said[most_notice_characters + 1]) {
    const char* name = settings.title != nullptr ? settings.title : "anim";
    std::string path, error;
    if (!capture_screen(screen, cursor_on, settings.capture_dir, name, &path, &error)) {
        fprintf(stderr, "%s: no screenshot: %s\n", name, error.c_str());
        fflush(stderr);
        snprintf(said, most_notice_characters + 1, "No screenshot (see the terminal)");
        return;
    }
    snprintf(said, most_notice_characters + 1, "Saved %s", path.substr(path.find_last_of("/\\") + 1).c_str());
}
