// window.cpp -- the Windows backend's window: the emulated PC's monitor in
// a window, drawn by the shared scaler into a DIB section's pixels with the
// notice over them and shown by GDI rectangle by rectangle, resized with
// black bars, full screen as a borderless window over its monitor, in the
// monitor's own pixels (the manifest, anim.manifest, says so to Windows:
// the window's size is the one asked for times the monitor's scale); its
// frame and place on the desktop, the title, the pointer, the speaker
// (speaker.cpp), standard output and the end; and the backend's record,
// which gathers the answers of clock.cpp, input.cpp and this file for the
// window's rules.
#include <windows.h>
#include <windowsx.h>
#include <shellapi.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "platform/pc/host.h"
#include "platform/pc/kit/capture.h"
#include "platform/pc/kit/icon.h"
#include "platform/pc/kit/present.h"
#include "platform/pc/kit/window_host.h"
#include "platform/pc/win32/win32_backend.h"
#include "platform/pc/win32/win32_host.h"

namespace {

constexpr wchar_t window_class[] = L"anim";
constexpr DWORD windowed_style = WS_OVERLAPPEDWINDOW;
constexpr DWORD full_screen_style = WS_POPUP;

struct Pixels {
    HDC dc;  // a memory DC with the section selected
    HBITMAP section;
    HGDIOBJ dc_before;
    uint32_t* pixels;
    int w, h;
    bool fresh;  // nothing drawn into it yet
};

struct Window {
    bool up;
    WindowHost* host;  // whose rules the messages go to
    HWND handle;
    HDC dc;  // the window's own
    Pixels pixels;
    bool resized;  // since the last picture: every pixel is drawn again
    bool full_screen;
    WINDOWPLACEMENT windowed;  // where the window was before full screen
    bool pointer_hidden;
};

Window g_window;
WindowPicture g_picture;

std::wstring wide(const std::string& text) {
    std::wstring out(text.size() + 1, L'\0');
    int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, out.data(), static_cast<int>(out.size()));
    out.resize(n > 0 ? static_cast<size_t>(n - 1) : 0);
    return out;
}

// What Windows 10 (1607 on) adds for windows of per-monitor scales, where
// it is there.
using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiCall = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);

