// files.cpp -- the host's files over plain POSIX calls, which every host's
// C library has (the browser's too).  Flags and error names that not every
// system defines are used where they are there.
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

// Letter case as DOS names ignore it: ASCII only, whatever the locale.
char folded(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool same_but_case(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (folded(*a) != folded(*b)) return false;
    return *a == *b;
}

bool copy_name(const char* name, char* found, size_t capacity) {
    return static_cast<size_t>(snprintf(found, capacity, "%s", name)) < capacity;
}

// DOS's critical error numbers that host errors stand for.
constexpr uint8_t critical_not_ready = 0x02;
constexpr uint8_t critical_read_fault = 0x0B;
constexpr uint8_t critical_general_failure = 0x0C;
constexpr uint16_t error_insufficient_memory = 8;

constexpr uint16_t critical(uint8_t number) {
    return static_cast<uint16_t>(error_critical_base + number);
}

struct ErrorCode {
    int error;
    uint16_t code;
};

// The PC opens plain names of its current directory, so a name whose path
// goes wrong on the host can only be a link that leads to no file.
constexpr ErrorCode error_codes[] = {
    {ENOENT, error_file_not_found},
    {ENOTDIR, error_file_not_found},
    {ENAMETOOLONG, error_file_not_found},
#ifdef ELOOP
    {ELOOP, error_file_not_found},
#endif
    {EMFILE, error_too_many_open_files},
    {ENFILE, error_too_many_open_files},
    {EACCES, error_access_denied},
    {EPERM, error_access_denied},
    {EISDIR, error_access_denied},
    {ENXIO, error_access_denied},
    {ENODEV, error_access_denied},
    {EAGAIN, error_access_denied},
    {EROFS, error_access_denied},
#ifdef EOPNOTSUPP
    {EOPNOTSUPP, error_access_denied},
#endif
#ifdef ETXTBSY
    {ETXTBSY, error_access_denied},
#endif
    {EBADF, error_invalid_handle},
    {ENOMEM, error_insufficient_memory},
#ifdef ENOBUFS
    {ENOBUFS, error_insufficient_memory},
#endif
    // A medium or a network drive that is not there.
#ifdef ENOMEDIUM
    {ENOMEDIUM, critical(critical_not_ready)},
#endif
#ifdef ETIMEDOUT
    {ETIMEDOUT, critical(critical_not_ready)},
#endif
#ifdef EHOSTDOWN
    {EHOSTDOWN, critical(critical_not_ready)},
#endif
#ifdef EHOSTUNREACH
    {EHOSTUNREACH, critical(critical_not_ready)},
#endif
#ifdef ENETDOWN
    {ENETDOWN, critical(critical_not_ready)},
#endif
#ifdef ENETUNREACH
    {ENETUNREACH, critical(critical_not_ready)},
#endif
#ifdef ENOTCONN
    {ENOTCONN, critical(critical_not_ready)},
#endif
#ifdef ECONNREFUSED
    {ECONNREFUSED, critical(critical_not_ready)},
#endif
#ifdef ECONNRESET
    {ECONNRESET, critical(critical_not_ready)},
#endif
#ifdef ESTALE
    {ESTALE, critical(critical_not_ready)},
#endif
    {EIO, critical(critical_read_fault)},
};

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

FileKind file_kind(mode_t mode) {
    if (S_ISREG(mode)) return FileKind::Plain;
    if (S_ISDIR(mode)) return FileKind::Folder;
#ifdef S_ISFIFO
    if (S_ISFIFO(mode)) return FileKind::Fifo;
#endif
#ifdef S_ISSOCK
    if (S_ISSOCK(mode)) return FileKind::Socket;
#endif
    if (S_ISCHR(mode)) return FileKind::CharacterDevice;
#ifdef S_ISBLK
    if (S_ISBLK(mode)) return FileKind::BlockDevice;
#endif
    return FileKind::Other;
}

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

uint16_t dos_error(int error, FileStep step) {
    for (const ErrorCode& entry : error_codes)
        if (entry.error == error) return entry.code;
    return critical(step == FileStep::Read ? critical_read_fault : critical_general_failure);
}
