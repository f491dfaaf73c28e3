// file_codes.cpp -- what the host's facts about a file stand for on the PC:
// the kind of file a stat mode is, the DOS error code of an errno, and
// names that are the same to DOS.
// Pure code, shared by every host's files (the browser's too); error names
// that not every system defines are used where they are there.
#include <errno.h>
#include <sys/stat.h>

#include "platform/pc/kit/files.h"
#include "platform/platform.h"

namespace {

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

// Letter case as DOS names ignore it: ASCII only, whatever the locale.
char folded(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool same_but_case(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (folded(*a) != folded(*b)) return false;
    return *a == *b;
}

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

uint16_t dos_error(int error, FileStep step) {
    for (const ErrorCode& entry : error_codes)
        if (entry.error == error) return entry.code;
    return critical(step == FileStep::Read ? critical_read_fault : critical_general_failure);
}
