// win32_backend.h -- the Windows backend of the window's rules
// (window_host.h), for the programs' main.
#pragma once

#include "platform/pc/kit/window_host.h"

// The window drawn by GDI, with its messages, waveOut and a
// high-resolution waitable timer.
extern const WindowBackend win32_window_backend;