template <typename Call>
Call user32_call(const char* name) {
    return reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

constexpr UINT unscaled_dpi = 96;

// The dots per inch of the window's monitor (of the desktop's, before
// there is a window): 96 at a scale of 100 %.
UINT window_dpi(HWND handle) {
    static const auto get_dpi = user32_call<GetDpiForWindowCall>("GetDpiForWindow");
    if (handle != nullptr && get_dpi != nullptr) {
        UINT dpi = get_dpi(handle);
        if (dpi > 0) return dpi;
    }
    HDC screen = GetDC(nullptr);
    int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : unscaled_dpi;
}

// A length in the desktop's units (pixels at 100 %) in device pixels.
int scaled(int length, UINT dpi) {
    return MulDiv(length, static_cast<int>(dpi), static_cast<int>(unscaled_dpi));
}

// The outer size of a window whose inside is w x h device pixels, with a
// frame drawn at dpi.
SIZE outer_size(int w, int h, DWORD style, UINT dpi) {
    static const auto adjust = user32_call<AdjustWindowRectExForDpiCall>("AdjustWindowRectExForDpi");
    RECT r = {0, 0, w, h};
    if (adjust == nullptr || !adjust(&r, style, FALSE, 0, dpi)) AdjustWindowRectEx(&r, style, FALSE, 0);
    return {r.right - r.left, r.bottom - r.top};
}

void let_go() {
    speaker_let_go();
    fflush(stdout);
    fflush(stderr);
}

[[noreturn]] void end_now(uint8_t status) {
    let_go();
    exit(status);
}

void free_pixels() {
    Pixels& p = g_window.pixels;
    if (p.dc == nullptr) return;
    SelectObject(p.dc, p.dc_before);
    DeleteObject(p.section);
    DeleteDC(p.dc);
    p = {};
}

// The DIB section as big as the window's inside: top-down rows of
// 0xAARRGGBB, which is the section's own byte order.
bool make_pixels(int w, int h) {
    free_pixels();
    if (w <= 0 || h <= 0) return false;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    Pixels& p = g_window.pixels;
    void* bits = nullptr;
    p.dc = CreateCompatibleDC(nullptr);
    p.section = p.dc != nullptr ? CreateDIBSection(p.dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    if (p.section == nullptr) {
        if (p.dc != nullptr) DeleteDC(p.dc);
        p = {};
        return false;
    }
    p.dc_before = SelectObject(p.dc, p.section);
    p.pixels = static_cast<uint32_t*>(bits);
    p.w = w;
    p.h = h;
    p.fresh = true;
    return true;
}

// The pixels fit the window's inside as it is now.
bool pixels_fit() {
    RECT inside;
    GetClientRect(g_window.handle, &inside);
    int w = inside.right - inside.left, h = inside.bottom - inside.top;
    if (g_window.pixels.dc != nullptr && g_window.pixels.w == w && g_window.pixels.h == h) return true;
    return make_pixels(w, h);
}

// Draws what changed on the screen since it was last drawn into the
// window's pixels and shows those rectangles: everything, bars and all,
// after a change of the window's size or of the picture's.  A minimised
// window draws nothing.
bool draw(const WindowDraw& d) {
    if (!g_window.up || IsIconic(g_window.handle) || !pixels_fit()) return false;
    Pixels& p = g_window.pixels;
    // GDI may still be reading the pixels.
    GdiFlush();
    Canvas canvas{p.pixels, p.w, p.h, p.w, p.fresh, MulDiv(120, static_cast<int>(window_dpi(g_window.handle)), 96)};
    Rect drawn[most_drawn];
    int count = present_screen(&g_picture, *d.screen, d.blink_phase, d.scale, canvas,
                               d.redraw_all || g_window.resized, d.notice, drawn);
    p.fresh = false;
    g_window.resized = false;
    for (int i = 0; i < count; ++i)
        BitBlt(g_window.dc, drawn[i].x, drawn[i].y, drawn[i].w, drawn[i].h, p.dc, drawn[i].x, drawn[i].y, SRCCOPY);
    GdiFlush();
    return true;
}

// What Windows asks the window to show again comes from the pixels, which
// hold the last picture; a new size draws it afresh first.
void paint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(g_window.handle, &paint);
    Pixels& p = g_window.pixels;
    if (p.dc == nullptr || p.fresh || g_window.resized) window_draw_now(g_window.host);
    if (p.dc != nullptr) {
        const RECT& r = paint.rcPaint;
        BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, p.dc, r.left, r.top, SRCCOPY);
    }
    EndPaint(g_window.handle, &paint);
}

// Files dropped on the window, each as UTF-8 with forward slashes, which
// the file functions take as well.
void take_drop(HDROP drop) {
    UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        std::wstring name(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        UINT length = DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size()));
        int bytes = WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(length), nullptr, 0, nullptr, nullptr);
        std::string path(static_cast<size_t>(bytes), '\0');
        WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(length), path.data(), bytes, nullptr, nullptr);
        for (char& c : path)
            if (c == '\\') c = '/';
        window_dropped(g_window.host, path.c_str());
    }
    DragFinish(drop);
    window_drop_done(g_window.host);
}

LRESULT CALLBACK window_procedure(HWND handle, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (input_key(g_window.host, message, wparam, lparam)) return 0;
            break;
        // Alt+letters are the PC's keys, not the menu's, and beep for none.
        case WM_SYSCHAR: return 0;
        case WM_CLOSE: window_closed(g_window.host); return 0;
        // The program never destroys its window itself (its end ends the
        // process): a window destroyed, or told it is (a WM_DESTROY sent
        // or posted by another program), is another program's doing, and
        // is taken as a close.  Only a window truly gone (WM_NCDESTROY
        // follows) is drawn no more.
        case WM_DESTROY:
            if (handle == g_window.handle) window_closed(g_window.host);
            return 0;
        case WM_NCDESTROY:
            if (handle == g_window.handle) {
                g_window.up = false;
                g_window.handle = nullptr;
            }
            break;
        // The show goes on through Windows' own loops (messages.cpp).
        case WM_ENTERSIZEMOVE:
        case WM_ENTERMENULOOP: messages_loop_begins(handle); break;
        case WM_EXITSIZEMOVE:
        case WM_EXITMENULOOP: messages_loop_ends(handle); break;
        case WM_TIMER:
            if (messages_tick(wparam)) return 0;
            break;
        case WM_SIZE:
            g_window.resized = true;
            window_resized(g_window.host);
            return 0;
        case WM_MOUSEMOVE: window_pointer_moved(g_window.host, clock_now_us()); break;
        case WM_DROPFILES: take_drop(reinterpret_cast<HDROP>(wparam)); return 0;
        case WM_LBUTTONDOWN: {
            RECT client;
            GetClientRect(handle, &client);
            window_clicked(g_window.host, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam), client.right, client.bottom);
            return 0;
        }
        case WM_SETCURSOR:
            if (LOWORD(lparam) != HTCLIENT) break;
            SetCursor(g_window.pointer_hidden ? nullptr : LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
            return TRUE;
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: paint(); return 0;
        case WM_DPICHANGED: {
            // Moved to a monitor of another scale: the size Windows
            // suggests keeps the window's size on the desktop.
            if (g_window.full_screen) return 0;
            const RECT& r = *reinterpret_cast<const RECT*>(lparam);
            SetWindowPos(handle, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                         SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
            return 0;
        }
        case WM_GETMINMAXINFO: {
            UINT dpi = window_dpi(handle);
            SIZE least = outer_size(scaled(least_window_width, dpi), scaled(least_window_height, dpi),
                                    windowed_style, dpi);
            auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
            info->ptMinTrackSize = {least.cx, least.cy};
            return 0;
        }
        default: break;
    }
    return DefWindowProcW(handle, message, wparam, lparam);
}

