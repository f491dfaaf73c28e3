// window.cpp -- the Windows host's window: the emulated PC's monitor in a
// window that opens at the first present (so a program that stops while
// loading needs no desktop), drawn by the shared scaler into a DIB
// section's pixels and shown by GDI rectangle by rectangle, resized with
// black bars, full screen as a borderless window over its monitor, in the
// monitor's own pixels (the manifest, anim.manifest, says so to Windows:
// the window's size is the one asked for times the monitor's scale); the
// window's own keys, the speaker (speaker.cpp), standard output and the
// end.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "platform/pc/host.h"
#include "platform/pc/kit/capture.h"
#include "platform/pc/kit/icon.h"
#include "platform/pc/kit/pacing.h"
#include "platform/pc/kit/present.h"
#include "platform/pc/kit/program.h"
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
    HWND handle;
    HDC dc;  // the window's own
    Pixels pixels;
    PresentPacing pacing;
    bool redraw_all;  // the window's size changed: every pixel is drawn again
    bool full_screen;
    WINDOWPLACEMENT windowed;  // where the window was before full screen
    bool muted;
    // The tone the PC asked for, which a pause or mute holds back.
    uint16_t pc_divisor;
};

Window g_window;
WindowSettings g_settings;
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
void draw() {
    uint64_t now = clock_now_us();
    bool phase = cursor_phase(now);
    if (!IsIconic(g_window.handle) && pixels_fit()) {
        Pixels& p = g_window.pixels;
        // GDI may still be reading the pixels.
        GdiFlush();
        Canvas canvas{p.pixels, p.w, p.h, p.w, p.fresh, MulDiv(120, static_cast<int>(window_dpi(g_window.handle)), 96)};
        Rect drawn[most_drawn];
        int count = present_screen(&g_picture, *g_window.pacing.screen, phase, g_settings.scale, canvas,
                                   g_window.redraw_all, "", drawn);
        p.fresh = false;
        g_window.redraw_all = false;
        for (int i = 0; i < count; ++i)
            BitBlt(g_window.dc, drawn[i].x, drawn[i].y, drawn[i].w, drawn[i].h, p.dc, drawn[i].x, drawn[i].y,
                   SRCCOPY);
        GdiFlush();
    }
    paced_drawn(&g_window.pacing, phase, clock_now_us());
    // The sound device opens once the first picture is up, in the background.
    speaker_open();
}

// What Windows asks the window to show again comes from the pixels, which
// hold the last picture; a new size draws it afresh first.
void paint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(g_window.handle, &paint);
    Pixels& p = g_window.pixels;
    if (g_window.pacing.screen != nullptr && (p.dc == nullptr || p.fresh || g_window.redraw_all)) draw();
    if (p.dc != nullptr) {
        const RECT& r = paint.rcPaint;
        BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, p.dc, r.left, r.top, SRCCOPY);
    }
    EndPaint(g_window.handle, &paint);
}

LRESULT CALLBACK window_procedure(HWND handle, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (input_key(message, wparam, lparam)) return 0;
            break;
        // Alt+letters are the PC's keys, not the menu's, and beep for none.
        case WM_SYSCHAR: return 0;
        case WM_CLOSE: input_closed(); return 0;
        case WM_SIZE:
            g_window.redraw_all = true;
            if (g_window.pacing.screen != nullptr) g_window.pacing.pending = true;
            return 0;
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
    g_window.redraw_all = true;
    g_window.pacing.pending = true;
}

void open_window() {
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
    type.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    type.lpszClassName = window_class;
    UINT dpi = window_dpi(nullptr);
    SIZE size = outer_size(scaled(g_settings.window_width, dpi), scaled(g_settings.window_height, dpi),
                           windowed_style, dpi);
    HWND handle = nullptr;
    if (RegisterClassExW(&type) != 0)
        handle = CreateWindowExW(0, window_class, wide(program_name()).c_str(), windowed_style, CW_USEDEFAULT,
                                 CW_USEDEFAULT, size.cx, size.cy, nullptr, nullptr, instance, nullptr);
    if (handle == nullptr) {
        fprintf(stderr, "%s: cannot open a window: error %lu\n", program_name(), GetLastError());
        end_now(host_status_no_display);
    }
    g_window.handle = handle;
    // A window that opens on a monitor of another scale than the desktop's
    // takes that one's.
    UINT window_scale = window_dpi(handle);
    if (window_scale != dpi) {
        SIZE fitted = outer_size(scaled(g_settings.window_width, window_scale),
                                 scaled(g_settings.window_height, window_scale), windowed_style, window_scale);
        SetWindowPos(handle, nullptr, 0, 0, fitted.cx, fitted.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    g_window.dc = GetDC(handle);
    g_window.up = true;
    if (g_settings.fullscreen) set_full_screen(true);
    ShowWindow(handle, SW_SHOWNORMAL);
    SetForegroundWindow(handle);
}

// The speaker sounds what the PC asks for unless muted or paused.
void sound_tone() {
    speaker_tone(g_window.muted || input_paused() ? 0 : g_window.pc_divisor);
}

}  // namespace

// --- for the rest of the host ---------------------------------------------------

const char* program_name() {
    return g_settings.title != nullptr ? g_settings.title : "anim";
}

bool window_up() {
    return g_window.up;
}

bool window_draw_if_due(uint64_t at_us) {
    if (!g_window.up || !draw_due(g_window.pacing, at_us)) return false;
    draw();
    return true;
}

void window_draw_if_busy_due(uint64_t at_us) {
    if (g_window.up && busy_draw_due(g_window.pacing, at_us)) draw();
}

uint64_t window_wake(uint64_t at_us, uint64_t wake_us) {
    return g_window.up ? paced_wake(g_window.pacing, at_us, wake_us) : wake_us;
}

void window_toggle_full_screen() {
    if (g_window.up) set_full_screen(!g_window.full_screen);
}

void window_capture() {
    if (g_window.pacing.screen == nullptr) return;
    std::string path, error;
    if (!capture_screen(*g_window.pacing.screen, cursor_phase(clock_now_us()), g_settings.capture_dir, program_name(),
                        &path, &error)) {
        fprintf(stderr, "%s: no screenshot: %s\n", program_name(), error.c_str());
        fflush(stderr);
    }
}

void window_toggle_mute() {
    g_window.muted = !g_window.muted;
    sound_tone();
}

void window_show_paused(bool paused) {
    std::string title = program_name();
    SetWindowTextW(g_window.handle, wide(paused ? title + " (paused)" : title).c_str());
    sound_tone();
}

// --- host.h and program.h -------------------------------------------------------

void host_present(const PcScreen& screen) {
    pace_present(&g_window.pacing, screen);
    if (!g_window.up) {
        open_window();
        draw();
    }
}

void host_tone(uint16_t divisor) {
    g_window.pc_divisor = divisor;
    sound_tone();
}

void host_configure_window(const WindowSettings& settings) {
    g_settings = settings;
    g_window.muted = settings.muted;
}

void host_exit(uint8_t status) {
    end_now(status);
}
