// first_frame_probe.cpp -- anim1 itself, with one addition for the
// benchmark: when the first graphics picture has reached the window it
// prints the monotonic clock in microseconds and ends the program.
#include <stdio.h>
#include <unistd.h>

#include "platform/pc/sdl/window.h"
#include "platform/platform.h"

int anim1_entry();

namespace {

void first_present(uint8_t mode, uint64_t at_us) {
    if (mode != graphics_mode) return;
    printf("%llu\n", static_cast<unsigned long long>(at_us));
    fflush(stdout);
    _exit(0);
}

}  // namespace

int main() {
    host_sdl_presented = first_present;
    return anim1_entry();
}