// The programs' icon, drawn as on Linux.
HICON make_icon() {
    std::vector<uint32_t> pixels(window_icon_size * window_icon_size);
    draw_icon(window_icon_size, pixels.data());
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = window_icon_size;
    header.bV5Height = -window_icon_size;
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits,
                                      nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (colour == nullptr) return nullptr;
    memcpy(bits, pixels.data(), pixels.size() * sizeof pixels[0]);
    HBITMAP mask = CreateBitmap(window_icon_size, window_icon_size, 1, 1, nullptr);
    ICONINFO info = {TRUE, 0, 0, mask, colour};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(mask);
    DeleteObject(colour);
    return icon;
}

void set_full_screen(bool on) {
    if (on == g_window.full_screen) return;
    HWND handle = g_window.handle;
    if (on) {
        g_window.windowed.length = sizeof g_window.windowed;
        GetWindowPlacement(handle, &g_window.windowed);
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(MonitorFromWindow(handle, MONITOR_DEFAULTTONEAREST), &monitor);
        const RECT& r = monitor.rcMonitor;
        SetWindowLongPtrW(handle, GWL_STYLE, full_screen_style | WS_VISIBLE);
        SetWindowPos(handle, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
    } else {
        SetWindowLongPtrW(handle, GWL_STYLE, windowed_style | WS_VISIBLE);
        // A window that started in full screen was hidden when its place
        // was taken.
        UINT& show = g_window.windowed.showCmd;
        if (show != SW_SHOWMAXIMIZED) show = SW_SHOWNORMAL;
        SetWindowPlacement(handle, &g_window.windowed);
        SetWindowPos(handle, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    }
    g_window.full_screen = on;
    g_window.resized = true;
    window_resized(g_window.host);
}

// The desktop's usable area: the work area of the window's monitor, or of
// the main one before there is a window.
bool usable_area(Rect* area) {
    RECT work;
    if (g_window.handle != nullptr) {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        if (!GetMonitorInfoW(MonitorFromWindow(g_window.handle, MONITOR_DEFAULTTONEAREST), &monitor)) return false;
        work = monitor.rcWork;
    } else if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) {
        return false;
    }
    *area = {work.left, work.top, work.right - work.left, work.bottom - work.top};
    return true;
}

bool desktop(Rect* area) {
    *area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return area->w > 0 && area->h > 0;
}

void open_window(WindowHost* host, const char* title, int w, int h, bool centred, bool full_screen) {
    g_window.host = host;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    HICON icon = make_icon();
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    // A DC of the window's own, kept: no DC to ask for at each picture.
    type.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    type.lpfnWndProc = window_procedure;
    type.hInstance = instance;
    type.hIcon = icon;
    type.hIconSm = icon;
    // The pointer is WM_SETCURSOR's, which hides it at rest.
    type.hCursor = nullptr;
    type.lpszClassName = window_class;
    UINT dpi = window_dpi(nullptr);
    SIZE size = outer_size(scaled(w, dpi), scaled(h, dpi), windowed_style, dpi);
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
    Rect usable;
    if (centred && usable_area(&usable)) {
        x = usable.x + (usable.w - size.cx) / 2;
        y = usable.y + (usable.h - size.cy) / 2;
    }
    HWND handle = nullptr;
    if (RegisterClassExW(&type) != 0)
        handle = CreateWindowExW(0, window_class, wide(title).c_str(), windowed_style, x, y, size.cx, size.cy, nullptr,
                                 nullptr, instance, nullptr);
    if (handle == nullptr) {
        fprintf(stderr, "%s: cannot open a window: error %lu\n", title, GetLastError());
        end_now(host_status_no_display);
    }
    g_window.handle = handle;
    DragAcceptFiles(handle, TRUE);
    // A window that opens on a monitor of another scale than the desktop's
    // takes that one's.
    UINT window_scale = window_dpi(handle);
    if (window_scale != dpi) {
        SIZE fitted = outer_size(scaled(w, window_scale), scaled(h, window_scale), windowed_style, window_scale);
        SetWindowPos(handle, nullptr, 0, 0, fitted.cx, fitted.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    g_window.dc = GetDC(handle);
    g_window.up = true;
    if (full_screen) set_full_screen(true);
    ShowWindow(handle, SW_SHOWNORMAL);
    SetForegroundWindow(handle);
}

// The window's inside on the desktop, and its frame: known as soon as the
// window is, Windows drawing the frame itself.
bool frame(WindowFrame* f) {
    if (g_window.full_screen) {
        f->full_screen = true;
        return true;
    }
    RECT outer, inside;
    if (!GetWindowRect(g_window.handle, &outer) || !GetClientRect(g_window.handle, &inside)) return false;
    POINT corner = {0, 0};
    ClientToScreen(g_window.handle, &corner);
    f->inside = {corner.x, corner.y, inside.right, inside.bottom};
    f->left = corner.x - outer.left;
    f->top = corner.y - outer.top;
    f->right = outer.right - (corner.x + inside.right);
    f->bottom = outer.bottom - (corner.y + inside.bottom);
    return true;
}

// The inside placed in device pixels, the frame around it as it is drawn
// now, at the monitor's scale.
void place(Rect inside) {
    WindowFrame now{};
    if (!frame(&now) || now.full_screen) return;
    SetWindowPos(g_window.handle, nullptr, inside.x - now.left, inside.y - now.top,
                 inside.w + now.left + now.right, inside.h + now.top + now.bottom,
                 SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE);
}

void set_title(const char* title) {
    SetWindowTextW(g_window.handle, wide(title).c_str());
}

bool toggle_full_screen() {
    set_full_screen(!g_window.full_screen);
    return g_window.full_screen;
}

// The inside in the desktop's units, as --window gives them.
bool window_size(int* w, int* h) {
    RECT r;
    if (g_window.full_screen || IsIconic(g_window.handle) || !GetClientRect(g_window.handle, &r)) return false;
    int dpi = static_cast<int>(window_dpi(g_window.handle));
    *w = MulDiv(r.right - r.left, static_cast<int>(unscaled_dpi), dpi);
    *h = MulDiv(r.bottom - r.top, static_cast<int>(unscaled_dpi), dpi);
    return *w > 0 && *h > 0;
}

// The pointer goes over the window's inside only, as WM_SETCURSOR asks.
void show_pointer(bool shown) {
    g_window.pointer_hidden = !shown;
    POINT at;
    RECT inside;
    if (!GetCursorPos(&at) || !ScreenToClient(g_window.handle, &at) || !GetClientRect(g_window.handle, &inside))
        return;
    if (PtInRect(&inside, at)) SetCursor(shown ? LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)) : nullptr);
}

bool pointer_place(int* x, int* y) {
    POINT at;
    if (!GetCursorPos(&at)) return false;
    *x = at.x;
    *y = at.y;
    return true;
}

}  // namespace

const WindowBackend win32_window_backend = {
    .now_us = clock_now_us, .sleep = clock_sleep, .sleep_paused = clock_sleep_paused, .pump = input_pump,
    // Windows' frame is known at once; the desktop is asked for directly.
    .desktop = desktop, .usable_area = usable_area, .open = open_window, .draw = draw,
    // The sound device opens once the first picture is up, in the background.
    .first_drawn = speaker_open, .frame = frame, .place = place, .fit_opening = window_fit_opening,
    .fit_frame = window_fit_frame,
    .set_title = set_title, .toggle_full_screen = toggle_full_screen, .window_size = window_size,
    .tone = speaker_tone, .capture = capture_into_folder, .show_pointer = show_pointer, .pointer_place = pointer_place,
};

void host_exit(uint8_t status) {
    window_show_over(&g_window_host, status);
    window_leave(&g_window_host);
    end_now(status);
}
