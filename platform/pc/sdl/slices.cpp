// slices.cpp -- a short slice of the processor for the SDL host.  Apart
// from the rest because the kernel's scheduling header, which has struct
// sched_attr, and the C library's <sched.h> declare some of the same
// records.
#include <errno.h>
#include <linux/sched.h>
#include <linux/sched/types.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/pc/sdl/sdl_host.h"

namespace {

// The slice of the processor asked for: more than a frame's work at small
// window sizes, far less than the scheduler's default.
constexpr uint64_t short_slice_us = 300;

}  // namespace

// Linux (6.12 and later) lets a task ask for shorter slices of the
// processor than the default of a few milliseconds, without privileges; the
// scheduler then puts it back on a processor sooner after a wake-up when
// every processor is busy, which keeps the pauses even under load.  Earlier
// kernels ignore the request.  Only the slice changes: the policy and the
// nice value stay as the program was started with.
void ask_for_short_slices() {
    if (syscall(SYS_sched_getscheduler, 0) != SCHED_NORMAL) return;
    errno = 0;
    int nice = getpriority(PRIO_PROCESS, 0);
    if (errno != 0) return;
    sched_attr attributes{};
    attributes.size = sizeof attributes;
    attributes.sched_policy = SCHED_NORMAL;
    attributes.sched_nice = nice;
    attributes.sched_runtime = short_slice_us * 1000;
    syscall(SYS_sched_setattr, 0, &attributes, 0);
}
