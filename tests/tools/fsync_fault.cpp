// fsync_fault.cpp -- preloaded into the picture tool by a test, to stop a
// write in progress at a chosen point: the FSYNC_FAULT_AT-th call of fsync
// fails with ENOSPC (a full disk found only when the data is flushed) or
// raises SIGTERM or SIGINT, as FSYNC_FAULT says.  Every other call is the
// real one.
#include <dlfcn.h>
#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>

extern "C" int fsync(int fd) {
    static int calls = 0;
    const char* at = getenv("FSYNC_FAULT_AT");
    const char* fault = getenv("FSYNC_FAULT");
    if (at != nullptr && fault != nullptr && ++calls == atoi(at)) {
        if (strcmp(fault, "ENOSPC") == 0) {
            errno = ENOSPC;
            return -1;
        }
        raise(strcmp(fault, "SIGINT") == 0 ? SIGINT : SIGTERM);
    }
    using Fsync = int (*)(int);
    static const Fsync real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    return real(fd);
}
