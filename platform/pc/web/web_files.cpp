// web_files.cpp -- the browser's files (files.h) as a folder in the module's
// memory: the page puts each picture of a set there before the program
// starts, and the PC opens and reads them as it would a folder on disk.  The
// module carries no file system of its own: the emscripten one is half the
// download of the page's first load.
#include <emscripten.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include "platform/pc/kit/files.h"

namespace {

constexpr int file_capacity = 128;
constexpr size_t name_capacity = 256;
constexpr int open_capacity = 16;
// Descriptors well away from the standard streams'.
constexpr int first_fd = 100;

struct WebFile {
    char name[name_capacity];
    uint8_t* bytes;
    size_t size;
};

struct OpenFile {
    int file;  // -1: a free slot
    size_t at;
};

WebFile g_files[file_capacity];
int g_file_count = 0;
OpenFile g_open[open_capacity];
bool g_open_ready = false;

// The folder is the current one, "." or "./NAME" as the PC names it.
const char* plain_name(const char* path) {
    return strncmp(path, "./", 2) == 0 ? path + 2 : path;
}

int file_named(const char* path) {
    const char* name = plain_name(path);
    for (int i = 0; i < g_file_count; ++i)
        if (strcmp(g_files[i].name, name) == 0) return i;
    return -1;
}

OpenFile* slot_of(int fd) {
    int slot = fd - first_fd;
    if (slot < 0 || slot >= open_capacity || g_open[slot].file < 0) return nullptr;
    return &g_open[slot];
}

bool copy_name(const char* name, char* found, size_t capacity) {
    size_t length = strlen(name);
    if (length >= capacity) return false;
    memcpy(found, name, length + 1);
    return true;
}

}  // namespace

// A file of the folder, size bytes long, under name: where the page writes
// its bytes, or nullptr when the folder is full, the name too long or
// memory short.  A name given again replaces the file before.
extern "C" EMSCRIPTEN_KEEPALIVE uint8_t* web_file_room(const char* name, int size) {
    if (size < 0 || strlen(name) >= name_capacity || name[0] == '\0') return nullptr;
    int index = file_named(name);
    if (index < 0) {
        if (g_file_count == file_capacity) return nullptr;
        index = g_file_count;
    }
    uint8_t* bytes = static_cast<uint8_t*>(malloc(size > 0 ? static_cast<size_t>(size) : 1));
    if (bytes == nullptr) return nullptr;
    WebFile& file = g_files[index];
    free(file.bytes);
    strcpy(file.name, name);
    file.bytes = bytes;
    file.size = static_cast<size_t>(size);
    if (index == g_file_count) ++g_file_count;
    return bytes;
}

bool find_any_case(const char* folder, const char* name, char* found, size_t capacity) {
    // The one folder there is, the current one.
    if (strcmp(folder, ".") != 0) return false;
    if (file_named(name) >= 0) return copy_name(name, found, capacity);
    const char* best = nullptr;
    for (int i = 0; i < g_file_count; ++i) {
        if (!same_but_case(g_files[i].name, name)) continue;
        if (best == nullptr || strcmp(g_files[i].name, best) < 0) best = g_files[i].name;
    }
    return best != nullptr && copy_name(best, found, capacity);
}

PlainOpen open_plain(const char* path) {
    if (!g_open_ready) {
        for (OpenFile& open : g_open) open.file = -1;
        g_open_ready = true;
    }
    int index = file_named(path);
    if (index < 0) return {-1, FileKind::Missing, ENOENT};
    for (int slot = 0; slot < open_capacity; ++slot) {
        if (g_open[slot].file >= 0) continue;
        g_open[slot] = {index, 0};
        return {first_fd + slot, FileKind::Plain, 0};
    }
    return {-1, FileKind::Plain, EMFILE};
}

off_t plain_file_size(const char* path) {
    int index = file_named(path);
    return index < 0 ? -1 : static_cast<off_t>(g_files[index].size);
}

size_t read_fully(int fd, void* buffer, size_t size, int* error) {
    OpenFile* open = slot_of(fd);
    if (open == nullptr) {
        *error = EBADF;
        return 0;
    }
    *error = 0;
    const WebFile& file = g_files[open->file];
    size_t left = file.size - open->at;
    size_t got = size < left ? size : left;
    memcpy(buffer, file.bytes + open->at, got);
    open->at += got;
    return got;
}

int close_plain(int fd) {
    OpenFile* open = slot_of(fd);
    if (open == nullptr) return EBADF;
    open->file = -1;
    return 0;
}
