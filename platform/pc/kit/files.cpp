// files.cpp -- the host's files over plain POSIX calls, which every host's
// C library has, and over Windows' wide calls there (wide_files.h), which
// take names of any characters and length.  Flags that not every system
// defines are used where they are there.  (The browser's own files are
// web/web_files.cpp.)
#include "platform/pc/kit/files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/platform.h"
#ifdef _WIN32
#include "platform/pc/kit/wide_files.h"
#endif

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

// What a name leads to, by the system's own call, following links: 0, or
// the errno of the call.
int look(const char* path, FileKind* kind, off_t* size) {
#ifdef _WIN32
    int64_t bytes = 0;
    int error = wide_look(path, kind, &bytes);
    *size = static_cast<off_t>(bytes);
    return error;
#else
    struct stat info;
    if (again_on_interrupt([&] { return stat(path, &info); }) != 0) {
        *kind = FileKind::Missing;
        return errno;
    }
    *kind = file_kind(info.st_mode);
    *size = info.st_size;
    return 0;
#endif
}

// Calls each(name) for each entry of folder but "." and ".."; false when
// it cannot be listed.
template <typename Each>
bool list_folder(const char* folder, Each each) {
#ifdef _WIN32
    return wide_list(folder, [](const char* name, void* context) { (*static_cast<Each*>(context))(name); }, &each);
#else
    DIR* directory = opendir(folder);
    if (directory == nullptr) return false;
    while (const dirent* entry = readdir(directory))
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) each(entry->d_name);
    closedir(directory);
    return true;
#endif
}

// Whether a name that the system says is not there is listed in its
// folder all the same: on Windows (wine, for one) a special file of the
// folder (a FIFO, a socket, a device) is listed and yet not there for any
// call that would open it; it is something there that is not a plain
// file, as on Linux.  Elsewhere stat tells what such a thing is, and a
// name it says is not there is not there (a link to nothing).
bool listed_but_unreachable(const char* path) {
#ifdef _WIN32
    const char* slash = strrchr(path, '/');
    const char* backslash = strrchr(path, '\\');
    if (backslash != nullptr && (slash == nullptr || backslash > slash)) slash = backslash;
    const char* name = slash != nullptr ? slash + 1 : path;
    // The folder's own name, the root's separator kept.
    std::string folder(slash != nullptr ? path : ".", slash == nullptr ? 1 : slash == path ? 1 : slash - path);
    bool found = false;
    list_folder(folder.c_str(), [&](const char* entry) { found = found || strcmp(entry, name) == 0; });
    return found;
#else
    (void)path;
    return false;
#endif
}

}  // namespace

bool is_folder(const char* path) {
    FileKind kind;
    off_t size;
    return look(path, &kind, &size) == 0 && kind == FileKind::Folder;
}

bool each_in_folder(const char* folder, void (*each)(const char* name, void* context), void* context) {
    return list_folder(folder, [&](const char* name) { each(name, context); });
}

bool find_any_case(const char* folder, const char* name, char* found, size_t capacity) {
    char path[path_capacity];
    FileKind kind;
    off_t size;
    if (static_cast<size_t>(snprintf(path, sizeof path, "%s/%s", folder, name)) < sizeof path &&
        look(path, &kind, &size) == 0)
        return copy_name(name, found, capacity);
    char best[name_capacity] = "";
    if (!list_folder(folder, [&](const char* entry) {
            if (!same_but_case(entry, name)) return;
            if (best[0] == '\0' || strcmp(entry, best) < 0) copy_name(entry, best, sizeof best);
        }))
        return false;
    return best[0] != '\0' && copy_name(best, found, capacity);
}

PlainOpen open_plain(const char* path) {
    // What the name is, is looked at before it is opened, since opening a
    // FIFO waits for a writer and opening a device can start it; and what
    // was opened is looked at once more, in case the name was replaced in
    // between.
    FileKind kind;
    off_t size;
    if (int error = look(path, &kind, &size); error != 0) {
        // Windows fails a special file's look with errors of its own
        // choosing (wine with an invalid parameter for a FIFO).
#ifdef _WIN32
        bool maybe_special = true;
#else
        bool maybe_special = error == ENOENT;
#endif
        if (maybe_special && listed_but_unreachable(path)) return {-1, FileKind::Other, 0};
        return {-1, FileKind::Missing, error};
    }
    if (kind != FileKind::Plain) return {-1, kind, 0};
#ifdef _WIN32
    int fd = wide_open_read(path);
#else
    int fd = again_on_interrupt([&] { return open(path, open_flags); });
#endif
    if (fd < 0) return {-1, FileKind::Plain, errno};
    struct stat info;
    if (fstat(fd, &info) != 0) {
        int error = errno;
        close(fd);
        return {-1, FileKind::Missing, error};
    }
    kind = file_kind(info.st_mode);
#ifdef _WIN32
    // A FIFO that the system takes for a file opens as a pipe.
    if (kind == FileKind::Plain && !wide_on_disk(fd)) kind = FileKind::Other;
#endif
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
    FileKind kind;
    off_t size;
    if (look(path, &kind, &size) != 0 || kind != FileKind::Plain) return -1;
    return size;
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
