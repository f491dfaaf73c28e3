// web_host.h -- the page's backend of the window's rules (window_host.h),
// for the programs' main in the page (web_main.cpp).
#pragma once

#include "platform/pc/kit/window_host.h"

extern const WindowBackend web_window_backend;
