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
    bool seen;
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
    // The program's name is the title of its window; there is no window
    // here, so the first word of the diagnosis ("anim1:") names it, or
    // nothing does.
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
// its usual one, which then leads into the pipe.  The C library of
// mingw-w64's default runtime keeps the descriptor in the stream itself.
void into_pipe(FILE* stream, int number, int pipe_fd) {
    if (_dup2(pipe_fd, number) != 0) return;
#ifndef _UCRT
    if (_fileno(stream) < 0) stream->_file = number;
#endif
}

// The streams of a program with no console: the parent's console where it
// was started from one, else a pipe that keeps what is written for the
// end.  Set up before main, so that --help and a bad command line find
// them too.
void find_streams() {
    bool out = usable(STD_OUTPUT_HANDLE), err = usable(STD_ERROR_HANDLE);
    if (out && err) {
        g_streams.seen = true;
        return;
    }
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (!out) freopen("CONOUT$", "w", stdout);
        if (!err) freopen("CONOUT$", "w", stderr);
        g_streams.seen = true;
        return;
    }
    HANDLE write_end = nullptr;
    if (!CreatePipe(&g_streams.kept, &write_end, nullptr, kept_bytes)) return;
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(write_end), _O_WRONLY | _O_BINARY);
    if (fd < 0) return;
    if (!out) into_pipe(stdout, 1, fd);
    if (!err) into_pipe(stderr, 2, fd);
    atexit(show_what_was_kept);
}

__attribute__((constructor)) void set_up_streams() {
    find_streams();
    // Bytes as they are written, as on Linux: the PC's report ends its line
    // with CR LF itself, which a stream in text mode would make CR CR LF.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

}  // namespace

bool console_seen() {
    return g_streams.seen;
}

void host_write_output(const char* text, size_t length) {
    fwrite(text, 1, length, stdout);
    fflush(stdout);
}
