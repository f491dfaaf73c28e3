// services.h -- what the DOS backend offers its test programs beyond the
// platform services.
#pragma once

#include <stdint.h>

// Writes length bytes to DOS standard output (handle 1).
void write_dos_output(const char* text, uint16_t length);
