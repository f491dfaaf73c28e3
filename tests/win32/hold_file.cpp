// hold_file.cpp -- helper of the Windows tests: keeps a file open with no
// sharing, as a program that is writing it would, so that every other open
// of it meets a sharing violation; says "held" on standard output once it
// is, and holds it until it is ended.
//
//   hold_file.exe PATH
#include <windows.h>
#include <stdio.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        fputs("usage: hold_file.exe PATH\n", stderr);
        return 2;
    }
    HANDLE file = CreateFileW(argv[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        fprintf(stderr, "hold_file: cannot open %ls: error %lu\n", argv[1], GetLastError());
        return 1;
    }
    puts("held");
    fflush(stdout);
    Sleep(INFINITE);
    return 0;
}
