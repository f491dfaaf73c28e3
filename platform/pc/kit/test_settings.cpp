// test_settings.cpp -- the window tests' lengths of time, from the
// environment.
#include "platform/pc/kit/test_settings.h"

#include <stdlib.h>

uint64_t test_setting_us(const char* name, uint64_t default_us) {
    const char* ms = getenv(name);
    if (ms == nullptr || *ms < '0' || *ms > '9') return default_us;
    char* end = nullptr;
    unsigned long long n = strtoull(ms, &end, 10);
    if (*end != '\0' || n < 1 || n > 3600000) return default_us;
    return static_cast<uint64_t>(n) * 1000;
}
