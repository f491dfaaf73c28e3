// test_settings.h -- lengths of time that only the window tests change,
// through the environment, so that a test tells one of the window's rules
// from another without racing a clock (how long a notice stays, how long
// the pointer rests before it goes).  Users never need them.
#pragma once

#include <stdint.h>

// The milliseconds that the environment variable name holds (1 to
// 3600000), in microseconds, or default_us when it holds none.
uint64_t test_setting_us(const char* name, uint64_t default_us);
