// files.h -- the host's files as the pictures are read from them: the
// emulated PC's file services and the picture tool both go through these
// few functions, so that what the tool says of a file is what a program
// meets when it loads it.  Errors come back as the host's errno values,
// never left in errno.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

// What a name on the host leads to.
enum class FileKind : uint8_t {
    Plain,
    Folder,
    Fifo,
    Socket,
    CharacterDevice,
    BlockDevice,
    Other,    // none of these
    Missing,  // nothing that could be looked at; the error tells why
};

// The kind of file that a mode from stat stands for.
FileKind file_kind(mode_t mode);

// Whether two names differ at most in letter case, as DOS sees them.
bool same_but_case(const char* a, const char* b);

// Whether path leads to a folder, links followed.
bool is_folder(const char* path);

// Calls each(name, context) for each entry of folder but "." and "..";
// false when it cannot be listed.
bool each_in_folder(const char* folder, void (*each)(const char* name, void* context), void* context);

// Finds name in folder in any letter case: the exact name wins, else the
// first entry in name order that differs from it only in case; false when
// there is none, or when found (capacity bytes) cannot hold it.
bool find_any_case(const char* folder, const char* name, char* found, size_t capacity);

// A plain file opened for reading, or what stood in the way.
struct PlainOpen {
    int fd;         // -1: not opened
    FileKind kind;  // what the name leads to; Plain when it opened
    int error;      // the errno of the host call that failed; 0 when none did
};

// Opens path read-only, as bytes, when it is a plain file; anything else is
// turned away before it is opened, so that a FIFO never waits for a writer
// and a device is never started.
PlainOpen open_plain(const char* path);

// The size of path when it is a plain file, else -1.
off_t plain_file_size(const char* path);

// Reads until size bytes are in or the file ends, an interrupted read made
// again; returns how many came, with *error 0 or the errno of a failed read.
size_t read_fully(int fd, void* buffer, size_t size, int* error);

// Closes fd: 0, or the errno of a close that failed (an interrupted close
// has closed it all the same, and counts as done).
int close_plain(int fd);

// Which file service a host error came from.
enum class FileStep : uint8_t { Open, Read, Close };

// A host errno as the DOS error code that a user of the program expects
// from that step.
uint16_t dos_error(int error, FileStep step);
