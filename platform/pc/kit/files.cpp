// files.cpp -- the host's files over plain POSIX calls, which every host's
// C library has.  Flags that not every system defines are used where they
// are there.  (The browser's own files are web/web_files.cpp.)
#include "platform/pc/kit/files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"

namespace {

constexpr size_t path_capacity = 4096;
constexpr size_t name_capacity = 256;

// Pictures are only read, so a read-only file opens as well as any.  As
// bytes: a C library that turns CR LF into LF and ends a file at 0x1A would
// spoil every picture.  Without waiting: a FIFO that slips in after the
// check must not hang the open.
constexpr int open_flags = O_RDONLY
#ifdef O_BINARY
                           | O_BINARY
#endif
#ifdef O_NONBLOCK
                           | O_NONBLOCK
#endif
#ifdef O_NOCTTY
                           | O_NOCTTY
#endif
#ifdef O_CLOEXEC
                           | O_CLOEXEC
#endif
    ;

// Host calls that a signal may interrupt are simply made again.
template <typename Call>
auto again_on_interrupt(Call call) {
    for (;;) {
        auto result = call();
        if (result >= 0 || errno != EINTR) return result;
    }
}

bool copy_name(const char* name, char* found, size_t capacity) {
    return static_cast<size_t>(snprintf(found, capacity, "%s", name)) < capacity;
}

// Whether a name that stat says is not there is listed in its folder all
// the same: on Windows (wine, for one) a special file of the folder (a
// FIFO, a socket, a device) is listed and yet not there for any call that
// would open it; it is something there that is not a plain file, as on
// Linux.  Elsewhere stat tells what such a thing is, and a name it says is
// not there is not there (a link to nothing).
bool listed_but_unreachable(const char* path) {
#ifdef _WIN32
    const char* slash = strrchr(path, '/');
    const char* backslash = strrchr(path, '\\');
    if (backslash != nullptr && (slash == nullptr || backslash > slash)) slash = backslash;
    char folder[path_capacity] = ".";
    if (slash != nullptr) {
        size_t length = static_cast<size_t>(slash - path);
        if (length >= sizeof folder) return false;
        memcpy(folder, path, length);
        folder[length] = '\0';
        if (length == 0) strcpy(folder, "/");
    }
    const char* name = slash != nullptr ? slash + 1 : path;
    DIR* directory = opendir(folder);
    if (directory == nullptr) return false;
    bool found = false;
    while (const dirent* entry = readdir(directory))
        if (strcmp(entry->d_name, name) == 0) found = true;
    closedir(directory);
    return found;
#else
    (void)path;
    return false;
#endif
}

}  // namespace

bool find_any_case(const char* folder, const char* name, char* found, size_t capacity) {
    char path[path_capacity];
    struct stat info;
    if (static_cast<size_t>(snprintf(path, sizeof path, "%s/%s", folder, name)) < sizeof path &&
        stat(path, &info) == 0)
        return copy_name(name, found, capacity);
    DIR* directory = opendir(folder);
    if (directory == nullptr) return false;
    char best[name_capacity] = "";
    while (const dirent* entry = readdir(directory)) {
        if (!same_but_case(entry->d_name, name)) continue;
        if (best[0] == '\0' || strcmp(entry->d_name, best) < 0) copy_name(entry->d_name, best, sizeof best);
    }
    closedir(directory);
    return best[0] != '\0' && copy_name(best, found, capacity);
}

PlainOpen open_plain(const char* path) {
    // What the name is, is looked at before it is opened, since opening a
    // FIFO waits for a writer and opening a device can start it; and what
    // was opened is looked at once more, in case the name was replaced in
    // between.
    struct stat info;
    if (again_on_interrupt([&] { return stat(path, &info); }) != 0) {
        int error = errno;
        if (error == ENOENT && listed_but_unreachable(path)) return {-1, FileKind::Other, 0};
        return {-1, FileKind::Missing, error};
    }
    FileKind kind = file_kind(info.st_mode);
    if (kind != FileKind::Plain) return {-1, kind, 0};
    int fd = again_on_interrupt([&] { return open(path, open_flags); });
    if (fd < 0) return {-1, FileKind::Plain, errno};
    if (fstat(fd, &info) != 0) {
        int error = errno;
        close(fd);
        return {-1, FileKind::Missing, error};
    }
    kind = file_kind(info.st_mode);
    if (kind != FileKind::Plain) {
        close(fd);
        return {-1, kind, 0};
    }
#if defined(O_NONBLOCK) && defined(F_SETFL)
    // Reads of a plain file wait for the disk as they should.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
#endif
    return {fd, FileKind::Plain, 0};
}

off_t plain_file_size(const char* path) {
    struct stat info;
    if (again_on_interrupt([&] { return stat(path, &info); }) != 0 || !S_ISREG(info.st_mode)) return -1;
    return info.st_size;
}

size_t read_fully(int fd, void* buffer, size_t size, int* error) {
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    size_t got = 0;
    *error = 0;
    while (got < size) {
        ssize_t n = again_on_interrupt([&] { return read(fd, bytes + got, size - got); });
        if (n < 0) {
            *error = errno;
            break;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return got;
}

int close_plain(int fd) {
    // The descriptor is gone even when close was interrupted.
    if (close(fd) != 0 && errno != EINTR) return errno;
    return 0;
}
