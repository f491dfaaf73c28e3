// console.cpp -- the standard streams of a Windows program that has no
// console of its own: started from a console, it writes into that one;
// with its output redirected, into the file or pipe; started from the
// desktop, where nobody would see a line, what it writes is kept and
// shown in a message box at the end, so that a stop before the show (a
// missing picture) tells its report and why instead of vanishing.
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

#include <string>

#include "platform/pc/host.h"
#include "platform/pc/win32/win32_host.h"

namespace {

// More than anything the programs write before they end.
constexpr DWORD kept_bytes = 65536;

struct Streams {
    HANDLE kept;  // the reading end of the pipe that holds what nobody saw
};
Streams g_streams;

bool usable(DWORD which) {
    HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// At the end: what was kept, in a box with the program's name.
void show_what_was_kept() {
    fflush(stdout);
    fflush(stderr);
    DWORD waiting = 0;
    if (g_streams.kept == nullptr || !PeekNamedPipe(g_streams.kept, nullptr, 0, nullptr, &waiting, nullptr) ||
        waiting == 0)
        return;
    std::string text(waiting, '\0');
    DWORD got = 0;
    if (!ReadFile(g_streams.kept, text.data(), waiting, &got, nullptr)) return;
    text.resize(got);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // The box's title is the program's file name, as its window's would be.
    char module[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, module, sizeof module);
    std::string title = length > 0 ? module : "anim";
    size_t slash = title.find_last_of("\\/");
    if (slash != std::string::npos) title.erase(0, slash + 1);
    size_t dot = title.rfind('.');
    if (dot != std::string::npos) title.erase(dot);
    MessageBoxA(nullptr, text.c_str(), title.c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

// A stream that had no handle when the C library started has no
// descriptor, and the library will not reopen it (freopen fails): it gets
// its usual one, which then leads to handle.  The C library of mingw-w64's
// default runtime keeps the descriptor in the stream itself.
void lead_to(FILE* stream, int number, DWORD which, HANDLE handle) {
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (fd < 0 || _dup2(fd, number) != 0) return;
#ifndef _UCRT
    if (_fileno(stream) < 0) stream->_file = number;
#endif
    SetStdHandle(which, handle);
}

// The streams that have no handle: into the parent's console where the
// program was started from one, else into a pipe that keeps what is
// written for the end.
void find_streams() {
    bool out = usable(STD_OUTPUT_HANDLE), err = usable(STD_ERROR_HANDLE);
    if (out && err) return;
    HANDLE target = nullptr;
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        target = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
        if (target == INVALID_HANDLE_VALUE) return;
    } else {
        if (!CreatePipe(&g_streams.kept, &target, nullptr, kept_bytes)) return;
        atexit(show_what_was_kept);
    }
    // Each descriptor closes its handle: standard error, when it needs one
    // too, gets a handle of its own.
    HANDLE second = nullptr;
    if (!out) lead_to(stdout, 1, STD_OUTPUT_HANDLE, target);
    if (!err && (out || DuplicateHandle(GetCurrentProcess(), target, GetCurrentProcess(), &second, 0, FALSE,
                                        DUPLICATE_SAME_ACCESS)))
        lead_to(stderr, 2, STD_ERROR_HANDLE, out ? target : second);
}

// Before main, so that --help and a bad command line find the streams too.
__attribute__((constructor)) void set_up_streams() {
    find_streams();
    // Bytes as they are written, as on Linux: the PC's report ends its line
    // with CR LF itself, which a stream in text mode would make CR CR LF.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

}  // namespace

void host_write_output(const char* text, size_t length) {
    fwrite(text, 1, length, stdout);
    fflush(stdout);
}
