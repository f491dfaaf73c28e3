// wide_files.cpp -- the Windows host's file calls (wide_files.h): the
// Win32 wide calls on long-form paths, the handles made C library file
// descriptors so that the shared reads and writes go on as on any system.
#include "platform/pc/kit/wide_files.h"

#include <windows.h>
#include <shellapi.h>
#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <string.h>

#include <string>

#include "platform/pc/kit/windows_paths.h"

namespace {

// The program's folder once one is entered; until then the current one,
// as a tool that changes it (with chdir) expects.
std::string g_folder;

// The length of -1 makes both calls count the terminating zero: "abc" gives n = 4, and the last
// resize brings the string back to 3 characters. Bytes that are not UTF-8 do not fail here, since
// no flag asks for that; Windows puts U+FFFD in their place.
std::wstring wide(const std::string& text) {
    int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    if (n <= 0) return L"";
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), n);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

// The way back from wide, with the same extra place for the terminating zero. Half of a surrogate
// pair has no UTF-8 form and becomes U+FFFD, so a file name holding one does not lead back to its
// file.
std::string narrow(const wchar_t* text) {
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return "";
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

std::string folder() {
    if (!g_folder.empty()) return g_folder;
    // Asked with no buffer, the call returns the size with the terminating zero; the second call
    // returns the length without it, which is what the string is cut to.
    DWORD n = GetCurrentDirectoryW(0, nullptr);
    std::wstring current(n, L'\0');
    n = n > 0 ? GetCurrentDirectoryW(n, current.data()) : 0;
    current.resize(n);
    return n > 0 ? narrow(current.c_str()) : "C:\\";
}

// The join comes before the long form because Windows takes a long-form path as it stands and
// resolves no relative name in it.
std::wstring long_path(const char* path) {
    return wide(windows_long_form(windows_joined(folder(), path)));
}

// A Windows error as the errno that the C library gives for it.
int errno_of(DWORD error) {
    // Callers depend on some of these groups: wide_create_temporary tries another name only on
    // EEXIST, and a file that another program holds shows as EACCES through the sharing violation.
    // An error not listed comes back as EINVAL.
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME: return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_NETWORK_ACCESS_DENIED: return EACCES;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return ENOMEM;
        case ERROR_WRITE_PROTECT: return EROFS;
        case ERROR_DIRECTORY: return ENOTDIR;
        case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
        default: return EINVAL;
    }
}

// Reads the thread's last error, so it has to run before another Windows call can change it. It
// both sets errno and returns it, which lets callers end with "? 0 : failed()".
int failed() {
    errno = errno_of(GetLastError());
    return errno;
}

// A handle as a descriptor of the C library, which then owns it.
int descriptor(HANDLE handle, int flags) {
    if (handle == INVALID_HANDLE_VALUE) {
        failed();
        return -1;
    }
    // _O_BINARY keeps the C library from changing line ends or stopping at Ctrl+Z. From here on,
    // closing the descriptor closes the handle too.
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
    if (fd < 0) {
        // The C library did not take the handle, so it is still ours to close.
        CloseHandle(handle);
        errno = EMFILE;
    }
    return fd;
}

}  // namespace

