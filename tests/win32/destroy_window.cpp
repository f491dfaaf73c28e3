// destroy_window.cpp -- helper of the Windows tests: ends another
// program's window as a tool that tidies the desktop would.  Windows lets
// no program destroy a window of another's (DestroyWindow is refused), so
// such a tool tells the window it is destroyed: WM_DESTROY, posted.
//
//   destroy_window.exe TITLE   the top-level window of that title
//
// Exit status 0 when the window was destroyed or told so, 1 when there is
// no such window or the message could not be posted, 2 on bad use.
#include <windows.h>
#include <stdio.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        fputs("usage: destroy_window.exe TITLE\n", stderr);
        return 2;
    }
    HWND window = FindWindowW(nullptr, argv[1]);
    if (window == nullptr) {
        fputs("destroy_window: no such window\n", stderr);
        return 1;
    }
    if (DestroyWindow(window)) return 0;
    if (!PostMessageW(window, WM_DESTROY, 0, 0)) {
        fprintf(stderr, "destroy_window: cannot post to the window: error %lu\n", GetLastError());
        return 1;
    }
    return 0;
}
