// start_detached.cpp -- helper of the Windows tests: starts a program as
// the desktop does when its icon is double-clicked, with no console and
// no standard streams, waits for it and ends with its exit status.
//
//   start_detached.exe PROGRAM [ARGUMENT...]
#include <windows.h>

#include <stdio.h>

#include <string>

namespace {

// The command line after this program's own name, as it was given.
const wchar_t* rest_of_command_line() {
    const wchar_t* line = GetCommandLineW();
    bool quoted = false;
    for (; *line != L'\0'; ++line) {
        if (*line == L'"') quoted = !quoted;
        if (*line == L' ' && !quoted) break;
    }
    while (*line == L' ') ++line;
    return line;
}

}  // namespace

int main() {
    std::wstring command = rest_of_command_line();
    if (command.empty()) {
        fputs("usage: start_detached.exe PROGRAM [ARGUMENT...]\n", stderr);
        return 2;
    }
    STARTUPINFOW start{};
    start.cb = sizeof start;
    // The standard handles are there, and none.
    start.dwFlags = STARTF_USESTDHANDLES;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr, &start,
                        &process)) {
        fprintf(stderr, "start_detached: cannot start %ls: error %lu\n", command.c_str(), GetLastError());
        return 3;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 3;
    GetExitCodeProcess(process.hProcess, &status);
    return static_cast<int>(status);
}
