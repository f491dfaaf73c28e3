// window_entries.cpp -- host.h's clock, waits, input, tone and present for
// a program in a window: those of the one window that the program's main
// starts over its environment's backend (the page, whose backend is known
// when it is built, has its own: web_host.cpp).
#include "platform/pc/host.h"
#include "platform/pc/kit/window_host.h"

uint64_t host_now_us() {
    return window_now_us(g_window_host);
}

void host_wait(uint64_t deadline_us, bool until_input) {
    window_wait(&g_window_host, *g_window_host.backend, deadline_us, until_input);
}

bool host_take_input(HostInput* input) {
    return window_take_input(&g_window_host, *g_window_host.backend, input);
}

void host_tone(uint16_t divisor) {
    window_tone(&g_window_host, divisor);
}

void host_present(const PcScreen& screen) {
    window_present(&g_window_host, screen);
}
