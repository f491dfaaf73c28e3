// quiet.h -- a call with the process's standard error sent to /dev/null:
// display and sound libraries that find no display or no sound card say so
// there in their own words, and the program has its own.
#pragma once

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

// Runs open() with standard error sent to /dev/null and returns its result.
// Standard error is the whole process's: what another thread writes
// meanwhile is lost as well.
template <typename Open>
int with_stderr_quiet(Open open) {
    fflush(stderr);
    int saved = dup(2);
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null >= 0) dup2(null, 2);
    int result = open();
    if (saved >= 0 && null >= 0) dup2(saved, 2);
    if (null >= 0) close(null);
    if (saved >= 0) close(saved);
    return result;
}