int wide_enter_folder(const char* path) {
    // The path is joined to the folder in force now, so entering relative folders one after
    // another goes deeper each time. g_folder changes only after both checks, and a failure leaves
    // the old one in use.
    std::string full = windows_joined(folder(), path);
    DWORD attributes = GetFileAttributesW(wide(windows_long_form(full)).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return failed();
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return errno = ENOTDIR;
    g_folder = full;
    return 0;
}

std::string wide_folder() {
    return folder();
}

int wide_look(const char* path, FileKind* kind, int64_t* size) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    // Any failure gives Missing, a refused access too; the errno returned tells them apart. *size
    // is then left as it was.
    if (!GetFileAttributesExW(long_path(path).c_str(), GetFileExInfoStandard, &data)) {
        *kind = FileKind::Missing;
        return failed();
    }
    *kind = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::Folder
            : (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0  ? FileKind::CharacterDevice
                                                                    : FileKind::Plain;
    *size = static_cast<int64_t>(static_cast<uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow);
    return 0;
}

int wide_open_read(const char* path) {
    // Without FILE_SHARE_DELETE, others cannot delete or rename the file while this descriptor is
    // open.
    return descriptor(CreateFileW(long_path(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
                      _O_RDONLY);
}

bool wide_on_disk(int fd) {
    // The handle still belongs to the descriptor and must not be closed here.
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_DISK;
}

int wide_create_new(const char* path) {
    // CREATE_NEW tests and creates in one step, so of two programs after the same name only one
    // gets it. Sharing nothing keeps others out until the descriptor is closed.
    return descriptor(CreateFileW(long_path(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr),
                      _O_WRONLY);
}

int wide_rename_new(const char* from, const char* to) {
    return MoveFileExW(long_path(from).c_str(), long_path(to).c_str(), 0) ? 0 : failed();
}

int wide_replace(const char* from, const char* to) {
    // Write-through makes the call return only once the move has reached the disk. Copying is not
    // allowed for, so a file cannot be moved to another volume this way.
    return MoveFileExW(long_path(from).c_str(), long_path(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? 0
               : failed();
}

FILE* wide_fopen(const char* path, const char* mode) {
    // _wfopen sets errno itself, so failed() has no part here.
    return _wfopen(long_path(path).c_str(), wide(mode).c_str());
}

int wide_make_folder(const char* path) {
    return CreateDirectoryW(long_path(path).c_str(), nullptr) ? 0 : failed();
}

std::string wide_environment(const char* name) {
    const wchar_t* value = _wgetenv(wide(name).c_str());
    return value != nullptr ? narrow(value) : "";
}

int wide_remove(const char* path) {
    return DeleteFileW(long_path(path).c_str()) ? 0 : failed();
}

bool wide_list(const char* path, void (*each)(const char* name, void* context), void* context) {
    std::wstring pattern = long_path(path);
    // A drive's root already ends in a backslash, and a second one would spoil a long-form path.
    pattern += pattern.back() == L'\\' ? L"*" : L"\\*";
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW(pattern.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) {
        // An empty folder has no entry at all on some file systems.
        if (GetLastError() == ERROR_FILE_NOT_FOUND) return true;
        failed();
        return false;
    }
    // FindFirstFileW has already filled in the first entry, hence the test at the end. The name
    // handed to each lasts only for that call; a callback that keeps it must copy it.
    do {
        if (wcscmp(entry.cFileName, L".") != 0 && wcscmp(entry.cFileName, L"..") != 0)
            each(narrow(entry.cFileName).c_str(), context);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return true;
}

int wide_stat(const char* path, struct stat* info) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    *info = {};
    if (!GetFileAttributesExW(long_path(path).c_str(), GetFileExInfoStandard, &data)) return failed();
    bool read_only = (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    // The read-only attribute counts for plain files alone: on a folder it does not stop files
    // from being made inside.
    info->st_mode = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? _S_IFDIR | 0777
                    : (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0  ? _S_IFCHR | 0666
                                                                            : _S_IFREG | (read_only ? 0444 : 0666);
    info->st_size = static_cast<decltype(info->st_size)>(static_cast<uint64_t>(data.nFileSizeHigh) << 32 |
                                                         data.nFileSizeLow);
    return 0;
}

int wide_writable(const char* path) {
    DWORD attributes = GetFileAttributesW(long_path(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return failed();
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0 && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return errno = EACCES;
    return 0;
}

int wide_open_write(const char* path) {
    return descriptor(CreateFileW(long_path(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
                      _O_WRONLY);
}

int wide_open_alone(const char* path) {
    // Sharing nothing makes the open file a lock, held until the descriptor is closed or the
    // process ends. The file itself stays behind, and OPEN_ALWAYS opens it again next time.
    return descriptor(CreateFileW(long_path(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr),
                      _O_RDWR);
}

int wide_create_temporary(char* name) {
    size_t length = strlen(name);
    // The length is tested first, or a short name would be compared from before its start.
    if (length < 6 || strcmp(name + length - 6, "XXXXXX") != 0) {
        errno = EINVAL;
        return -1;
    }
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Kept between calls, so that two calls within one clock tick still try different names.
    static uint32_t counter = 0;
    uint64_t seed = GetTickCount64() ^ (static_cast<uint64_t>(GetCurrentProcessId()) << 32);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        uint64_t value = seed + 0x9E3779B97F4A7C15ull * ++counter;
        for (size_t i = length - 6; i < length; ++i) {
            // The array's size counts its terminating zero, hence 62 letters. A value of 125 gives
            // letter 1, then 2, then zeros: "bcaaaa".
            name[i] = letters[value % (sizeof letters - 1)];
            value /= sizeof letters - 1;
        }
        int fd = wide_create_new(name);
        // Only a taken name is worth another try; a missing folder, for one, would fail the same
        // way each time.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

int wide_remove_folder(const char* path) {
    return RemoveDirectoryW(long_path(path).c_str()) ? 0 : failed();
}

std::string wide_full_path(const char* path) {
    return windows_joined(folder(), path);
}

bool wide_same_file(const char* a, const char* b) {
    // Windows numbers no inodes in stat: the volume and the file's index.
    auto identity = [](const char* path, BY_HANDLE_FILE_INFORMATION* info) {
        // Asking for no access lets a file be identified even while another program holds it
        // unshared. The backup flag is what lets CreateFileW open a folder.
        HANDLE file = CreateFileW(long_path(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        bool known = GetFileInformationByHandle(file, info) != 0;
        CloseHandle(file);
        return known;
    };
    BY_HANDLE_FILE_INFORMATION first, second;
    // The order matters: each structure is read only after its call has filled it. A path that
    // cannot be opened equals nothing, not even itself.
    return identity(a, &first) && identity(b, &second) && first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

std::vector<std::string> wide_arguments() {
    std::vector<std::string> words;
    int count = 0;
    wchar_t** wide_words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide_words == nullptr) return words;
    for (int i = 0; i < count; ++i) words.push_back(narrow(wide_words[i]));
    // The words and their pointers are one block, freed once, after narrow has copied each word.
    LocalFree(wide_words);
    return words;
}
